#pragma once

#include "models/purchasing/supplier_order.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class ClampedLabel;
}

namespace ravelin::purchasing {

class CasesControl;

// One line of a supplier's reorder cart: its name (with the variant's title), its price
// per bottle or per case with the pack size and its subtotal, the quantity stepper and
// a remove button, each change written straight into the cart.
class CartLineRow : public QWidget {
    Q_OBJECT
public:
    CartLineRow(state::ProviderContainer& container, QString supplierId, const SupplierOrderLine& line,
        QWidget* parent = nullptr);

    const QString& variantId() const { return variantId_; }
    // Shows the line's values again; the row stays the one of its variant.
    void setLine(const SupplierOrderLine& line);
    QString titleText() const;
    QLabel* priceText() const { return price_; }
    CasesControl* quantity() const { return quantity_; }
    QToolButton* removeButton() const { return remove_; }

private:
    QString variantId_;
    ui::ClampedLabel* title_ = nullptr;
    QLabel* price_ = nullptr;
    CasesControl* quantity_ = nullptr;
    QToolButton* remove_ = nullptr;
};

} // namespace ravelin::purchasing
