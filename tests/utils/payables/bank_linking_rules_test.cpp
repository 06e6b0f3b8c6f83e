/*
 * Checks how bank lines are tied to invoices, categories and balances, using small ledgers built
 * in memory. Most cases share one day, kLinkDay, and build their lines and invoices through two
 * helpers that set fixed ids, so results can be compared by id. The cases follow a line through
 * the work: pairing by amount, finding a reference in its description, grouping by category rule,
 * and placing it in date order with a running balance. The last case imports the same payments
 * from two kinds of export and checks that they end up under one id.
 */
#include "platform/crash_log.h"
#include "utils/payables/bank_amount_matching.h"
#include "utils/payables/bank_balance_anchor.h"
#include "utils/payables/bank_rule_groups.h"
#include "utils/payables/invoice_reference_patterns.h"
#include "utils/payables/ledger_timeline.h"
#include "utils/payables/ledger_twins.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

const QDateTime kLinkDay(QDate(2025, 3, 10), QTime(0, 0));

// The import time is set to the line's own date, so a line is fully determined by the arguments. A
// negative amount is money going out. The defaults suit the amount cases, which vary only id and
// amount.
BankLedgerEntry linkingLine(const QString& id, double amount, const QDateTime& date = kLinkDay, const QString& description = "PAYMENT")
{
    BankLedgerEntry line{id, date, description, amount, std::nullopt, "s1"};
    line.importedAt = date;
    return line;
}

// The id is set after creation so that the expected links can name the invoice.
Invoice linkingInvoice(const QString& id, double amount, const QDateTime& date)
{
    Invoice invoice = Invoice::create({.invoiceDate = date, .supplierId = "s1", .supplierName = "Acme", .amount = amount});
    invoice.id = id;
    return invoice;
}

TEST(AmountPasses, AnInvoiceIsACandidateWithinTwoPenceAndFortyFiveDaysEitherWay)
{
    // Each row moves either the amount or the date off an exact match, so a failure points at one
    // limit. The days are counted from the bank line: -45 puts the invoice 45 days before it.
    const struct {
        const char* name;
        double invoice;
        int invoiceDaysFromLine;
        double line;
        bool candidate;
    } rows[] = {
        {"two pence over", 100.00, 0, -100.02, true},
        {"three pence over", 100.00, 0, -100.03, false},
        {"two pence under", 100.00, 0, -99.98, true},
        {"a credit of the amount", 100.00, 0, 100.00, true},
        {"45 days before the line", 100.00, -45, -100.00, true},
        {"46 days before the line", 100.00, -46, -100.00, false},
        {"45 days after the line", 100.00, 45, -100.00, true},
        {"46 days after the line", 100.00, 46, -100.00, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The amounts are compared by size and not by sign: 100.00 against -100.02 is 2p apart and
        // passes, -100.03 is 3p apart and fails, and a credit of +100.00 passes as well.
        EXPECT_EQ(isAmountCandidate(row.invoice, kLinkDay.addDays(row.invoiceDaysFromLine), row.line, kLinkDay), row.candidate);
    }
    // Whole 24-hour periods: 45 days and 23 hours is 45 days.
    EXPECT_TRUE(isAmountCandidate(100, kLinkDay.addDays(-45).addSecs(-23 * 3600), -100, kLinkDay));
}

TEST(AmountPasses, EachInvoicePaysOneLineAndALineWithNoneOrTwoIsLeftForASuggestion)
{
    const Invoice hundred = linkingInvoice("i1", 100, kLinkDay);
    const Invoice fifty = linkingInvoice("i2", 50, kLinkDay);
    const Invoice fiftyToo = linkingInvoice("i3", 50, kLinkDay.addDays(3));
    const BankLedgerEntry first = linkingLine("b1", -100);
    const BankLedgerEntry second = linkingLine("b2", -100);
    const BankLedgerEntry half = linkingLine("b3", -50);
    const BankLedgerEntry odd = linkingLine("b4", -77);
    // Passed into each call and added to by it, so one set carried from pass to pass keeps an
    // invoice from being linked twice.
    QSet<QString> taken;
    // The order of the lines decides who gets a contested invoice. b1 finds only i1 and takes it;
    // b2 would fit i1 too but finds it taken; b3 fits both i2 and i3, so neither is chosen; b4 has
    // nothing near 77.
    const AmountMatches matches = matchByAmount({&first, &second, &half, &odd}, {&hundred, &fifty, &fiftyToo}, taken);
    // Two £100 debits and one £100 invoice: the first pays it, the second is suggested.
    EXPECT_EQ(matches.links, (QList<LedgerInvoiceLink>{{"b1", "i1"}}));
    EXPECT_EQ(matches.unmatched, (QStringList{"b2", "b3", "b4"}));
    // Only a linked invoice is taken. i2 and i3 were candidates for b3 but stay free for a later
    // pass.
    EXPECT_EQ(taken, QSet<QString>{"i1"});

    // An invoice taken by an earlier pass of the run is no candidate of a later one.
    const AmountMatches later = matchByAmount({&second}, {&hundred}, taken);
    EXPECT_TRUE(later.links.isEmpty());
    EXPECT_EQ(later.unmatched, QStringList{"b2"});
}

TEST(InvoiceReferences, TheFirstPatternThatMatchesGivesTheWholeTextItMatched)
{
    platform::CrashLog::init();
    // Counts how often the log holds the message for this finder's name and its bad pattern. A log
    // that cannot be read counts as 0.
    const auto named = [] {
        return platform::CrashLog::read().value_or(QString()).count("wc-refs: the invoice reference pattern ( is not a valid");
    };
    // Taken before the finder is built, so that entries already in the log do not count towards
    // the single one expected below.
    const qsizetype before = named();
    // The first pattern does not compile and is passed over, and the other two still work. They
    // are tried in list order: in "BACS INV/778 WC-1" both match, and INV/778 wins because its
    // pattern stands earlier. The result is the whole match, not the captured 778.
    const InvoiceReferenceFinder finder("wc-refs", {"(", "INV/(\\d+)", "WC-\\d+"});
    const struct {
        const char* name;
        QString description;
        std::optional<QString> reference;
    } rows[] = {
        {"between other words", "FASTER PAYMENT WC-53090 THANK YOU", QString("WC-53090")},
        {"in any case", "payment wc-53090", QString("wc-53090")},
        {"a capture group changes nothing", "BACS INV/778 WC-1", QString("INV/778")},
        {"no reference", "CARD PAYMENT TESCO", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(finder.find(row.description), row.reference);
    }
    EXPECT_FALSE(finder.isEmpty());
    // A finder left with no usable pattern reports itself empty. It has another name, so its own
    // bad pattern does not disturb the count for wc-refs.
    EXPECT_TRUE(InvoiceReferenceFinder("wc", {"[unclosed"}).isEmpty());
    // The pattern that does not compile is named once for the pass, however many lines
    // it meets.
    EXPECT_EQ(named() - before, 1);
}

TEST(RuleGroups, EachOpenLineGoesToTheFirstMatchingRuleAndCustomCategoriesGroupByTheirId)
{
    // The order is the point here: "tesco" stands before the narrower "tesco express", so TESCO
    // EXPRESS goes to shop supplies and the second rule gets no line. The last two rules share the
    // custom category c1.
    QList<BankCategoryRule> rules{BankCategoryRule::create("tesco", {BankCategory::shopSupplies, std::nullopt}, std::nullopt),
        BankCategoryRule::create("tesco express", {BankCategory::travelAndSubsistence, std::nullopt}, std::nullopt),
        BankCategoryRule::create("amazon", {BankCategory::other, "c1"}, std::nullopt),
        BankCategoryRule::create("prime", {BankCategory::other, "c1"}, std::nullopt)};
    // The description would match the first rule, so only the category already set can keep this
    // line out of the groups.
    BankLedgerEntry byHand = linkingLine("b4", -5, kLinkDay, "TESCO");
    byHand.categoryId = BankCategory::rent;
    // A custom category alone also counts as categorised, even with no built-in category beside
    // it.
    BankLedgerEntry customOnly = linkingLine("b5", -5, kLinkDay, "TESCO");
    customOnly.customCategoryId = "c9";
    const QList<BankLedgerEntry> lines{linkingLine("b1", -5, kLinkDay, "TESCO EXPRESS"), linkingLine("b2", -5, kLinkDay, "AMAZON"),
        linkingLine("b3", -5, kLinkDay, "PRIME VIDEO"), byHand, customOnly, linkingLine("b6", -5, kLinkDay, "TESCO 22")};
    const QList<RuleGroup> groups = groupByFirstRule(lines, rules);
    // Four rules give two groups: a rule that wins no line leaves no empty group, and "amazon" and
    // "prime" fall together under c1, with b2 and b3 in ledger order.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0], (RuleGroup{{BankCategory::shopSupplies, std::nullopt}, {"b1", "b6"}}));
    EXPECT_EQ(groups[1].lineIds, (QStringList{"b2", "b3"}));
    EXPECT_EQ(groups[1].selection.customCategoryId, "c1");
    EXPECT_TRUE(groupByFirstRule(lines, {}).isEmpty());
    // Asked for one rule, the answer is that rule's own lines: b3 shares the category c1 but
    // matches "prime", so it is absent.
    EXPECT_EQ(linesTheRuleTakes(lines, rules[2]), QStringList{"b2"});
}

TEST(RuleOrder, RulesAreTriedByCreationThenById)
{
    BankCategoryRule early = BankCategoryRule::create("a", {}, std::nullopt);
    BankCategoryRule later = early;
    // An id starting with "0-" is low in text order, so the creation time has to be what puts this
    // rule second.
    later.id = "0-later";
    later.createdAt = early.createdAt.addSecs(1);
    BankCategoryRule sameTime = early;
    // The first id with a letter added always sorts after it, which settles the tie between equal
    // creation times.
    sameTime.id = early.id + "z";
    EXPECT_TRUE(BankCategoryRule::triedBefore(early, later));
    EXPECT_FALSE(BankCategoryRule::triedBefore(later, early));
    EXPECT_TRUE(BankCategoryRule::triedBefore(early, sameTime));
}

TEST(LedgerTimeline, BalancesFromTheSumsAreThoseOfTheAnchorAndTheChecksCountBothEndDays)
{
    // Held out of order, and two lines of one moment, which run by id.
    const QList<BankLedgerEntry> lines{linkingLine("c", -20, kLinkDay.addDays(2)), linkingLine("a", 100, kLinkDay),
        linkingLine("z", -30, kLinkDay.addDays(1)), linkingLine("b", -5.5, kLinkDay.addDays(1)),
        linkingLine("d", 12.25, kLinkDay.addDays(5))};
    // The timeline sorts positions and leaves the list as it is: position(i) is the index in lines
    // of the i-th entry in time order. Whoever reads through it must use the same list in the same
    // order.
    const auto timeline = std::make_shared<const LedgerTimeline>(lines);
    QStringList ordered;
    QList<DatedAmount> dated;
    for (qsizetype i = 0; i < timeline->size(); ++i) {
        ordered << lines[timeline->position(i)].id;
        dated.append({lines[timeline->position(i)].date, lines[timeline->position(i)].amount});
    }
    EXPECT_EQ(ordered, (QStringList{"a", "b", "z", "c", "d"}));
    // Sums are kept in whole pence: 100 - 5.50 - 30 - 20 + 12.25 = 56.75, which is 5675.
    EXPECT_EQ(timeline->totalPence(), 5675);
    // Both end days count: -5.50 and -30 on the first and -20 on the second make -5550 pence.
    EXPECT_EQ(timeline->sumOnDays(kLinkDay.date().addDays(1), kLinkDay.date().addDays(2)), -5550);
    EXPECT_EQ(timeline->sumOnDays(kLinkDay.date().addDays(3), kLinkDay.date().addDays(4)), 0);

    const BalanceAnchor anchor{50, kLinkDay.addDays(2)};
    // Worked out by a separate function from the sorted amounts, and used as the yardstick for the
    // balances taken from the sums.
    const QList<double> expected = runningBalancesFromAnchor(dated, anchor);
    // The second value is the balance before the first line, in pence. Four lines fall on or
    // before the anchor's day and sum to 4450, so the base is 5000 - 4450 = 550. The balances then
    // run 105.50, 100, 70, 50 and 62.25, with the anchor's 50 on its own day.
    BalancedLedger balanced{timeline, 5000 - timeline->sumOfFirst(timeline->countThrough(anchor.endDate.date()))};
    ASSERT_EQ(balanced.size(), expected.size());
    for (qsizetype i = 0; i < balanced.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(balanced.balance(i), expected[i]);
        EXPECT_EQ(balanced.entry(lines, i).runningBalance, expected[i]);
    }
    // A ledger built without a timeline must still answer that it is empty.
    EXPECT_TRUE(BalancedLedger{}.isEmpty());
}

TEST(LedgerTwins, ALineOfAnotherExportTakesTheHeldIdWhenOnlyOneOfThemStatesABalance)
{
    const auto transaction = [](const QString& description, double amount, std::optional<double> balance) {
        BankTransaction line;
        line.id = description;
        line.date = kLinkDay;
        line.description = description;
        line.amount = amount;
        line.balance = balance;
        return line;
    };
    const auto built = [](const QList<BankTransaction>& lines) {
        QList<BankLedgerEntry> entries;
        // The occurrence number tells equal payments of one list apart, so it is worked out over
        // the whole list before the entries are built one by one.
        const QList<int> occurrences = BankLedgerEntry::fingerprintOccurrences(lines);
        for (qsizetype i = 0; i < lines.size(); ++i)
            entries.append(BankLedgerEntry::fromTransaction(lines[i], "s2", {}, occurrences[i]));
        return entries;
    };
    // Held from a CSV export with balances: two equal payments of the day and a third.
    const QList<BankTransaction> csv{transaction("Gas", -40, 500), transaction("Gas", -40, 460), transaction("Rent", -900, -440)};
    const QList<BankLedgerEntry> held = built(csv);
    QSet<QString> heldIds;
    for (const BankLedgerEntry& line : held)
        heldIds.insert(line.id);

    // The OFX file of the same day, without balances, pairs each line with one held.
    const QList<BankTransaction> ofx{transaction(" GAS ", -40, std::nullopt), transaction("gas", -40, std::nullopt),
        transaction("Rent", -900, std::nullopt), transaction("Water", -12, std::nullopt)};
    QList<BankLedgerEntry> fromOfx = built(ofx);
    // Kept before the call, because adoptTwinIds rewrites ids in place.
    const QString waterId = fromOfx[3].id;
    // The entries and their transactions run side by side by index. Descriptions pair trimmed and
    // without case, and each held line is used once, so " GAS " and "gas" take the first and
    // second held Gas. Water has no twin and keeps its id.
    EXPECT_EQ(adoptTwinIds(fromOfx, ofx, held, heldIds), 3);
    EXPECT_EQ(fromOfx[0].id, held[0].id);
    EXPECT_EQ(fromOfx[1].id, held[1].id);
    EXPECT_EQ(fromOfx[2].id, held[2].id);
    EXPECT_EQ(fromOfx[3].id, waterId);

    // The CSV file imported again knows its lines; another balanced export with other
    // balances is other transactions, never paired across two balances.
    QList<BankLedgerEntry> again = built(csv);
    EXPECT_EQ(adoptTwinIds(again, csv, held, heldIds), 0);
    const QList<BankTransaction> otherBalances{transaction("Gas", -40, 100)};
    QList<BankLedgerEntry> other = built(otherBalances);
    EXPECT_EQ(adoptTwinIds(other, otherBalances, held, heldIds), 0);

    // Held from the OFX file first, a balanced export pairs the other way round.
    const QList<BankLedgerEntry> heldOfx = built(ofx);
    QSet<QString> heldOfxIds;
    for (const BankLedgerEntry& line : heldOfx)
        heldOfxIds.insert(line.id);
    QList<BankLedgerEntry> fromCsv = built(csv);
    EXPECT_EQ(adoptTwinIds(fromCsv, csv, heldOfx, heldOfxIds), 3);
    EXPECT_EQ(fromCsv[2].id, heldOfx[2].id);
}

} // namespace
