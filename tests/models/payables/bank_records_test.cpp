/*
 * Checks the bank records: their stored maps, the ids of ledger lines, category selections,
 * matching rules and account settings. A statement line becomes a BankLedgerEntry through
 * fromTransaction, whose id is a hash of day, description, amount and balance plus, for repeats,
 * an occurrence number counted over the whole file beforehand. That makes importing the same file
 * again yield the same ids. Stored maps are read in two moods: unknown names and missing optional
 * keys take defaults, while missing required keys and values of the wrong kind throw Error.
 */
#include "models/bank_category.h"
#include "models/payables/bank_account_config.h"
#include "models/payables/bank_category_rule.h"
#include "models/payables/bank_custom_category.h"
#include "models/payables/bank_ledger_entry.h"
#include "models/payables/bank_statement.h"
#include "models/payables/category_selection.h"
#include "models/payables/expense_payee.h"
#include "platform/error.h"

#include <QElapsedTimer>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

using namespace ravelin;

namespace {

// This is midnight in local time, and its stored text below carries no zone.
const QDateTime kMarch5(QDate(2024, 3, 5), QTime(0, 0));
// The milliseconds are there to show that the stored form keeps them.
const QDateTime kImported(QDate(2024, 3, 9), QTime(14, 30, 5, 123));
const QString kMarch5Text = "2024-03-05T00:00:00.000";

// The base map is taken by value, so the shared constants below stay unchanged, and a key it
// already has is replaced.
QVariantMap bankDocWith(QVariantMap map, const QVariantMap& extra)
{
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QVariantMap bankDocWithout(QVariantMap map, const QString& key)
{
    map.remove(key);
    return map;
}

// The least each stored document holds.
const QVariantMap kLeastLine{{"id", "l1"}, {"date", kMarch5Text}, {"description", "Rent"}, {"amount", -500.0},
    {"sourceStatementId", "s1"}, {"importedAt", kMarch5Text}};
// Each of these maps holds the required keys and nothing else, so taking one away must make the
// read fail and reading it whole shows the defaults.
const QVariantMap kLeastStatement{{"id", "s1"}, {"importDate", kMarch5Text}, {"startDate", kMarch5Text},
    {"endDate", kMarch5Text}, {"transactionCount", qint64(3)}};
const QVariantMap kLeastStatementLine{{"id", "t1"}, {"date", kMarch5Text}, {"description", "Rent"}, {"amount", -500.0}};
const QVariantMap kLeastRule{{"id", "r1"}, {"pattern", "tesco"}, {"createdAt", kMarch5Text}};
const QVariantMap kLeastCategory{{"id", "c1"}, {"name", "Repairs"}};
const QVariantMap kLeastPayee{{"id", "p1"}, {"name", "British Gas"}};
const QVariantMap kLeastMapping{{"dateColumn", "Date"}, {"descriptionColumn", "Details"}};

// Every line made here has the id "t1", so the different ledger ids seen further down can come
// from the contents alone.
BankTransaction statementLine(const QDateTime& date, const QString& description, double amount,
    std::optional<double> balance = std::nullopt)
{
    BankTransaction line;
    line.id = "t1";
    line.date = date;
    line.description = description;
    line.amount = amount;
    line.balance = balance;
    return line;
}

// Each row pins the label, the account posted to and the default VAT rate of one category. An
// empty account means that the category posts nowhere by itself, and an empty rate means that it
// has no default, which is not the same as a rate of zero.
TEST(BankCategories, EachPostsToItsAccountWithItsDefaultRate)
{
    const struct {
        BankCategory category;
        const char* label;
        std::optional<AccountCode> account;
        std::optional<double> rate;
    } rows[] = {
        {BankCategory::shopifyPayout, "Income", AccountCode{"4000", "Sales", AccountType::revenue}, 0.2},
        {BankCategory::shopifyCapital, "Loans", AccountCode{"2300", "Shopify Capital Loan Payable", AccountType::liabilities},
            std::nullopt},
        {BankCategory::supplierPayment, "Stock Purchase", AccountCode{"5000", "Cost of Goods Sold", AccountType::cogs},
            std::nullopt},
        {BankCategory::bankCharges, "Bank Charges", AccountCode{"6010", "Card Processing Fees", AccountType::expenses},
            std::nullopt},
        {BankCategory::rent, "Rent & Rates", AccountCode{"6000", "Expenses", AccountType::expenses}, 0.2},
        {BankCategory::wages, "Wages", AccountCode{"6000", "Expenses", AccountType::expenses}, std::nullopt},
        {BankCategory::directorsLoan, "Directors Loan", AccountCode{"6000", "Expenses", AccountType::expenses}, std::nullopt},
        {BankCategory::creditCardPayment, "Credit Card Payment", AccountCode{"2000", "Accounts Payable", AccountType::liabilities},
            std::nullopt},
        {BankCategory::cashDeposit, "Cash Takings Banked", AccountCode{"4000", "Sales", AccountType::revenue}, 0.2},
        {BankCategory::other, "Other", AccountCode{"6000", "Expenses", AccountType::expenses}, std::nullopt},
        {BankCategory::uncategorised, "Uncategorised", std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(bankCategoryLabel(row.category), row.label);
        EXPECT_EQ(bankCategoryAccount(row.category), row.account);
        EXPECT_EQ(bankCategoryDefaultVatRate(row.category), row.rate);
    }
    int rated = 0;
    // The index is cast to the category, which relies on the enum's values running from 0 in step
    // with the table of names. The rows above hold three rated categories; the total of 9 also
    // catches a rate gained or lost by one they do not list.
    for (size_t i = 0; i < kBankCategoryNames.size(); ++i)
        rated += bankCategoryDefaultVatRate(static_cast<BankCategory>(i)).has_value();
    EXPECT_EQ(rated, 9);
}

TEST(BankFingerprints, TheKeyOfDayDescriptionAmountAndBalanceGivesTheLinesId)
{
    const QString postOffice = "Card Payment To Post Office";
    // The ids are written out in full to pin the exact form of the key. A change to its order,
    // separators or rounding would give known lines new ids, and an import could no longer
    // recognise them. A line without a balance has an id different from the same line with one.
    EXPECT_EQ(BankLedgerEntry::fingerprintId(kMarch5, postOffice, -12.5, 934.2), "c77c46dd-8428-5961-bfc0-d164d1446461");
    EXPECT_EQ(BankLedgerEntry::fingerprintId(kMarch5, postOffice, -12.5, std::nullopt),
        "593db806-6c0d-5629-bf71-6d24e1ba95ae");

    // The same line however its description is cased or padded, and at any time of day.
    const QString id = BankLedgerEntry::fingerprintId(kMarch5, postOffice, -12.5, 934.2);
    // Trimming has to cover the no-break space and the byte order mark as well as plain spaces and
    // tabs, since either would otherwise change the hash.
    for (const QString& same : {QString("CARD PAYMENT TO POST OFFICE"), QString("  card payment to post office\t"),
             QString::fromUtf8("\u00a0Card Payment To Post Office\u00a0"), QString::fromUtf8("\ufeffCard Payment To Post Office")}) {
        SCOPED_TRACE(same.toStdString());
        EXPECT_EQ(BankLedgerEntry::fingerprintId(kMarch5, same, -12.5, 934.2), id);
    }
    // The time of day is not part of the key, so 23:59 gives the id that midnight gives.
    EXPECT_EQ(BankLedgerEntry::fingerprintId(QDateTime(QDate(2024, 3, 5), QTime(23, 59)), postOffice, -12.5, 934.2), id);

    // Amounts are written with two decimals, rounded on their exact value, halves away
    // from zero: the keys of these pairs are the same.
    const struct {
        double amount;
        // 0.125 is exact in binary, so it is a true half and goes to 0.13. 1.005 is held as
        // slightly less than that, so it goes to 1.00, and 2.675 goes to 2.67 for the same reason.
        // -0.001 and -0.004 both round to zero and must share one key.
        double same;
    } amounts[] = {{12, 12.00}, {-0.5, -0.50}, {0.125, 0.13}, {-0.125, -0.13}, {1.005, 1.00}, {2.675, 2.67},
        {1234567.891, 1234567.89}, {-0.001, -0.004}};
    for (const auto& row : amounts) {
        SCOPED_TRACE(row.amount);
        EXPECT_EQ(BankLedgerEntry::fingerprintId(kMarch5, "x", row.amount, std::nullopt),
            BankLedgerEntry::fingerprintId(kMarch5, "x", row.same, std::nullopt));
    }
    // Without this check, rounding halves to the even digit, which gives 0.12, could go unnoticed
    // if it were applied to both sides of the pairs above.
    EXPECT_NE(BankLedgerEntry::fingerprintId(kMarch5, "x", 0.125, std::nullopt),
        BankLedgerEntry::fingerprintId(kMarch5, "x", 0.12, std::nullopt));
    // Amounts no statement holds still give an id of their own.
    EXPECT_NE(BankLedgerEntry::fingerprintId(kMarch5, "x", 1e300, -1e300),
        BankLedgerEntry::fingerprintId(kMarch5, "x", 1e299, -1e300));

    // Keys of one, two and three blocks of the hash, and letters beyond ASCII lower-cased
    // in full: the version-5 id of the key's UTF-8.
    const QUuid url(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    // A version-5 id hashes the 16 bytes of the namespace and then the key, whose fixed parts take
    // 25 bytes. With descriptions of 1, 40 and 100 letters that makes 42, 81 and 141 bytes, and
    // with SHA-1's padding they fill one, two and three blocks of 64.
    for (const QString& description : {QString("A"), QString(40, u'B'), QString(100, u'C'), QString("Crème BRÛLÉE Café")}) {
        SCOPED_TRACE(description.toStdString());
        // The key is rebuilt by hand and hashed by Qt, which gives a second opinion on the id that
        // does not rest on the code under test.
        const QString key = "2024-03-05|" + description.toLower() + "|-12.50|934.20";
        EXPECT_EQ(BankLedgerEntry::fingerprintId(kMarch5, description, -12.5, 934.2),
            QUuid::createUuidV5(url, key.toUtf8()).toString(QUuid::WithoutBraces));
    }
}

TEST(BankFingerprints, IdenticalPaymentsOfADayStayTwoLinesAndTheSameFileGivesTheSameIdsAgain)
{
    // Two coffees of £3.50 on one day in a file without balances, and a tea between.
    const QList<BankTransaction> withoutBalances = {statementLine(kMarch5, "COFFEE HOUSE", -3.5),
        statementLine(kMarch5, "TEA ROOM", -2.0), statementLine(kMarch5, "coffee house ", -3.5)};
    // The third line counts as the second occurrence of the first, because the count works on the
    // same trimmed and lower-cased key as the id. The tea between them has a key of its own and
    // does not disturb the count.
    EXPECT_EQ(BankLedgerEntry::fingerprintOccurrences(withoutBalances), (QList<int>{1, 1, 2}));
    const auto idsOf = [](const QList<BankTransaction>& lines) {
        // The occurrences are counted once over the whole list and then handed over by position.
        // Counting line by line would give 1 each time, and the two coffees would fall together
        // under one id.
        const QList<int> occurrences = BankLedgerEntry::fingerprintOccurrences(lines);
        QStringList ids;
        for (qsizetype i = 0; i < lines.size(); ++i)
            ids.append(BankLedgerEntry::fromTransaction(lines[i], "s1", {}, occurrences[i]).id);
        return ids;
    };
    const QStringList ids = idsOf(withoutBalances);
    EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), 3);
    // A first occurrence leaves the id as the plain fingerprint, so the number affects repeats and
    // nothing else.
    EXPECT_EQ(ids[0], BankLedgerEntry::fingerprintId(kMarch5, "COFFEE HOUSE", -3.5, std::nullopt));
    EXPECT_EQ(idsOf(withoutBalances), ids);
    // A longer file holding the same day gives its lines the same ids.
    QList<BankTransaction> overlapping = withoutBalances;
    // The added line has the same description and amount but an earlier day, hence another key, so
    // the counts of the lines after it do not move. mid(1) then skips it for the comparison.
    overlapping.prepend(statementLine(kMarch5.addDays(-1), "COFFEE HOUSE", -3.5));
    EXPECT_EQ(idsOf(overlapping).mid(1), ids);

    // With balances the two payments differ anyway, and no count is added.
    const QList<BankTransaction> withBalances = {
        statementLine(kMarch5, "COFFEE HOUSE", -3.5, 96.5), statementLine(kMarch5, "COFFEE HOUSE", -3.5, 93.0)};
    // The running balance is part of the key, 96.5 against 93.0, so both lines are first
    // occurrences and still get different ids.
    EXPECT_EQ(BankLedgerEntry::fingerprintOccurrences(withBalances), (QList<int>{1, 1}));
    EXPECT_NE(idsOf(withBalances)[0], idsOf(withBalances)[1]);
}

TEST(BankLedgerLines, ALineFromAStatementLineTakesTheRulesSelection)
{
    BankTransaction line = statementLine(kMarch5, "TESCO STORES", -12.5, 80.0);
    line.reference = "FIT1";
    line.merchantName = "Tesco";
    // An empty selection stands for no rule having matched: the line stays uncategorised and is
    // not marked as assigned automatically.
    const BankLedgerEntry plain = BankLedgerEntry::fromTransaction(line, "s1", {});
    EXPECT_EQ(plain.id, BankLedgerEntry::fingerprintId(kMarch5, "TESCO STORES", -12.5, 80.0));
    EXPECT_EQ(plain.date, kMarch5);
    EXPECT_EQ(plain.description, "TESCO STORES");
    EXPECT_EQ(plain.amount, -12.5);
    EXPECT_EQ(plain.reference, "FIT1");
    EXPECT_EQ(plain.sourceStatementId, "s1");
    EXPECT_EQ(plain.categoryId, BankCategory::uncategorised);
    EXPECT_FALSE(plain.customCategoryId);
    EXPECT_FALSE(plain.autoAssigned);
    EXPECT_FALSE(plain.vatExempt);
    // The import time is taken from the clock inside the call, so a few seconds of slack are
    // allowed.
    EXPECT_LE(qAbs(plain.importedAt.secsTo(QDateTime::currentDateTime())), 5);

    // When a custom category is chosen, the built-in one is stored beside it, and
    // categorySelection puts the two together again.
    const BankLedgerEntry custom = BankLedgerEntry::fromTransaction(line, "s1", {BankCategory::other, "c1"});
    EXPECT_EQ(custom.categoryId, BankCategory::other);
    EXPECT_EQ(custom.customCategoryId, "c1");
    EXPECT_TRUE(custom.autoAssigned);
    EXPECT_EQ(custom.categorySelection(), (CategorySelection{BankCategory::other, "c1"}));
    // A built-in category without a custom one counts as assigned too; what decides is whether the
    // selection is empty.
    EXPECT_TRUE(BankLedgerEntry::fromTransaction(line, "s1", {BankCategory::rent, std::nullopt}).autoAssigned);
}

TEST(BankLedgerLines, AnImportWritesTheStatementsFactsAndNothingALineGainedSince)
{
    // Everything but the reference is filled in, so that any field leaking into the import's map
    // would show up below.
    BankLedgerEntry line{"l1", kMarch5, "Rent", -500, std::nullopt, "s2", BankCategory::rent, "c1", true, kImported, 83.33,
        true, "i1", "2024-03-05", "u1", "p1", "k1"};
    // QVariantMap sorts its keys, hence the alphabetical list. Category, VAT and the links to
    // other records are absent; were they in this map, importing a line again would write over
    // what it had gained since. The unset reference is left out as well, not written as null.
    EXPECT_EQ(line.toUpsertMap().keys(),
        (QStringList{"amount", "date", "description", "id", "importedAt", "sourceStatementId"}));
    line.reference = "FIT1";
    EXPECT_EQ(line.toUpsertMap().value("reference"), "FIT1");
    EXPECT_EQ(line.toUpsertMap().value("importedAt"), "2024-03-09T14:30:05.123");
    // The category is written through a map of its own, with the built-in category as its name in
    // text.
    EXPECT_EQ(line.toCategoryMap(),
        (QVariantMap{{"categoryId", "rent"}, {"autoAssigned", true}, {"customCategoryId", "c1"}}));
    line.customCategoryId.reset();
    // With no custom category the key is absent, so whoever writes this map cannot rely on it to
    // clear an older value.
    EXPECT_FALSE(line.toCategoryMap().contains("customCategoryId"));
}

TEST(CategorySelections, ACustomSelectionIsEqualByItsIdAlone)
{
    // The first two share a custom id under different built-in categories, and the third has a
    // built-in category alone.
    const CategorySelection customOther{BankCategory::other, "c1"};
    const CategorySelection customSupplies{BankCategory::shopSupplies, "c1"};
    const CategorySelection plainOther{BankCategory::other, std::nullopt};
    EXPECT_EQ(customOther, customSupplies);
    // Equal selections must hash alike, or a QSet would look for them in different buckets and
    // keep both.
    EXPECT_EQ(qHash(customOther), qHash(customSupplies));
    EXPECT_NE(customOther, plainOther);
    EXPECT_NE(customOther, (CategorySelection{BankCategory::other, "c2"}));
    EXPECT_EQ(plainOther, (CategorySelection{BankCategory::other, std::nullopt}));
    EXPECT_NE(plainOther, (CategorySelection{BankCategory::rent, std::nullopt}));
    EXPECT_TRUE(CategorySelection().isNone());
    EXPECT_FALSE(customOther.isNone());
    // Three go in and two stay, since the two with "c1" count as one.
    EXPECT_EQ(QSet<CategorySelection>({customOther, customSupplies, plainOther}).size(), 2);
}

// The check is as good as the type's equality and the values passed in: a field missing from the
// map goes unnoticed if the test gives it its default. A new field therefore needs a value other
// than its default in the test below.
template <typename T>
void expectBankRoundTrip(const T& record)
{
    EXPECT_EQ(T::fromMap(record.toMap()), record);
}

TEST(BankRecords, EveryFieldSurvivesTheStoredForm)
{
    // The values are chosen to differ from what an absent key would give, such as true for the
    // flags that default to false.
    expectBankRoundTrip(BankLedgerEntry{"l1", kMarch5, "Rent", -500, "FIT1", "s1", BankCategory::other, "c1", true, kImported,
        83.33, true, "i1", "2024-03-05", "u1", "p1", "k1"});
    // One of the balances is 0.0, which must come back as a value and not be taken for a missing
    // one.
    expectBankRoundTrip(BankStatement{"s1", kImported, "Lloyds", BankFileFormat::ofx, kMarch5, kImported, -12.5, 0.0, 45});
    expectBankRoundTrip(BankTransaction{"t1", kMarch5, "Rent", -500, 934.2, "FIT1", "Landlord", BankMatchStatus::matched,
        BankMatchType::capital, "m1"});
    // A rule is active by default, so this one is inactive to prove that the flag is really
    // stored.
    expectBankRoundTrip(BankCategoryRule{"r1", "tesco", RuleMatchType::regex, BankCategory::other, "c1", "u1", "p1", kImported, false});
    expectBankRoundTrip(BankCustomCategory{"c1", "Repairs", CustomCategoryGroup::both, "6100"});
    const CsvColumnMapping mapping{"Date", "Details", true, std::nullopt, "Out", "In", "Balance", "Ref", "Sort", "Acc", "Merchant"};
    expectBankRoundTrip(mapping);
    expectBankRoundTrip(BankAccountConfig{
        "12-34-56", "12345678", "Lloyds", mapping, {{"supplier", "Payee"}}, 1, 1500.25, kMarch5, -3.0, 500.0});
    const ExpensePayee payee{"p1", "British Gas", BankCategory::utilities, "quarterly", false};
    // The payee is checked by reading alone, from a map written out key by key, so this also pins
    // the names of its stored keys.
    EXPECT_EQ(ExpensePayee::fromMap({{"id", "p1"}, {"name", "British Gas"}, {"defaultCategory", "utilities"},
                  {"notes", "quarterly"}, {"active", false}}),
        payee);
}

TEST(BankRecords, MissingKeysAndUnknownNamesTakeTheirDefaults)
{
    const BankLedgerEntry line = BankLedgerEntry::fromMap(kLeastLine);
    EXPECT_EQ(line.categoryId, BankCategory::uncategorised);
    EXPECT_FALSE(line.autoAssigned);
    EXPECT_FALSE(line.vatExempt);
    // The optionals are tested as booleans, so a single one that holds a value makes the whole
    // expression true and fails the check.
    EXPECT_FALSE(line.vatAmount || line.reference || line.customCategoryId || line.matchedInvoiceId
        || line.matchedPosSettlementId || line.linkedCreditCardId);
    // A category name that is no longer known does not make the line unreadable. That holds for
    // text alone; a number under the same key throws, as the test of wrong kinds below shows.
    EXPECT_EQ(BankLedgerEntry::fromMap(bankDocWith(kLeastLine, {{"categoryId", "retiredCategory"}})).categoryId,
        BankCategory::uncategorised);
    // A settlement unlinked is stored as null and reads as none.
    EXPECT_FALSE(
        BankLedgerEntry::fromMap(bankDocWith(kLeastLine, {{"matchedPosSettlementId", QVariant::fromValue(nullptr)}})).matchedPosSettlementId);

    const BankStatement statement = BankStatement::fromMap(kLeastStatement);
    EXPECT_EQ(statement.fileFormat, BankFileFormat::csv);
    EXPECT_FALSE(statement.openingBalance || statement.closingBalance || statement.bankName);
    EXPECT_EQ(BankStatement::fromMap(bankDocWith(kLeastStatement, {{"fileFormat", "qif"}})).fileFormat, BankFileFormat::csv);
    // A fractional count is cut to 45, whereas the settings' start month refuses a fraction.
    EXPECT_EQ(BankStatement::fromMap(bankDocWith(kLeastStatement, {{"transactionCount", 45.9}})).transactionCount, 45);

    const BankTransaction storedLine = BankTransaction::fromMap(kLeastStatementLine);
    EXPECT_EQ(storedLine.matchStatus, BankMatchStatus::unmatched);
    EXPECT_FALSE(storedLine.matchType || storedLine.balance || storedLine.merchantName);
    EXPECT_EQ(BankTransaction::fromMap(bankDocWith(kLeastStatementLine, {{"matchStatus", "lost"}})).matchStatus,
        BankMatchStatus::unmatched);
    // An unknown match type becomes "other", but a missing one stays empty, so the two cases
    // remain distinct after reading.
    EXPECT_EQ(BankTransaction::fromMap(bankDocWith(kLeastStatementLine, {{"matchType", "refund"}})).matchType, BankMatchType::other);

    const BankCategoryRule rule = BankCategoryRule::fromMap(kLeastRule);
    EXPECT_TRUE(rule.active);
    EXPECT_EQ(rule.matchType, RuleMatchType::contains);
    EXPECT_EQ(rule.categoryId, BankCategory::uncategorised);
    // A null is treated as a missing key here and gives the default match type.
    EXPECT_EQ(BankCategoryRule::fromMap(bankDocWith(kLeastRule, {{"matchType", QVariant::fromValue(nullptr)}})).matchType,
        RuleMatchType::contains);
    // Two unknown names in one document fall back separately, and neither makes the read fail.
    EXPECT_EQ(BankCategoryRule::fromMap(bankDocWith(kLeastRule, {{"matchType", "fuzzy"}, {"categoryId", "retired"}})).categoryId,
        BankCategory::uncategorised);

    EXPECT_EQ(BankCustomCategory::fromMap(kLeastCategory).group, CustomCategoryGroup::expense);
    EXPECT_EQ(BankCustomCategory::fromMap(bankDocWith(kLeastCategory, {{"group", "odd"}})).group, CustomCategoryGroup::expense);

    EXPECT_EQ(ExpensePayee::fromMap(kLeastPayee).defaultCategory, BankCategory::other);
    // A payee falls back to "other" where lines and rules fall back to uncategorised, so the
    // default cannot be shared between the record types.
    EXPECT_EQ(ExpensePayee::fromMap(bankDocWith(kLeastPayee, {{"defaultCategory", "utilitys"}})).defaultCategory, BankCategory::other);
    EXPECT_TRUE(ExpensePayee::fromMap(kLeastPayee).active);

    EXPECT_EQ(CsvColumnMapping::fromMap(kLeastMapping), (CsvColumnMapping{"Date", "Details"}));
    // The settings have no required key, so even an empty map can be read and equals a freshly
    // made object, with April as the first month of the year.
    const BankAccountConfig config = BankAccountConfig::fromMap({});
    EXPECT_EQ(config, BankAccountConfig());
    EXPECT_EQ(config.fiscalYearStartMonth, 4);
    EXPECT_TRUE(config.invoiceCsvMapping.isEmpty());
}

TEST(BankRecords, ADocumentWithoutARequiredKeyOrWithAValueOfTheWrongKindCannotBeRead)
{
    // Each row breaks one key of a map that can otherwise be read, so the error can come from that
    // key alone. The settings rows start from an empty map for the same reason. Numbers given as
    // text are not converted, and neither are numbers where text is due.
    const struct {
        const char* name;
        std::function<void()> read;
    } rows[] = {
        {"a line without its import time", [] { BankLedgerEntry::fromMap(bankDocWithout(kLeastLine, "importedAt")); }},
        {"a line without its statement", [] { BankLedgerEntry::fromMap(bankDocWithout(kLeastLine, "sourceStatementId")); }},
        {"a line without its amount", [] { BankLedgerEntry::fromMap(bankDocWithout(kLeastLine, "amount")); }},
        {"a line dated by a number", [] { BankLedgerEntry::fromMap(bankDocWith(kLeastLine, {{"date", 20240305}})); }},
        {"a line dated by other text", [] { BankLedgerEntry::fromMap(bankDocWith(kLeastLine, {{"date", "5 March"}})); }},
        {"a line whose amount is text", [] { BankLedgerEntry::fromMap(bankDocWith(kLeastLine, {{"amount", "-500"}})); }},
        {"a line whose VAT is text", [] { BankLedgerEntry::fromMap(bankDocWith(kLeastLine, {{"vatAmount", "83"}})); }},
        {"a line whose reference is a number", [] { BankLedgerEntry::fromMap(bankDocWith(kLeastLine, {{"reference", 7}})); }},
        {"a line whose flag is text", [] { BankLedgerEntry::fromMap(bankDocWith(kLeastLine, {{"vatExempt", "yes"}})); }},
        {"a line whose category is a number", [] { BankLedgerEntry::fromMap(bankDocWith(kLeastLine, {{"categoryId", 4}})); }},
        {"a statement without its end", [] { BankStatement::fromMap(bankDocWithout(kLeastStatement, "endDate")); }},
        {"a statement counting in text", [] { BankStatement::fromMap(bankDocWith(kLeastStatement, {{"transactionCount", "3"}})); }},
        {"a statement line without its date", [] { BankTransaction::fromMap(bankDocWithout(kLeastStatementLine, "date")); }},
        {"a statement line whose balance is text",
            [] { BankTransaction::fromMap(bankDocWith(kLeastStatementLine, {{"balance", "1.00"}})); }},
        {"a rule without its pattern", [] { BankCategoryRule::fromMap(bankDocWithout(kLeastRule, "pattern")); }},
        {"a rule without its creation time", [] { BankCategoryRule::fromMap(bankDocWithout(kLeastRule, "createdAt")); }},
        {"a custom category without its name", [] { BankCustomCategory::fromMap(bankDocWithout(kLeastCategory, "name")); }},
        {"a payee without its id", [] { ExpensePayee::fromMap(bankDocWithout(kLeastPayee, "id")); }},
        {"a mapping without its date column", [] { CsvColumnMapping::fromMap(bankDocWithout(kLeastMapping, "dateColumn")); }},
        {"a mapping column that is a number", [] { CsvColumnMapping::fromMap(bankDocWith(kLeastMapping, {{"balanceColumn", 5}})); }},
        {"settings with a fractional start month", [] { BankAccountConfig::fromMap({{"fiscalYearStartMonth", 4.5}}); }},
        {"settings whose opening balance is text", [] { BankAccountConfig::fromMap({{"openingBalance", "100"}}); }},
        {"settings whose start date is no date", [] { BankAccountConfig::fromMap({{"accountFromDate", "soon"}}); }},
        {"settings with an invoice header that is a number",
            [] { BankAccountConfig::fromMap({{"invoiceCsvMapping", QVariantMap{{"supplier", 3}}}}); }},
        {"settings whose saved mapping lacks its date column",
            [] { BankAccountConfig::fromMap({{"savedMapping", QVariantMap{{"descriptionColumn", "Details"}}}}); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            row.read();
            // This is reached when the read does not throw, and marks the row as failed.
            ADD_FAILURE() << "it was read";
        } catch (const Error& e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}

TEST(BankStatements, ANewStatementHasAnIdAndItsImportTime)
{
    // The arguments run closing balance, end date, format, opening balance, start date and count.
    // The two balances share a type and so do the two dates, so swapping them would compile; they
    // are given different values here so that a swap shows in the checks below.
    const BankStatement statement =
        BankStatement::create(934.2, kImported, BankFileFormat::ofx, std::nullopt, kMarch5, 45);
    EXPECT_FALSE(QUuid::fromString(statement.id).isNull());
    // Ids are made fresh on each call and are not derived from the contents, unlike those of
    // ledger lines.
    EXPECT_NE(BankStatement::create(std::nullopt, kImported, BankFileFormat::csv, 0.0, kMarch5, 1).id, statement.id);
    EXPECT_LE(qAbs(statement.importDate.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(statement.closingBalance, 934.2);
    EXPECT_FALSE(statement.openingBalance);
    EXPECT_FALSE(statement.bankName);
    EXPECT_EQ(statement.startDate, kMarch5);
    EXPECT_EQ(statement.endDate, kImported);
    EXPECT_EQ(statement.fileFormat, BankFileFormat::ofx);
    EXPECT_EQ(statement.transactionCount, 45);
}

TEST(BankCustomCategories, ANewCategoryIsTrimmedAndAnEditKeepsItsIdAndAccount)
{
    const BankCustomCategory made = BankCustomCategory::create(CustomCategoryGroup::income, "  Grants ");
    EXPECT_EQ(made.name, "Grants");
    EXPECT_EQ(made.group, CustomCategoryGroup::income);
    EXPECT_FALSE(made.accountCode);
    BankCustomCategory coded = made;
    coded.accountCode = "4100";
    // Trimming belongs to create. copyWith takes the name as it is given, spaces included, so a
    // caller that edits a category must trim the text first.
    const BankCustomCategory edited = coded.copyWith(CustomCategoryGroup::both, " Grants and gifts ");
    EXPECT_EQ(edited, (BankCustomCategory{made.id, " Grants and gifts ", CustomCategoryGroup::both, "4100"}));
}

TEST(BankRules, ANewRuleIsTrimmedAndAnEditKeepsWhatItDoesNotChange)
{
    // The selection is split over two fields, the built-in category and the custom id, and the
    // payee is left empty because create has no argument for it here.
    const BankCategoryRule made = BankCategoryRule::create("  tesco ", {BankCategory::other, "c1"}, "u1");
    EXPECT_EQ(made.pattern, "tesco");
    EXPECT_EQ(made.matchType, RuleMatchType::contains);
    EXPECT_EQ(made.categoryId, BankCategory::other);
    EXPECT_EQ(made.customCategoryId, "c1");
    EXPECT_EQ(made.supplierId, "u1");
    EXPECT_FALSE(made.payeeId);
    EXPECT_TRUE(made.active);
    EXPECT_EQ(made.categorySelection(), (CategorySelection{BankCategory::other, "c1"}));
    EXPECT_EQ(BankCategoryRule::create("x", {}, std::nullopt, RuleMatchType::regex).matchType, RuleMatchType::regex);

    // The payee is set by hand so that the copies below can show that an edit which does not
    // mention it keeps it.
    BankCategoryRule stored = made;
    stored.payeeId = "p1";
    // The edit leaves supplier and match type empty, which means keep them: "u1" and contains
    // survive. The selection works the other way and is replaced whole, so "c1" disappears
    // although nothing asked for its removal. The pattern keeps its outer spaces.
    const BankCategoryRule kept = stored.copyWith({" TESCO ", {BankCategory::shopSupplies, std::nullopt}, std::nullopt});
    EXPECT_EQ(kept.id, made.id);
    EXPECT_EQ(kept.pattern, " TESCO ");
    EXPECT_EQ(kept.matchType, RuleMatchType::contains);
    EXPECT_EQ(kept.categorySelection(), (CategorySelection{BankCategory::shopSupplies, std::nullopt}));
    EXPECT_FALSE(kept.customCategoryId);
    EXPECT_EQ(kept.supplierId, "u1");
    EXPECT_EQ(kept.payeeId, "p1");
    EXPECT_EQ(kept.createdAt, made.createdAt);
    EXPECT_EQ(stored.copyWith({"x", {}, "u2", RuleMatchType::startsWith}).supplierId, "u2");
    EXPECT_EQ(stored.copyWith({"x", {}, "u2", RuleMatchType::startsWith}).matchType, RuleMatchType::startsWith);
    // An empty supplier in an edit already means keep, so removing one needs the separate flag at
    // the end, and it wins over the "u2" given beside it.
    EXPECT_FALSE(stored.copyWith({"x", {}, "u2", std::nullopt, true}).supplierId);
}

TEST(BankRules, EachMatchTypeTestsTheDescriptionAsItsRuleSays)
{
    // All three types ignore case, beyond ASCII too. In "^amzn|amazon" the anchor binds the first
    // alternative alone, so "amazon" may stand anywhere. A pattern that is not a valid expression
    // matches nothing, even its own text, while an empty pattern matches every text, the empty one
    // included.
    const struct {
        const char* pattern;
        RuleMatchType type;
        const char* text;
        bool matches;
    } rows[] = {
        {"tesco", RuleMatchType::contains, "TESCO STORES 2231", true},
        {"tesco", RuleMatchType::startsWith, "TESCO STORES 2231", true},
        {"tesco", RuleMatchType::startsWith, "CARD PAYMENT TESCO", false},
        {"tesco", RuleMatchType::startsWith, " TESCO STORES", false}, // the text is not trimmed
        {"CAFÉ", RuleMatchType::contains, "café nero", true},
        {"^amzn|amazon", RuleMatchType::regex, "Amazon Marketplace", true},
        {"^amzn|amazon", RuleMatchType::regex, "AMZN MKTP UK", true},
        {"^amzn", RuleMatchType::regex, "PAYPAL AMZN", false},
        {"tesco$", RuleMatchType::regex, "TESCO STORES", false},
        {"(unbalanced", RuleMatchType::regex, "(unbalanced", false},
        {"[a-", RuleMatchType::regex, "a", false},
        {"", RuleMatchType::contains, "ANYTHING", true},
        {"", RuleMatchType::startsWith, "ANYTHING", true},
        {"", RuleMatchType::regex, "ANYTHING", true},
        {"", RuleMatchType::regex, "", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.pattern) + " / " + row.text);
        BankCategoryRule rule = BankCategoryRule::create("", {}, std::nullopt, row.type);
        // The pattern is set after create, so it reaches matches exactly as the row gives it,
        // without the trimming.
        rule.pattern = QString::fromUtf8(row.pattern);
        EXPECT_EQ(rule.matches(QString::fromUtf8(row.text)), row.matches);
    }
}

TEST(BankRules, APatternThatBacktracksWithoutEndOrIsTooLongMatchesNothingAtOnce)
{
    BankCategoryRule nested = BankCategoryRule::create("", {BankCategory::rent, std::nullopt}, std::nullopt, RuleMatchType::regex);
    // The nested repeats can split a run of n letters in 2^(n-1) ways, and the "!" at the end of
    // the text makes each of them fail. Without a limit on the work, 2000 letters would not finish
    // in any useful time.
    nested.pattern = "(a+)+$";
    BankCategoryRule tooLong = nested;
    tooLong.pattern = QString(501, u'a');
    BankCategoryRule plain = BankCategoryRule::create("a", {BankCategory::postage, std::nullopt}, std::nullopt);
    // firstMatch returns a position in this list, so the order of the rules decides which one
    // wins: 0 is the nested pattern, 1 the overlong one and 2 the plain one.
    const BankRuleMatcher matcher({nested, tooLong, plain});
    const QString text = QString(2000, u'a') + u'!';
    QElapsedTimer timer;
    timer.start();
    // Fifty rounds must fit into one second together, so giving up on the nested pattern has to be
    // quick each time, not merely possible.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(matcher.firstMatch(text), 2); // the plain rule, after the two that match nothing
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(matcher.matches(0, text));
    // The text is the pattern itself, 501 letters long, and would match if the expression were
    // run. The refusal therefore comes from the length.
    EXPECT_FALSE(matcher.matches(1, QString(501, u'a')));
    EXPECT_TRUE(matcher.matches(0, "aaa")); // the pattern itself is sound
    // With no rules there is no position to return, and the result is empty instead of 0, which
    // would name a first rule.
    EXPECT_EQ(BankRuleMatcher({}).firstMatch("anything"), std::nullopt);
}

TEST(BankAccountSettings, TheNormalisedAccountAndTheCopiesWithMappings)
{
    BankAccountConfig config;
    EXPECT_FALSE(config.sortCodeNormalised());
    EXPECT_FALSE(config.accountNumberNormalised());
    // Dashes, spaces and tabs are dropped wherever they stand, so an account typed in different
    // ways compares equal. Fields that were not set stay empty, as checked above, and do not
    // become an empty text.
    for (const QString& typed : {QString("12-34-56"), QString("12 34 56"), QString(" 12-34 56\t")}) {
        config.sortCode = typed;
        EXPECT_EQ(config.sortCodeNormalised(), "123456") << typed.toStdString();
    }
    config.accountNumber = "1234 5678";
    EXPECT_EQ(config.accountNumberNormalised(), "12345678");

    config.bankName = "Lloyds";
    const CsvColumnMapping mapping{"Date", "Details"};
    // withMapping returns a changed copy, so the result has to be kept; the other settings, such
    // as the bank's name, come along.
    const BankAccountConfig mapped = config.withMapping(mapping);
    EXPECT_EQ(mapped.savedMapping, mapping);
    EXPECT_EQ(mapped.bankName, "Lloyds");
    // The two mappings are independent: setting the one for invoices leaves the saved statement
    // mapping in place.
    const BankAccountConfig invoiced = mapped.withInvoiceMapping({{"supplier", "Payee"}});
    EXPECT_EQ(invoiced.invoiceCsvMapping.value("supplier"), "Payee");
    EXPECT_EQ(invoiced.savedMapping, mapping);

    // An empty invoice mapping writes no key and reads back empty.
    EXPECT_FALSE(invoiced.withInvoiceMapping({}).toMap().contains("invoiceCsvMapping"));
    EXPECT_TRUE(BankAccountConfig::fromMap(invoiced.withInvoiceMapping({}).toMap()).invoiceCsvMapping.isEmpty());
}

} // namespace
