/*
 * Turns a category into the text of a small label. The text is worked out again whenever the
 * custom-category list changes, while the category and custom id stay as given to the constructor.
 * So a renamed custom category shows its new name on the chip already there.
 */
#include "screens/finance/bank/category_chip.h"

#include "models/payables/bank_custom_category.h"
#include "providers/payables/bank_providers.h"
#include "state/provider_container.h"
#include "widgets/provider_follow.h"

namespace ravelin::payables {

QString categoryChipLabel(
    BankCategory category, const std::optional<QString>& customCategoryId, const QList<BankCustomCategory>& custom)
{
    // A custom id wins over the built-in category: once an id is set, category is not read, even
    // when the list lacks that id.
    if (!customCategoryId)
        return bankCategoryLabel(category);
    for (const BankCustomCategory& one : custom) {
        if (one.id == *customCategoryId)
            return one.name;
    }
    return QStringLiteral("Custom");
}

CategoryChip::CategoryChip(
    state::ProviderContainer& container, BankCategory category, std::optional<QString> customCategoryId, QWidget* parent)
    : QLabel(parent), container_(container), category_(category), customCategoryId_(std::move(customCategoryId))
{
    setObjectName(QStringLiteral("categoryChip"));
    setTextFormat(Qt::PlainText);
    QFont small = font();
    small.setPointSize(10);
    setFont(small);
    // Set once, since nothing changes the two fields warns() reads; redraw() touches only the
    // text.
    setStyleSheet(warns() ? QStringLiteral("color: #8a5a00; background: #fff3cd; border-radius: 6px; padding: 1px 6px;")
                          : QStringLiteral("color: palette(dark); background: palette(alternate-base); border-radius: 6px; "
                                           "padding: 1px 6px;"));
    ui::follow(this, container_, bankCustomCategoriesProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    redraw();
}

void CategoryChip::redraw()
{
    setText(categoryChipLabel(category_, customCategoryId_, container_.read(bankCustomCategoriesProvider)));
}

} // namespace ravelin::payables
