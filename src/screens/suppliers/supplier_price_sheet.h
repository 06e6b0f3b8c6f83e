#pragma once

#include "models/online_store/catalogue.h"
#include "models/suppliers/supplier_product.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <optional>

#include <qcoro/qcorotask.h>

class QAbstractButton;
class QLabel;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::suppliers {

// The variant the sheet compares offers with.
struct PriceSheetVariant {
    QString label; // the product title, with " — " and the variant title when it has one
    QString variantId;
    QString inventoryItemId;
    std::optional<double> cost; // pounds ex VAT

    static PriceSheetVariant of(const ShopifyProduct& product, const ProductVariant& variant);
};

// One supplier's offer for the variant, by its bottle price.
struct SupplierOffer {
    SupplierProduct row;
    double bottlePrice = 0;
    bool best = false; // exactly the cheapest bottle price; ties are all best
};

// The rows, cheapest bottle first, the cheapest ones marked best.
QList<SupplierOffer> sortedOffers(QList<SupplierProduct> rows);

// How an offer compares with the current cost: within half a penny it is the same.
enum class CostDirection { same, dearer, cheaper };
struct CostComparison {
    QString text;
    CostDirection direction = CostDirection::same;
};
CostComparison compareWithCost(double bottlePrice, double cost);

// The supplier offers of one shop variant beside its cost; "Set as cost" writes an
// offer's bottle price as the variant's cost in the online store (four decimals) and
// into the catalogue on the device, then closes the sheet. A failure is shown on the
// sheet, which stays open for another try.
class SupplierPriceSheet : public QDialog {
    Q_OBJECT
public:
    SupplierPriceSheet(state::ProviderContainer& container, PriceSheetVariant variant, QList<SupplierProduct> rows,
        QWidget* parent = nullptr);

    // Opens the sheet for the product's variant with the active catalogue rows mapped to
    // it, over the parent; ends once it has closed. Opens nothing when no row is mapped.
    static QCoro::Task<> open(
        state::ProviderContainer& container, ProductRecord product, QString variantId, QWidget* parent);

    const QList<SupplierOffer>& offers() const { return offers_; }
    QLabel* costLine() const { return costLine_; }
    // Per offer, in the sheet's order.
    QList<QLabel*> comparisonLabels() const { return comparisons_; }
    QList<QAbstractButton*> setCostButtons() const { return buttons_; }
    QLabel* error() const { return error_; }
    // The supplier's name, its id when the suppliers list has none of that id.
    QString supplierName(const QString& supplierId) const;

    // Writes the offer's bottle price as the variant's cost.
    QCoro::Task<> setCost(int offer);

private:
    QWidget* offerEntry(int index);
    void setWriting(std::optional<QString> rowId);

    state::ProviderContainer& container_;
    PriceSheetVariant variant_;
    QList<SupplierOffer> offers_;
    QHash<QString, QString> supplierNames_;
    std::optional<QString> writing_;
    QLabel* costLine_ = nullptr;
    QList<QLabel*> comparisons_;
    QList<QAbstractButton*> buttons_;
    QList<QWidget*> progress_;
    QLabel* error_ = nullptr;
};

} // namespace ravelin::suppliers
