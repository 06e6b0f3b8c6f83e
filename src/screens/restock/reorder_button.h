#pragma once

#include "models/stock/suggested_item.h"
#include "models/suppliers/supplier_product.h"

#include <QHash>
#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::restock {

// The cart button at the end of each restock line: it puts the line's product into
// the reorder cart of a supplier who sells it, or takes it out of every cart that
// holds it. The list's tiles are painted, so this keeps the part every button shares:
// the offers by variant, following the active supplier catalogue, and the cart, and it
// tells when either changed so that the tiles are drawn again.
class ReorderButtons : public QObject {
    Q_OBJECT
public:
    enum class Look { unmapped, inCart, add };

    ReorderButtons(state::ProviderContainer& container, QWidget* context);

    Look look(const SuggestedItem& line) const;
    static QString tooltip(Look look);
    // The button's tap: a remove, an add of the one offer, or the supplier picker.
    void tap(const SuggestedItem& line);
    // Puts the line into the offer's supplier's cart and says so.
    void add(const SuggestedItem& line, const SupplierProduct& offer);
    // The supplier picker while it is open.
    QDialog* picker() const { return picker_; }
    const QList<SupplierProduct> offersFor(const QString& variantId) const { return offers_.value(variantId); }

signals:
    void changed();

private:
    void openPicker(const SuggestedItem& line, const QList<SupplierProduct>& offers);
    QString supplierName(const QString& supplierId) const;

    state::ProviderContainer& container_;
    QWidget* context_;
    QHash<QString, QList<SupplierProduct>> offers_;
    QPointer<QDialog> picker_;
};

} // namespace ravelin::restock
