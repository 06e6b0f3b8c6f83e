#pragma once

#include "models/stock/stock_take_item.h"

#include <QDialog>
#include <QMap>
#include <QSet>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ravelin::stock_take {

// The counts less the sales since counting, for review: each final quantity can be
// moved up or down (never below 0) before the reconciliation is confirmed.
class ReconciliationDialog : public QDialog {
    Q_OBJECT
public:
    ReconciliationDialog(QList<StockTakeItem> items, QMap<QString, qint64> sold, QMap<QString, qint64> finalQtys,
        QWidget* parent);

    const QMap<QString, qint64>& quantities() const { return qtys_; }

private:
    QMap<QString, qint64> qtys_;
};

// The pending items that closing can set to zero: each ticked one is zeroed.
class ZeroReviewSheet : public QDialog {
    Q_OBJECT
public:
    ZeroReviewSheet(QList<StockTakeItem> items, QWidget* parent);

    const QSet<QString>& selected() const { return selected_; }

private:
    void redraw();

    QList<StockTakeItem> items_;
    QSet<QString> selected_;
    QList<QCheckBox*> boxes_;
    QLabel* total_ = nullptr;
};

} // namespace ravelin::stock_take
