/*
 * Checks the arithmetic and the states of a tip choice, which starts from a base in pence. Presets
 * are worked out from that base and matched by amount; custom text is read as pounds or as a
 * percentage and decides both the tip and whether the sale may go on. Cutting typed text down to a
 * readable amount is a static step of its own, tested apart.
 */
#include "utils/pos/tip_selection.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ravelin;

namespace {

QList<qint64> amounts(const QList<TipOption>& options)
{
    QList<qint64> out;
    for (const TipOption& option : options)
        out.append(option.amountPence);
    return out;
}

TEST(TipSelection, PresetsOnTheBase)
{
    struct Row {
        const char* name;
        qint64 base;
        QList<qint64> tips; // no tip, round up to £1 and £5, 5 %, 10 %, 12.5 %
    };
    // On 2145 the next whole pound is 2200, 55 away, and the next five 2500, 355 away; 10 % is
    // 214.5, so 215. A base already on a step moves a full step on, so 2000 gives 100 and 500, not
    // 0.
    const std::vector<Row> rows = {
        {"ordinary sale, halves round away from zero", 2145, {0, 55, 355, 107, 215, 268}},
        {"a multiple gets a whole step", 2000, {0, 100, 500, 100, 200, 250}},
        {"a penny short of both steps", 1999, {0, 1, 1, 100, 200, 250}},
        {"nothing to pay", 0, {0, 100, 500, 0, 0, 0}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(amounts(TipSelection{.basePence = row.base}.options()), row.tips) << row.name;
}

TEST(TipSelection, OptionTextsAndSelection)
{
    const QList<TipOption> options = TipSelection{.basePence = 2145}.options();
    EXPECT_EQ(options[0], (TipOption{"No tip", 0, "Total £21.45"}));
    EXPECT_EQ(options[2], (TipOption{"Round up to £5", 355, "Tip £3.55  ·  £25.00 total"}));
    EXPECT_EQ(options[5].label, "12.5%");

    // Equal amounts light up together: both round-ups on 1999, "No tip" and every
    // percentage on 0.
    TipSelection pennyShort{.basePence = 1999};
    // The choice is matched by amount, not by position, and 2000 is a multiple of both steps.
    pennyShort.choosePreset(pennyShort.options()[2].amountPence);
    QList<bool> lit;
    for (const TipOption& option : pennyShort.options())
        lit.append(pennyShort.isSelected(option));
    EXPECT_EQ(lit, (QList<bool>{false, true, true, false, false, false}));
    const TipSelection free{.basePence = 0};
    lit.clear();
    for (const TipOption& option : free.options())
        lit.append(free.isSelected(option));
    EXPECT_EQ(lit, (QList<bool>{true, false, false, true, true, true}));
}

TEST(TipSelection, CustomFigures)
{
    struct Row {
        const char* name;
        bool inPercent;
        QString text;
        qint64 tip;
        bool canProceed;
        QString button;
    };
    // 15 % of 2145 is 321.75, so 322, and 0.5 % is 10.725, so 11. The limit of 100000000 pence
    // applies to the resulting tip in both modes. A typed 0 may go on but an empty field may not,
    // though the button reads the same.
    const std::vector<Row> rows = {
        {"pounds", false, "2.50", 250, true, "Continue  ·  £23.95"},
        {"percent of the base", true, "15", 322, true, "Continue  ·  £24.67"},
        {"empty", false, "", 0, false, "No tip  ·  Continue"},
        {"zero", false, "0", 0, true, "No tip  ·  Continue"},
        {"a lone point", false, ".", 0, false, "No tip  ·  Continue"},
        {"a trailing point", false, "3.", 300, true, "Continue  ·  £24.45"},
        {"a leading point", true, ".5", 11, true, "Continue  ·  £21.56"},
        {"the most in pounds", false, "1000000", 100000000, true, "Continue  ·  £1000021.45"},
        {"above the most in pounds", false, "1000000.01", 0, false, "No tip  ·  Continue"},
        {"a percentage whose tip is above the most", true, "9999999", 0, false, "No tip  ·  Continue"},
    };
    for (const Row& row : rows) {
        // The preset of 215 is there to be overridden: in custom mode an empty or refused text
        // gives 0, not the preset.
        TipSelection selection{.basePence = 2145, .presetTipPence = 215};
        selection.chooseCustom();
        selection.setCustomInPercent(row.inPercent);
        selection.customText = row.text;
        EXPECT_EQ(selection.currentTipPence(), row.tip) << row.name;
        EXPECT_EQ(selection.canProceed(), row.canProceed) << row.name;
        EXPECT_EQ(selection.proceedLabel(), row.button) << row.name;
    }

    TipSelection refused{.basePence = 2145, .customMode = true, .customText = "."};
    EXPECT_EQ(refused.customReading().refusal, "Not an amount — type pounds and pence, such as 12.50.");
    refused.customText = "";
    EXPECT_TRUE(refused.customReading().isEmpty()) << "an empty field is no refusal, only no way on";
    refused.customText = "1000000.01";
    EXPECT_EQ(refused.customReading().refusal, "Too large — the till takes at most £1,000,000.00.");
}

TEST(TipSelection, TheCustomFieldKeepsAnAmountsLeadingRun)
{
    // At most seven ASCII digits before the point and two after it are kept, and the run ends at
    // the first character that doesn't fit. 9999999 is still above the largest amount, so the
    // limit has to be checked when the text is read.
    const std::vector<std::pair<QString, QString>> rows = {
        {"2.505", "2.50"}, {"12abc", "12"}, {"1.2.3", "1.2"}, {"-5", ""}, {".5", ".5"}, {"1e5", "1"}, {"٣", ""},
        {"12345678", "1234567"}, {"99999999999999999999.99", "9999999"}, {"1234567.891", "1234567.89"}};
    for (const auto& [typed, kept] : rows)
        EXPECT_EQ(TipSelection::keptCustomText(typed), kept) << typed.toStdString();
}

} // namespace
