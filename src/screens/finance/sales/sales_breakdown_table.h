#pragma once

#include "models/sales/sales_group.h"

#include <QAbstractTableModel>
#include <QList>
#include <QWidget>

class QTableView;

namespace ravelin::sales {

// The rows of one breakdown and, last, the footer "Total (N rows)" with the report's
// totals (its order count the report's distinct orders, not the rows' sum). A negative
// margin is in the error colour in the rows, not in the footer. Labels are the outside
// text they came as, shown plainly.
class SalesBreakdownModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { label, units, orders, revenue, grossProfit, margin, columnCount_ };
    // The sub-label (the SKU) of a row, drawn under its label.
    static constexpr int kSubLabelRole = Qt::UserRole + 1;

    SalesBreakdownModel(QList<SalesGroup> groups, SalesDimension dimension, SalesGrouping grouping, SalesGroup totals,
        QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    bool isFooter(int row) const { return row == groups_.size(); }

private:
    QString labelOf(const SalesGroup& group) const;

    QList<SalesGroup> groups_;
    SalesDimension dimension_;
    SalesGrouping grouping_;
    SalesGroup totals_;
};

// The breakdown in a bordered panel: the header, the rows and the footer, the columns
// in the shares 4, 1, 1, 2, 2, 1 of the width.
class SalesBreakdownTable : public QWidget {
    Q_OBJECT
public:
    SalesBreakdownTable(QList<SalesGroup> groups, SalesDimension dimension, SalesGrouping grouping, SalesGroup totals,
        QWidget* parent = nullptr);

    SalesBreakdownModel* model() const { return model_; }
    QTableView* view() const { return view_; }

protected:
    // The columns share the view's width as it is laid out: the view's own area is
    // watched, since it takes its size after this widget when first shown.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SalesBreakdownModel* model_ = nullptr;
    QTableView* view_ = nullptr;
};

} // namespace ravelin::sales
