/*
 * Checks the warning for an invoice on which two lines of one variant would both carry out the
 * same action, such as receiving its stock twice. Lines are grouped by the variant of their
 * catalogue row, each group is searched for actions ticked more than once, and the conflicts found
 * are then turned into the dialog's text.
 */
#include "utils/purchasing/duplicate_action_check.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The variant has three forms: nullopt leaves the line without a catalogue row, a null string
// gives a row with no variant, and an empty string gives a row whose variant is empty.
InvoiceLine duplicateLine(const QString& name, std::optional<QString> variant, bool cost, bool sell, bool stock)
{
    InvoiceLine line{.productName = name};
    if (variant) {
        SupplierProduct row;
        row.shopifyVariantId = variant->isNull() ? std::nullopt : variant;
        line.catalogueMatch = row;
    }
    line.updateCostPrice = cost;
    line.updateSellPrice = sell;
    line.receiveStock = stock;
    return line;
}

TEST(DuplicateActionCheck, FindsEachDuplicatedActionOfAVariant)
{
    struct Row {
        const char* name;
        QList<InvoiceLine> lines;
        QList<QStringList> actions;
        QList<qsizetype> groupSizes;
    };
    // An action ticked on one line only is no conflict, even when another line of that variant
    // ticks a different one. The group still holds every line of the variant, so the case with two
    // receiving lines has a size of 3. Lines without a usable variant are not grouped, neither by
    // a shared name nor by a shared empty id.
    const Row rows[] = {
        {"cost on one, sell on the other", {duplicateLine("A", "v1", true, false, false), duplicateLine("B", "v1", false, true, false)}, {}, {}},
        {"two receive, a third ticks nothing",
            {duplicateLine("A", "v1", false, false, true), duplicateLine("B", "v1", false, false, true),
                duplicateLine("C", "v1", false, false, false)},
            {{"receive stock"}}, {3}},
        {"all three duplicated", {duplicateLine("A", "v1", true, true, true), duplicateLine("B", "v1", true, true, true)},
            {{"cost price", "sell price", "receive stock"}}, {2}},
        {"unlinked lines of one name", {duplicateLine("A", std::nullopt, true, true, true), duplicateLine("A", std::nullopt, true, true, true)}, {}, {}},
        {"rows without a variant",
            {duplicateLine("A", QString(), true, true, true), duplicateLine("B", QString(), true, true, true),
                duplicateLine("C", QStringLiteral(""), true, true, true), duplicateLine("D", QStringLiteral(""), true, true, true)},
            {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<DuplicateActionConflict> conflicts = findDuplicateActionConflicts(row.lines);
        // Must stop on a difference, because the loop below uses the same index for the expected
        // lists.
        ASSERT_EQ(conflicts.size(), row.actions.size());
        for (qsizetype i = 0; i < conflicts.size(); ++i) {
            // Actions come in a fixed order: cost price, sell price, receive stock.
            EXPECT_EQ(conflicts[i].actions, row.actions[i]);
            EXPECT_EQ(conflicts[i].group.size(), row.groupSizes[i]);
        }
    }
}

TEST(DuplicateActionCheck, TheDialogListsSixConflictsAndCountsTheRest)
{
    QList<InvoiceLine> lines;
    for (int i = 0; i < 7; ++i) {
        const QString variant = QStringLiteral("v%1").arg(i);
        // Two lines per variant, both receiving stock, so each of the seven variants gives exactly
        // one conflict.
        lines << duplicateLine(QStringLiteral("Gin %1").arg(i), variant, false, false, true)
              << duplicateLine(QStringLiteral("Gin %1 case").arg(i), variant, false, false, true);
    }
    const QList<DuplicateActionConflict> seven = findDuplicateActionConflicts(lines);
    ASSERT_EQ(seven.size(), 7);
    EXPECT_EQ(seven[0].group[0].productName, "Gin 0") << "in the order the variants first occur";
    const QString text = duplicateActionsText(seven);
    EXPECT_TRUE(text.startsWith("7 products have the same action ticked"));
    EXPECT_TRUE(text.contains("\u2022 Gin 5  +  Gin 5 case\n   (both set to: receive stock)"));
    // Gin 0 to Gin 5 fill the six places; the seventh, Gin 6, appears only in the count at the
    // end.
    EXPECT_FALSE(text.contains("Gin 6"));
    EXPECT_TRUE(text.endsWith("\n\u2026and 1 more"));
    // A single conflict takes the singular wording, and with nothing left over there is no closing
    // count.
    const QString one = duplicateActionsText(seven.mid(0, 1));
    EXPECT_TRUE(one.startsWith("1 product has the same"));
    EXPECT_FALSE(one.contains("\u2026and"));
}

} // namespace
