#pragma once

#include "models/suppliers/supplier_product.h"

#include <QDialog>
#include <QList>

#include <functional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
class FormField;
} // namespace ravelin::ui

namespace ravelin::suppliers {

// "Edit Product": one catalogue row corrected by hand. "Save" checks the fields and
// hands the edited row to the save action; the dialog closes once the save is done and,
// when it fails, stays open with the error and everything typed.
class EditSupplierProductDialog : public QDialog {
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<>(SupplierProduct)>;

    EditSupplierProductDialog(SupplierProduct row, Save onSave, QWidget* parent = nullptr);

    // Opens the editor on the row over the parent, saving to the catalogue, and ends
    // once it has closed.
    static QCoro::Task<> edit(state::ProviderContainer& container, SupplierProduct row, QWidget* parent);

    // The field with the label; null when none has it.
    ui::FormField* field(const QString& label) const;
    QPlainTextEdit* comments() const { return comments_; }
    QPushButton* saveButton() const;
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* error() const { return error_; }

    QCoro::Task<> save();

private:
    void redrawHint();

    SupplierProduct row_;
    Save save_;
    QList<ui::FormField*> fields_;
    QPlainTextEdit* comments_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* cancel_ = nullptr;
    ui::BusyButton* saveButton_ = nullptr;
};

} // namespace ravelin::suppliers
