/*
 * Covers how a custom bar item is entered: typed text becomes whole pence through readPrice, and
 * submit() yields a result only when description and price both pass.
 */
#include "screens/bar/custom_item_dialog.h"

#include "widgets/form_field.h"

#include <QApplication>

#include <gtest/gtest.h>

using ravelin::bar::CustomItemDialog;

namespace {

TEST(CustomItemDialog, APriceReadsAsPoundsWithAtMostTwoDecimals)
{
    // An empty optional means refused, which differs from 0, a valid price. A third decimal is
    // refused, not rounded, and a lone decimal counts tenths: "12.3" is 1230 pence.
    const std::vector<std::pair<QString, std::optional<qint64>>> cases = {
        {"", std::nullopt}, {"-1", std::nullopt}, {"abc", std::nullopt}, {"1e3", std::nullopt},
        {"nan", std::nullopt}, {"inf", std::nullopt}, {"2.505", std::nullopt}, {"1,50", std::nullopt},
        {" 2.50 ", 250}, {"0", 0}, {"3.", 300}, {".5", 50}, {"12.3", 1230}};
    for (const auto& [typed, pence] : cases)
        EXPECT_EQ(CustomItemDialog::readPrice(typed), pence) << typed.toStdString();
}

TEST(CustomItemDialog, AddChecksBothFieldsAndStaysOpenUntilTheyPass)
{
    CustomItemDialog dialog;
    dialog.description()->setText("   ");
    dialog.price()->setText("abc");
    // Both errors must appear from one submit, so checking can't stop at the first bad field.
    dialog.submit();
    EXPECT_EQ(dialog.description()->error(), "Required");
    EXPECT_EQ(dialog.price()->error(), "Enter a valid price");
    EXPECT_FALSE(dialog.result());

    dialog.description()->setText(" Cocktail ");
    dialog.price()->setText(" 2.50 ");
    dialog.submit();
    ASSERT_TRUE(dialog.result());
    EXPECT_EQ(dialog.result()->title, "Cocktail");
    EXPECT_EQ(dialog.result()->pricePence, 250);
}

} // namespace
