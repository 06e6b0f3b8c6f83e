#pragma once

#include "models/payables/category_selection.h"

#include <QDialog>
#include <QStringList>

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

class GroupedCategoryPicker;

// "Categorise N transactions": one category, other at first, for every line given,
// written in batches by "Apply"; their VAT, links and rules are left alone.
class BulkCategoriseDialog : public QDialog {
    Q_OBJECT
public:
    BulkCategoriseDialog(state::ProviderContainer& container, QStringList lineIds, QWidget* parent = nullptr);

    GroupedCategoryPicker* picker() const { return picker_; }
    ui::BusyButton* applyButton() const { return apply_; }

private:
    state::ProviderContainer& container_;
    QStringList lineIds_;
    CategorySelection selection_{BankCategory::other, std::nullopt};
    GroupedCategoryPicker* picker_ = nullptr;
    ui::BusyButton* apply_ = nullptr;
};

} // namespace ravelin::payables
