#pragma once

#include "models/stock/stock_take_item.h"

#include <QDialog>
#include <QList>

#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ravelin::stock_take {

// The largest quantity a count field takes (the corrections' own bound).
inline constexpr qint64 kMostCounted = 99'999;

// A matched item, counted on: how many to add to its count (1 or more). Shows the item
// as it was when the code arrived.
class ScanAcknowledgementSheet : public QDialog {
    Q_OBJECT
public:
    ScanAcknowledgementSheet(StockTakeItem item, QWidget* parent);

    qint64 adding() const { return adding_; }
    qint64 total() const { return item_.countedQty.value_or(0) + adding_; }

private:
    void redraw();

    StockTakeItem item_;
    qint64 adding_ = 1;
    QLabel* addingLabel_ = nullptr;
    QPushButton* minus_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

// A count for every variant of the matched product, typed in; a field left empty
// leaves its variant as it was.
class VariantSelectorDialog : public QDialog {
    Q_OBJECT
public:
    VariantSelectorDialog(QList<StockTakeItem> items, QWidget* parent);

    // The typed counts in the order of the items, one for each field that holds a number.
    QList<std::pair<QString, qint64>> counts() const;

private:
    // Closes with the counts unless a field holds a number above the bound, which is
    // refused with a message and kept for correcting.
    void save();

    QList<StockTakeItem> items_;
    QList<QLineEdit*> fields_;
    QLabel* error_ = nullptr;
};

// A matched item that another device counted: the count to put in its place.
class ConflictDialog : public QDialog {
    Q_OBJECT
public:
    ConflictDialog(const StockTakeItem& item, qint64 startingCount, QWidget* parent);

    qint64 quantity() const { return qty_; }

private:
    void redraw();

    qint64 qty_ = 0;
    QLabel* qtyLabel_ = nullptr;
    QPushButton* minus_ = nullptr;
};

} // namespace ravelin::stock_take
