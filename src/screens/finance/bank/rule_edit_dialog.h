#pragma once

#include "models/payables/bank_category_rule.h"
#include "models/payables/category_selection.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

class GroupedCategoryPicker;
class SupplierDropdown;

// "Add Rule" or "Edit Rule": the pattern, its match type, the category and, for a
// supplier payment, the supplier. "Save" needs a pattern and a category; a regular
// expression that would match nothing (one that does not compile, or is too long) is
// named under the pattern and keeps "Save" off. Saving goes through the rule list, which
// books the open lines the rule matches; a failed save leaves the dialog open.
class RuleEditDialog : public QDialog {
    Q_OBJECT
public:
    RuleEditDialog(state::ProviderContainer& container, std::optional<BankCategoryRule> existing, QWidget* parent = nullptr);

    QLineEdit* patternField() const { return pattern_; }
    QLabel* patternProblem() const { return problem_; }
    QComboBox* matchTypeField() const { return matchType_; }
    GroupedCategoryPicker* picker() const { return picker_; }
    // Shown only while the category is a supplier payment.
    SupplierDropdown* supplierField() const { return supplier_; }
    ui::BusyButton* saveButton() const { return save_; }
    const CategorySelection& selection() const { return selection_; }
    const std::optional<QString>& supplierId() const { return supplierId_; }
    void submit();

private:
    void choose(const CategorySelection& selection);
    void redrawSave();
    bool takesSupplier() const { return !selection_.customCategoryId && selection_.category == BankCategory::supplierPayment; }

    state::ProviderContainer& container_;
    std::optional<BankCategoryRule> existing_;
    CategorySelection selection_;
    std::optional<QString> supplierId_;
    QLineEdit* pattern_ = nullptr;
    QLabel* problem_ = nullptr;
    QComboBox* matchType_ = nullptr;
    GroupedCategoryPicker* picker_ = nullptr;
    SupplierDropdown* supplier_ = nullptr;
    ui::BusyButton* save_ = nullptr;
};

} // namespace ravelin::payables
