#pragma once

#include "utils/pricing/pricing_table.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QSet>

namespace ravelin::pricing {

// The rows of one page of the pricing screen, with a selection box on each: a tick adds
// or removes the row's variant id from the screen's selection, which spans every page.
// Texts are plain; a margin's cells take the row's tone. The "Supplier £" cell of a
// variant with supplier offers shows a shop-front icon, with their number from two.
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
        SupplierColumn,
        ColumnCount
    };

    explicit PricingTableModel(QObject* parent = nullptr);

    void setRows(QList<PricingRow> rows, const QSet<QString>& selected);
    void setSelected(const QSet<QString>& selected);
    // Per variant id, the supplier catalogue rows mapped to it, for the "Supplier £" cell.
    void setOfferCounts(QHash<QString, int> counts);
    // The supplier rows mapped to a row's variant; 0 leaves its "Supplier £" cell empty.
    int offerCount(int row) const;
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
    // The "Supplier £" cell: a shop-front icon while supplier rows are mapped to the
    // variant, their number beside it from two on; empty without any.
    QVariant supplierCell(int offers, int role) const;

    QList<PricingRow> rows_;
    QSet<QString> selected_;
    QHash<QString, int> offerCounts_;
    mutable QIcon shopIcon_;
    mutable QColor shopIconColour_;
};

} // namespace ravelin::pricing
