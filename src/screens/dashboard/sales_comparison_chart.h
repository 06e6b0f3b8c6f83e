#pragma once

#include "utils/sales/sales_comparison.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QLabel;
class QPainter;
class QPushButton;

namespace ravelin::sales {

// The bars of a comparison, one pair a bucket, oldest on the left, last year's hollow
// beside this year's solid one on one scale; a missing record leaves its slot empty.
class ComparisonBars : public QWidget {
    Q_OBJECT
public:
    ComparisonBars(QList<ComparisonBucket> buckets, qint64 scaleMax, bool compact, QWidget* parent = nullptr);

    // The heights of one bucket's bars: last year's (none when absent) and this year's.
    QPair<std::optional<int>, int> barHeights(qsizetype bucket) const;
    // The bucket under a point of this widget, if any.
    std::optional<qsizetype> bucketAt(const QPoint& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    int columnWidth() const;
    int barHeight(qint64 pence) const;
    void drawBars(QPainter& painter) const;

    QList<ComparisonBucket> buckets_;
    // The bars as last drawn, at the widget's size and pixel ratio.
    QPixmap drawn_;
    qint64 scaleMax_ = 0;
    bool compact_ = false;
};

// A comparison drawn whole: the headline total with its change, the days line, the note
// on a partial last year, the bars and, at full size, the legend.
class SalesComparisonChart : public QWidget {
    Q_OBJECT
public:
    SalesComparisonChart(const SalesComparison& comparison, bool compact, QWidget* parent = nullptr);

    // The texts shown, top to bottom, for finding.
    QStringList shownTexts() const;
    ComparisonBars* bars() const { return bars_; }

private:
    ComparisonBars* bars_ = nullptr;
};

// The row of period chips; a tap on any chip, the chosen one too, reports its period.
class SalesPeriodSelector : public QWidget {
    Q_OBJECT
public:
    SalesPeriodSelector(SalesPeriod selected, std::function<void(SalesPeriod)> onChanged, bool compact,
        QWidget* parent = nullptr);

    const QList<QPushButton*>& chips() const { return chips_; }

private:
    QList<QPushButton*> chips_;
};

} // namespace ravelin::sales
