#pragma once

#include "models/payables/bank_custom_category.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <optional>

class QComboBox;
class QLineEdit;

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

// "Add category", for a new custom category or an existing one: its name (trimmed when
// saved, not empty) and group. "Add" saves it through the custom-category list and
// closes with it; a failed save leaves the dialog open, "Add" usable again, and is
// reported over the window.
class AddCustomCategoryDialog : public QDialog {
    Q_OBJECT
public:
    AddCustomCategoryDialog(state::ProviderContainer& container, std::optional<BankCustomCategory> existing, QWidget* parent = nullptr);

    // Opens the dialog over the parent and gives the category saved; none when it was
    // cancelled.
    static QCoro::Task<std::optional<BankCustomCategory>> ask(
        state::ProviderContainer& container, std::optional<BankCustomCategory> existing, QWidget* parent);

    QLineEdit* nameField() const { return name_; }
    QComboBox* groupField() const { return group_; }
    ui::BusyButton* addButton() const { return add_; }
    const std::optional<BankCustomCategory>& saved() const { return saved_; }
    // What "Add" does, when it can be pressed.
    void submit();

private:
    void redrawAdd();

    state::ProviderContainer& container_;
    std::optional<BankCustomCategory> existing_;
    std::optional<BankCustomCategory> saved_;
    QLineEdit* name_ = nullptr;
    QComboBox* group_ = nullptr;
    ui::BusyButton* add_ = nullptr;
};

} // namespace ravelin::payables
