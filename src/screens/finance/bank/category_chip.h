#pragma once

#include "models/bank_category.h"
#include "models/payables/bank_custom_category.h"

#include <QLabel>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

// How a chip names a category: a custom category by its name in the list, "Custom"
// when the list has none of that id; a built-in one by its label.
QString categoryChipLabel(BankCategory category, const std::optional<QString>& customCategoryId,
    const QList<BankCustomCategory>& custom);

// A small label naming a line's or rule's category, amber while it is uncategorised;
// it follows the custom-category list.
class CategoryChip : public QLabel {
    Q_OBJECT
public:
    CategoryChip(state::ProviderContainer& container, BankCategory category, std::optional<QString> customCategoryId,
        QWidget* parent = nullptr);

    bool warns() const { return category_ == BankCategory::uncategorised && !customCategoryId_; }

private:
    void redraw();

    state::ProviderContainer& container_;
    BankCategory category_;
    std::optional<QString> customCategoryId_;
};

} // namespace ravelin::payables
