#pragma once

#include "screens/pricing/price_label_rows.h"

#include <QAbstractListModel>
#include <QSet>

namespace ravelin::pricing {

// The rows of one tab of the price labels screen: the pending entries with their tick
// boxes, or the archived ones under their month headings. Texts are made when the view
// asks for them.
class PriceLabelListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        HeadingRole, // a month heading's text; empty for an entry
        NewProductRole,
        PricesRole, // "£20.00 → £18.50"
        DifferenceRole, // "(£1.50)"
        RiseRole,
        ModeRole, // "Sell at RRP"
        CompareAtRole,
        SupplierRole,
        PrintLineRole, // a new product's: "Print a price label for this product · RRP £18.00"
        DatesRole, // the last line: "Digital ✓  4 Mar 2026" or "Updated … · Label acknowledged …"
        SelectedRole,
    };

    enum class Tab { Pending, Archived };

    explicit PriceLabelListModel(Tab tab, QObject* parent = nullptr);

    Tab tab() const { return tab_; }
    // Takes the whole queue and keeps the entries this tab lists.
    void setQueue(const QList<PriceLabelChange>& queue);
    // The ids ticked; rows repaint, the list stays.
    void setSelection(QSet<QString> selected);

    // The entries listed, in their rows' order (headings left out).
    const QList<PriceLabelChange>& entries() const { return entries_; }
    const PriceLabelChange* entryAt(int row) const;
    int rowOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    Tab tab_;
    QList<PriceLabelChange> entries_;
    QList<ArchivedRow> rows_; // the Archived tab's rows; the Pending tab's are its entries
    QSet<QString> selected_;
};

} // namespace ravelin::pricing
