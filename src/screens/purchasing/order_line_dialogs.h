#pragma once

#include "models/purchasing/supplier_order.h"

#include <QDialog>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QLineEdit;
class QPushButton;

namespace ravelin::ui {
class FormField;
}

namespace ravelin::purchasing {

// "Quantity — " and the product's name, a quantity field starting at 1, "Cancel" and
// "Add": the whole number typed (none when it is not one, or when cancelled).
class QuantityDialog : public QDialog {
    Q_OBJECT
public:
    QuantityDialog(const QString& productName, QWidget* parent);

    QLineEdit* field() const;
    QPushButton* addButton() const { return add_; }
    const std::optional<int>& quantity() const { return quantity_; }

private:
    ui::FormField* field_ = nullptr;
    QPushButton* add_ = nullptr;
    std::optional<int> quantity_;
};

// Asks the quantity of the product over the parent; none when cancelled, when the text
// is no whole number, or when the parent went meanwhile. The name is the caller's,
// alive until it resumes.
QCoro::Task<std::optional<int>> askQuantity(QWidget* parent, const QString& productName);

// A typed line, new ("Add a line", "Add") or edited ("Edit line", "Save"): its name
// (read-only for a line of a shop variant), quantity and price in bottles or cases. A
// confirm with an empty name or a quantity below 1 keeps the dialog open; a price that
// is no number is 0. An edited line keeps its catalogue row, variant, variant title,
// code and pack.
class FreeTextLineDialog : public QDialog {
    Q_OBJECT
public:
    FreeTextLineDialog(std::optional<SupplierOrderLine> editing, bool byBottle, QWidget* parent);

    QLineEdit* nameField() const;
    QLineEdit* quantityField() const;
    QLineEdit* priceField() const;
    QPushButton* confirmButton() const { return confirm_; }
    // The line made; none until confirmed.
    const std::optional<SupplierOrderLine>& line() const { return line_; }

private:
    void confirm();

    std::optional<SupplierOrderLine> editing_;
    ui::FormField* name_ = nullptr;
    ui::FormField* quantity_ = nullptr;
    ui::FormField* price_ = nullptr;
    QPushButton* confirm_ = nullptr;
    std::optional<SupplierOrderLine> line_;
};

// Opens the dialog over the parent; the line confirmed, else none. The arguments are
// the caller's, alive until it resumes.
QCoro::Task<std::optional<SupplierOrderLine>> askOrderLine(
    QWidget* parent, const std::optional<SupplierOrderLine>& editing, bool byBottle);

} // namespace ravelin::purchasing
