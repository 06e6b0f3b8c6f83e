#pragma once

#include "utils/pricing/pricing_table.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>

namespace ravelin::pricing {

// The rows of one page of the pricing screen, with a selection box on each: a tick adds
// or removes the row's variant id from the screen's selection, which spans every page.
// Texts are plain; a margin's cells take the row's tone.
class PricingTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ProductColumn,
        SuppliersColumn,
        CostColumn,
        WithVatColumn,
        CompareAtColumn,
        PriceColumn,
        MarginGbpColumn,
        MarginPctColumn,
        LowColumn,
        MidColumn,
        HighColumn,
        SuggestedColumn,
        ColumnCount
    };

    explicit PricingTableModel(QObject* parent = nullptr);

    void setRows(QList<PricingRow> rows, const QSet<QString>& selected);
    void setSelected(const QSet<QString>& selected);
    const QList<PricingRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // A row's box was ticked or cleared.
    void selectionToggled(const QString& variantId, bool selected);

private:
    QList<PricingRow> rows_;
    QSet<QString> selected_;
};

} // namespace ravelin::pricing
