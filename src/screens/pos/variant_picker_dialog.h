#pragma once

#include "models/pos/variant_choice.h"

#include <QDialog>

#include <functional>

class QListWidget;
class QPushButton;

namespace ravelin::pos {

// Lets staff choose one variant among several: the title in bold, one row per choice
// (the variant's title and its price) and "Cancel". A tap on a row closes the dialog
// and then runs the pick action with that row's choice; "Cancel" closes it and nothing
// is picked. Rows show variant titles only, also when the choices are of several
// products.
class VariantPickerDialog : public QDialog {
    Q_OBJECT
public:
    using PickAction = std::function<void(const VariantChoice&)>;

    VariantPickerDialog(const QString& title, VariantChoices choices, PickAction pick, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The price a row shows: "£" and the variant's price with two decimals, "£0.00"
    // when it does not parse.
    static QString priceText(const ProductVariant& variant);

private:
    void choose(int row);

    VariantChoices choices_;
    PickAction pick_;
    QListWidget* list_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Opens the picker window-modal over the parent without waiting for it; it deletes
// itself once closed.
VariantPickerDialog* openVariantPicker(
    const QString& title, VariantChoices choices, VariantPickerDialog::PickAction pick, QWidget* parent);

} // namespace ravelin::pos
