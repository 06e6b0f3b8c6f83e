/*
 * Follows the edit form of a catalogue row from opening to saving. CatalogueRowForm::of turns a
 * row into texts, checkCatalogueRowForm reads them back against the edited row and gives errors or
 * a new row, and bottlePriceHint works from two typed texts alone. Several forms and errors are
 * written as positional lists, so the order of their fields matters.
 */
#include "utils/suppliers/catalogue_row_form.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Has both mapping ids and is not stocked and archived, so a test can see which of these an edit
// keeps. Bottle price and comments are left unset.
SupplierProduct formMappedRow()
{
    SupplierProduct row = SupplierProduct::create({.supplierId = QStringLiteral("s1"),
        .priceListId = QStringLiteral("pl1"),
        .supplierName = QStringLiteral("Kestrel Gin"),
        .supplierCode = QStringLiteral("KG70"),
        .price = 30,
        .packSize = 12,
        .unitSize = QStringLiteral("70cl"),
        .rrp = 34.5,
        .abv = 43});
    row.shopifyProductId = QStringLiteral("gid://shopify/Product/1");
    row.shopifyVariantId = QStringLiteral("gid://shopify/ProductVariant/11");
    row.notStocked = true;
    row.archived = true;
    return row;
}

} // namespace

TEST(CatalogueRowFormTest, OpensOnTheRowsValues)
{
    const CatalogueRowForm form = CatalogueRowForm::of(formMappedRow());
    // Prices open with two decimals and the ABV with one: 34.5 becomes 34.50 and 43 becomes 43.0.
    EXPECT_EQ(form,
        (CatalogueRowForm{"Kestrel Gin", "KG70", "70cl", "30.00", "12", "", "34.50", "43.0", ""}));
    SupplierProduct bare = SupplierProduct::create(
        {.supplierId = QStringLiteral("s1"), .priceListId = QStringLiteral("pl1"), .supplierName = QStringLiteral("Rum"),
            .price = 7.5, .bottlePrice = 1.255});
    // The nearest double to 1.255 lies just below it, so two decimals give 1.25 and not 1.26.
    EXPECT_EQ(CatalogueRowForm::of(bare), (CatalogueRowForm{"Rum", "", "", "7.50", "", "1.25", "", "", ""}));
}

TEST(CatalogueRowFormTest, ChecksEachFieldByItsRule)
{
    using E = CatalogueRowFormErrors;
    struct Case {
        const char* name;
        CatalogueRowForm form;
        CatalogueRowFormErrors errors;
    };
    const CatalogueRowForm good = CatalogueRowForm::of(formMappedRow());
    // Changes a copy of the good form, so an error can come only from what the case itself
    // changed.
    const auto with = [&](auto change) {
        CatalogueRowForm form = good;
        change(form);
        return form;
    };
    // A blank name or price is reported as missing rather than as a bad number. A price of 0
    // passes, and a pack size may even be below 0 as long as it is a plain whole number, but a
    // negative price is refused.
    const Case cases[] = {
        {"all good", good, {}},
        {"blank name", with([](auto& f) { f.name = "   "; }), {.name = E::kRequired}},
        {"blank price", with([](auto& f) { f.price = " "; }), {.price = E::kRequired}},
        {"price not a number", with([](auto& f) { f.price = "12,50"; }), {.price = E::kInvalidNumber}},
        {"negative price", with([](auto& f) { f.price = "-1"; }), {.price = E::kInvalidNumber}},
        {"price with an exponent", with([](auto& f) { f.price = "1e3"; }), {.price = E::kInvalidNumber}},
        {"price NaN", with([](auto& f) { f.price = "NaN"; }), {.price = E::kInvalidNumber}},
        {"price infinite", with([](auto& f) { f.price = "Infinity"; }), {.price = E::kInvalidNumber}},
        {"zero price", with([](auto& f) { f.price = "0"; }), {}},
        {"pack size a decimal", with([](auto& f) { f.packSize = "12.0"; }), {.packSize = E::kWholeNumber}},
        {"pack size in hex", with([](auto& f) { f.packSize = "0x0C"; }), {.packSize = E::kWholeNumber}},
        {"pack size 0", with([](auto& f) { f.packSize = "0"; }), {}},
        {"pack size below 0", with([](auto& f) { f.packSize = "-6"; }), {}},
        {"negative bottle price", with([](auto& f) { f.bottlePrice = "-0.01"; }), {.bottlePrice = E::kInvalidNumber}},
        {"bottle price text", with([](auto& f) { f.bottlePrice = "abc"; }), {.bottlePrice = E::kInvalidNumber}},
        {"negative RRP", with([](auto& f) { f.rrp = "-5"; }), {.rrp = E::kInvalidNumber}},
        {"RRP infinite", with([](auto& f) { f.rrp = "inf"; }), {.rrp = E::kInvalidNumber}},
        {"ABV above 100", with([](auto& f) { f.abv = "100.1"; }), {.abv = E::kInvalidNumber}},
        {"ABV 100", with([](auto& f) { f.abv = "100"; }), {}},
        {"ABV below 0", with([](auto& f) { f.abv = "-1"; }), {.abv = E::kInvalidNumber}},
        {"ABV with an exponent", with([](auto& f) { f.abv = "4E1"; }), {.abv = E::kInvalidNumber}},
        {"every failure at once",
            with([](auto& f) {
                f.name = "";
                f.price = "x";
                f.packSize = "a";
                f.bottlePrice = "b";
                f.rrp = "c";
                f.abv = "d";
            }),
            {E::kRequired, E::kInvalidNumber, E::kWholeNumber, E::kInvalidNumber, E::kInvalidNumber, E::kInvalidNumber}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CatalogueRowFormCheck check = checkCatalogueRowForm(formMappedRow(), c.form);
        EXPECT_EQ(check.errors, c.errors);
        // A row comes back exactly when no field failed.
        EXPECT_EQ(check.row.has_value(), !c.errors.any());
    }
}

TEST(CatalogueRowFormTest, TheEditedRowKeepsItsMappingAndLeavesTheArchive)
{
    const SupplierProduct editing = formMappedRow();
    // Texts are trimmed and a blank one clears its optional value, but a typed 0 is a value: the
    // pack size becomes 0, not unset.
    const CatalogueRowFormCheck check = checkCatalogueRowForm(editing,
        {" Kestrel Gin Navy ", "  ", " 70cl ", "31.5", "0", " ", "", "57.0", " Batch 3 "});
    ASSERT_TRUE(check.row);
    // Copying the edited row first means that whatever is not changed below, such as the ids, the
    // mapping and the not-stocked mark, must come through the form untouched.
    SupplierProduct expected = editing;
    expected.supplierName = QStringLiteral("Kestrel Gin Navy");
    expected.supplierCode.reset();
    expected.unitSize = QStringLiteral("70cl");
    expected.price = 31.5;
    expected.packSize = 0;
    expected.bottlePrice.reset();
    expected.rrp.reset();
    expected.abv = 57;
    expected.comments = QStringLiteral("Batch 3");
    expected.archived = false;
    EXPECT_EQ(*check.row, expected);
}

TEST(CatalogueRowFormTest, TheBottlePriceHintFollowsPriceAndPack)
{
    struct Case {
        const char* price;
        const char* pack;
        const char* hint;
    };
    // 30.00 over 12 gives 2.50, and 10 over 3 rounds to 3.33. A pack of 0 cannot be divided by, so
    // it gets the same text as a blank, as do 1.5 for a pack and 1e2 for a price.
    for (const Case& c : {Case{"30.00", "12", "auto: £2.50"}, {"30", "", "leave blank to auto-calculate"},
             {"30", "0", "leave blank to auto-calculate"}, {"30", "1.5", "leave blank to auto-calculate"},
             {"", "12", "leave blank to auto-calculate"}, {"1e2", "4", "leave blank to auto-calculate"},
             {"10", "3", "auto: £3.33"}}) {
        SCOPED_TRACE(std::string(c.price) + " / " + c.pack);
        EXPECT_EQ(bottlePriceHint(c.price, c.pack), c.hint);
    }
}
