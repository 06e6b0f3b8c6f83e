#pragma once

#include "utils/stock/inventory_analytics.h"

#include <QColor>
#include <QWidget>

#include <array>

namespace ravelin::finance_stock {

// The tiers' colours: dark green, deep orange, indigo.
const std::array<QColor, 3>& abcTierColours();

// The widths of the A, B and C segments over the width, each in proportion to its share
// of value in thousandths (rounded); a tier with none takes no room.
std::array<int, 3> abcSegmentWidths(const AbcSummary& summary, int width);

// The bar of the ABC strip, 10 points high.
class AbcBar : public QWidget {
    Q_OBJECT
public:
    explicit AbcBar(QWidget* parent = nullptr);
    void setSummary(const AbcSummary& summary);
    const AbcSummary& summary() const { return summary_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AbcSummary summary_;
};

// The weeks-of-stock bar of a product's detail: 6 points high with rounded ends,
// filled to weeks / 12 in the colour of the weeks.
class WeeksOfStockBar : public QWidget {
    Q_OBJECT
public:
    explicit WeeksOfStockBar(double weeks, QWidget* parent = nullptr);
    double fill() const;
    QColor colour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double weeks_;
};

} // namespace ravelin::finance_stock
