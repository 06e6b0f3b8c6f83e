/*
 * Checks how the columns of a CSV statement are chosen, when the choice is complete, what is kept
 * of it for next time, and how the account found in the file compares with the configured one. A
 * saved mapping or a guess from the headers gives the starting columns, and from those come one
 * mapping for reading the file and another for remembering. The detected sort code and account
 * number then go into the account checks.
 */
#include "utils/payables/statement_columns.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The order matters to the account test, whose rows have their cells in these positions: the sort
// code is the sixth cell and the account number the seventh.
const QStringList kHeaders = {"Date", "Details", "Amount", "Paid out", "Paid in", "Sort Code", "Account Number"};

TEST(StatementColumns, ASavedMappingIsUsedWholeOnlyWhenItsDateAndDescriptionAreHeaders)
{
    CsvColumnMapping saved;
    saved.dateColumn = "Date";
    saved.descriptionColumn = "Details";
    saved.amountColumn = "Value";
    saved.merchantNameColumn = "Details";
    // Its amount column is not in the file, and is still chosen.
    const StatementColumns used = startingColumns(saved, kHeaders);
    EXPECT_EQ(used.amount, "Value");
    EXPECT_EQ(used.date, "Date");

    // "Posted" is not a header, so the whole saved mapping is dropped, its valid description
    // column included, and the columns are guessed from the headers.
    saved.dateColumn = "Posted";
    const StatementColumns guessed = startingColumns(saved, kHeaders);
    EXPECT_EQ(guessed, StatementColumns::of(autoDetectColumns(kHeaders)));
    // Header names are compared with their case: "date" does not stand for "Date".
    saved.dateColumn = "date";
    EXPECT_EQ(startingColumns(saved, kHeaders), guessed);
    // With nothing saved the same guess is made.
    EXPECT_EQ(startingColumns(std::nullopt, kHeaders), guessed);
}

TEST(StatementColumns, ContinueNeedsADateADescriptionAndAnAmountOfTheMode)
{
    // Rows that leave out separateDebitCredit rely on its being false by default. In separate mode
    // either the debit or the credit column is enough, and columns of the other mode do not count.
    const struct {
        const char* name;
        StatementColumns columns;
        bool complete;
    } rows[] = {
        {"single with an amount", {.date = "D", .description = "T", .amount = "A"}, true},
        {"single without an amount", {.date = "D", .description = "T", .debit = "O", .credit = "I"}, false},
        {"separate with a credit only", {.date = "D", .description = "T", .credit = "I", .separateDebitCredit = true}, true},
        {"separate with a debit only", {.date = "D", .description = "T", .debit = "O", .separateDebitCredit = true}, true},
        {"separate with an amount only", {.date = "D", .description = "T", .amount = "A", .separateDebitCredit = true}, false},
        {"no date", {.description = "T", .amount = "A"}, false},
        {"no description", {.date = "D", .amount = "A"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.columns.complete(), row.complete);
    }
}

TEST(StatementColumns, TheRememberedMappingKeepsOnlyTheAmountColumnsOfItsMode)
{
    // Amount, debit and credit are all filled in, so the mapping made for each mode shows what
    // that mode leaves out.
    StatementColumns columns{.date = "Date", .description = "Details", .amount = "Amount", .debit = "Paid out",
        .credit = "Paid in", .balance = "Balance", .sortCode = "Sort Code"};
    // The mapping for reading keeps the debit column even in single-amount mode; only the
    // remembered one is cut down.
    EXPECT_EQ(columns.forReading().debitColumn, "Paid out");
    const CsvColumnMapping single = columns.toRemember();
    EXPECT_EQ(single.amountColumn, "Amount");
    EXPECT_FALSE(single.debitColumn || single.creditColumn || single.merchantNameColumn);
    EXPECT_EQ(single.balanceColumn, "Balance");
    EXPECT_EQ(single.sortCodeColumn, "Sort Code");
    // Changing the mode on the same object is enough to swap which columns are remembered, as no
    // column is lost from the object itself.
    columns.separateDebitCredit = true;
    const CsvColumnMapping separate = columns.toRemember();
    EXPECT_FALSE(separate.amountColumn);
    EXPECT_EQ(separate.debitColumn, "Paid out");
    EXPECT_EQ(separate.creditColumn, "Paid in");
    EXPECT_TRUE(separate.useSeparateDebCred);
}

TEST(StatementColumns, TheAccountTheFileNamesIsCheckedAgainstTheSettings)
{
    // The second row has one cell, far short of the account columns, and must do no harm.
    const QList<QStringList> rows = {{"05/03/2024", "TESCO", "-1", "", "", " '30-94-57 ", "'12345678"}, {"x"}};
    const std::optional<QString> sortCode = detectedSortCode(kHeaders, rows, "Sort Code");
    const std::optional<QString> account = detectedAccountNumber(kHeaders, rows, "Account Number");
    // The sort code loses its outer spaces and the leading apostrophe, while the account number
    // keeps its apostrophe.
    EXPECT_EQ(sortCode, "30-94-57");
    EXPECT_EQ(account, "'12345678");
    // Nothing is detected when the row is too short, when there are no rows, when no column is
    // chosen, or when the name is only part of a header.
    EXPECT_FALSE(detectedSortCode(kHeaders, {{"05/03/2024", "TESCO"}}, "Sort Code"));
    EXPECT_FALSE(detectedSortCode(kHeaders, {}, "Sort Code"));
    EXPECT_FALSE(detectedSortCode(kHeaders, rows, std::nullopt));
    EXPECT_FALSE(detectedSortCode(kHeaders, rows, "Sort"));

    BankAccountConfig none;
    BankAccountConfig spaced;
    spaced.sortCode = "30 94 57";
    spaced.accountNumber = "1234 5678";
    // An expected check holds the detected value, the configured one and whether they agree. Both
    // are kept as written, but dashes and spaces do not count in comparing: "30-94-57" agrees with
    // "30 94 57". If either side is missing they do not agree.
    const struct {
        const char* name;
        AccountCheck check;
        AccountCheck expected;
    } checks[] = {
        {"sort code with dashes and an apostrophe", sortCodeCheck(sortCode, spaced), {"30-94-57", "30 94 57", true}},
        {"account number with an apostrophe", accountNumberCheck(account, spaced), {"'12345678", "1234 5678", false}},
        {"account number", accountNumberCheck("12345678", spaced), {"12345678", "1234 5678", true}},
        {"nothing detected", sortCodeCheck(std::nullopt, spaced), {std::nullopt, "30 94 57", false}},
        {"nothing configured", sortCodeCheck(sortCode, none), {"30-94-57", std::nullopt, false}},
    };
    for (const auto& row : checks) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.check, row.expected);
    }
}

} // namespace
