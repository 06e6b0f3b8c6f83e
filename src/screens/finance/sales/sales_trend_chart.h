#pragma once

#include "models/sales/sales_group.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace ravelin::sales {

// The revenue of each time bucket as a bar, in date order, under the caption "Revenue
// per daily bucket  ·  peak £1,234". Each bar is its revenue's share of the peak of
// kBarMost pixels, never below kBarLeast (so a small or negative bucket still shows).
class SalesTrendChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 180;
    static constexpr int kBarWidth = 18;
    static constexpr int kTickWidth = 22;
    static constexpr int kBarMost = 96;
    static constexpr int kBarLeast = 2;

    SalesTrendChart(const QList<SalesGroup>& buckets, SalesGrouping grouping, QWidget* parent = nullptr);

    // Whether there is anything to draw: at least one bucket and a peak above 0.
    static bool shows(const QList<SalesGroup>& buckets);
    static int barHeight(qint64 revenuePence, qint64 peakPence);

    QLabel* caption() const { return caption_; }
    // The bars' heights in pixels and their tooltips, in date order.
    const QList<int>& barHeights() const { return heights_; }
    QStringList barToolTips() const;

private:
    QLabel* caption_ = nullptr;
    QList<QWidget*> bars_;
    QList<int> heights_;
};

} // namespace ravelin::sales
