/*
 * Checks the ledger lines offered for matching to an invoice, the search over line descriptions,
 * and the reading of a typed amount into pence. Bank and card candidates run over the same eight
 * lines, so that their results differ only by the treatment of sign.
 */
#include "utils/payables/ledger_candidates.h"
#include "utils/payables/typed_amount.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The day falls in March 2025 at midnight, so lines given the same day tie exactly on date.
BankLedgerEntry bankLineOf(const QString& id, int day, double amount, std::optional<QString> matched = std::nullopt)
{
    BankLedgerEntry line;
    line.id = id;
    line.date = QDateTime(QDate(2025, 3, day), QTime(0, 0));
    line.description = "Line " + id;
    line.amount = amount;
    line.matchedInvoiceId = matched;
    return line;
}

template <typename Line>
QStringList idsOf(const QList<Line>& lines)
{
    QStringList ids;
    for (const Line& line : lines)
        ids << line.id;
    return ids;
}

} // namespace

TEST(LedgerCandidates, MatchingLinesComeFirstAndOnlyFreeLinesAreOffered)
{
    // Oldest first, as the ledger is held.
    const QList<BankLedgerEntry> ledger{bankLineOf("exact", 1, -100.004), bankLineOf("in", 2, 100.00),
        bankLineOf("mine", 3, -20, "i1"), bankLineOf("orphan", 4, -30, "deleted"), bankLineOf("taken", 5, -100, "i2"),
        bankLineOf("newer", 6, -99.00), bankLineOf("sameday1", 7, -5), bankLineOf("sameday2", 7, -6)};
    // "taken" is held by another listed invoice and drops out. "orphan" points at an id not in
    // this set and so counts as free, and "mine" stays because it belongs to the invoice being
    // matched.
    const QSet<QString> listed{"i1", "i2"};
    // "exact" leads although it is the oldest, since -100.004 rounds to 100.00. "in" is money in
    // and is left out. The others run newest first, but the two lines of day 7 keep their ledger
    // order, so simply reversing the list would not do.
    EXPECT_EQ(idsOf(bankCandidates(ledger, listed, "i1", 100.00)),
        (QStringList{"exact", "sameday1", "sameday2", "newer", "orphan", "mine"}));

    // Card lines are not tested for sign.
    QList<CreditCardLedgerEntry> cards;
    for (const BankLedgerEntry& line : ledger) {
        CreditCardLedgerEntry card;
        card.id = line.id;
        card.date = line.date;
        card.amount = line.amount;
        card.matchedInvoiceId = line.matchedInvoiceId;
        cards.append(card);
    }
    // Now "in" matches too and precedes "exact", being a day newer.
    EXPECT_EQ(idsOf(cardCandidates(cards, listed, "i1", 100.00)),
        (QStringList{"in", "exact", "sameday1", "sameday2", "newer", "orphan", "mine"}));

    // Out of date order, the lines are sorted.
    EXPECT_EQ(idsOf(bankCandidates({bankLineOf("a", 3, -1), bankLineOf("b", 9, -1), bankLineOf("c", 1, -1)}, {}, "x", 5)),
        (QStringList{"b", "a", "c"}));
    // The sign is ignored and the amount rounded to pence, so a single penny's difference is
    // already no match.
    EXPECT_TRUE(matchesTarget(-100.004, 100) && !matchesTarget(-99.99, 100));
}

TEST(LedgerCandidates, TheSearchKeepsDescriptionsHoldingTheTextIgnoringCase)
{
    const DescriptionSearch search({"BT Broadband", "Acme Wines", "acme spirits"});
    // The results are positions in the list given to the constructor, not the texts themselves.
    EXPECT_EQ(search.matching("ACME"), (QList<qsizetype>{1, 2}));
    EXPECT_EQ(search.matching(""), (QList<qsizetype>{0, 1, 2}));
    EXPECT_TRUE(search.matching("gin").isEmpty());
}

TEST(TypedAmount, DigitsAndOnePointWithAtMostTwoDecimalsReadAsPence)
{
    // Spaces around the number are dropped, but a third decimal is refused and not rounded. A
    // sign, comma, exponent or currency mark gives no value, which differs from a typed "0".
    const QList<std::pair<QString, std::optional<qint64>>> cases{{"12.5", 1250}, {" 12.50 ", 1250}, {"100", 10000},
        {".5", 50}, {"0", 0}, {"12,50", std::nullopt}, {"-5", std::nullopt}, {"1e2", std::nullopt},
        {"12.505", std::nullopt}, {"", std::nullopt}, {"£5", std::nullopt}, {"1.2.3", std::nullopt}};
    for (const auto& [text, pence] : cases)
        EXPECT_EQ(typedPence(text), pence) << text.toStdString();
}
