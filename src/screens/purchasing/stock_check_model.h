#pragma once

#include "utils/purchasing/stock_check_rows.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

namespace ravelin::purchasing {

// The stock check's rows with their typed counts, kept by variant for as long as the
// model lives, so a row that goes and comes back keeps its count. The counted rows and
// discrepancies are kept as each count changes, not counted again over every row.
class StockCheckModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ProductColumn, ExpectedColumn, CountedColumn, DiffColumn, ColumnCount };
    enum Role { SkuRole = Qt::UserRole + 1 };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<StockCheckRow> rows);
    const QList<StockCheckRow>& rows() const { return rows_; }
    // The count typed for the row; changes only that row's counted and difference cells.
    void setCountText(int row, const QString& text);
    QString countText(int row) const;
    // The rows' counts, by key.
    QHash<QString, qint64> counts() const;

    qint64 countedRows() const { return counted_; }
    qint64 discrepancies() const { return discrepancies_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The counted rows or the discrepancies changed.
    void totalsChanged();

private:
    void tally(const StockCheckRow& row, const QString& text, int sign);

    QList<StockCheckRow> rows_;
    QHash<QString, QString> texts_;
    qint64 counted_ = 0;
    qint64 discrepancies_ = 0;
};

} // namespace ravelin::purchasing
