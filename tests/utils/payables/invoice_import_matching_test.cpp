/*
 * Checks how rows of an imported invoice list are paired with payments in the bank ledger. The
 * index is built from the ledger and the ids of invoices that still exist, and then offers each
 * row the free lines close to it in amount and date. Lines chosen by other rows are passed in
 * separately as claims, which must be worked out again whenever the rows change. The automatic
 * pass uses the same candidates but takes one only when it stands alone.
 */
#include "utils/payables/invoice_import_matching.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

QDateTime onDay(int month, int day) { return QDateTime(QDate(2025, month, day), QTime(0, 0)); }

// A matched id marks the line as already paying an invoice, whether or not that invoice still
// exists.
BankLedgerEntry bankLine(const QString& id, double amount, const QDateTime& date, std::optional<QString> matched = std::nullopt)
{
    BankLedgerEntry line;
    line.id = id;
    line.amount = amount;
    line.date = date;
    line.description = "BACS " + id;
    line.matchedInvoiceId = std::move(matched);
    return line;
}

// Rows start out paid and dated 1 March. The payment date and due date are what the cases vary, as
// they decide where the date window lies.
ImportRow importRow(const QString& id, qint64 pence, std::optional<QDateTime> paidOn, std::optional<QDateTime> due = std::nullopt)
{
    ImportRow row;
    row.invoiceId = id;
    row.paymentId = "p-" + id;
    row.csvSupplierName = "Acme";
    row.invoiceDate = onDay(3, 1);
    row.dueDate = due;
    row.amountPence = pence;
    row.paid = true;
    row.paymentDate = paidOn;
    return row;
}

QStringList importLineIds(const QList<BankLedgerEntry>& lines)
{
    QStringList ids;
    for (const BankLedgerEntry& line : lines)
        ids.append(line.id);
    return ids;
}

TEST(InvoiceImportMatching, CandidatesWithinAPennyAndTheDateWindow)
{
    const QList<BankLedgerEntry> ledger = {
        bankLine("near", -120.01, onDay(3, 13)),
        bankLine("off", -120.05, onDay(3, 13)),
        bankLine("late", -120.00, onDay(3, 14)),
        bankLine("in", 120.00, onDay(3, 10)),
        bankLine("early", -119.99, onDay(3, 7)),
    };
    const ImportBankIndex index(ledger, {});
    // With a payment date the window is three days either way: 13 and 7 March are in, 14 March is
    // out. 120.01 and 119.99 are each a penny off and pass, 120.05 does not, and money coming in
    // is never a payment.
    EXPECT_EQ(importLineIds(index.candidatesFor(importRow("r", 12000, onDay(3, 10)), {})), (QStringList{"near", "early"}));

    // Without a payment date: 60 days around the due date, else the invoice date.
    const QList<BankLedgerEntry> wide = {
        bankLine("before", -50, onDay(3, 1)),
        bankLine("tooEarly", -50, QDateTime(QDate(2025, 2, 27), QTime(23, 0))),
        bankLine("after", -50, onDay(6, 29)),
        bankLine("tooLate", -50, onDay(6, 30)),
    };
    const ImportBankIndex wideIndex(wide, {});
    // 60 days around 30 April run from 1 March to 29 June, both included.
    EXPECT_EQ(importLineIds(wideIndex.candidatesFor(importRow("r", 5000, std::nullopt, onDay(4, 30)), {})),
        (QStringList{"before", "after"}));
    // With no due date either, the window lies around 1 March, so the late February line comes in
    // and the June ones drop out.
    EXPECT_EQ(importLineIds(wideIndex.candidatesFor(importRow("r", 5000, std::nullopt), {})), (QStringList{"before", "tooEarly"}));
}

TEST(InvoiceImportMatching, LinesOfExistingInvoicesAndOtherRowsAreNotOffered)
{
    const QList<BankLedgerEntry> ledger = {
        bankLine("taken", -10, onDay(3, 10), QStringLiteral("inv-live")),
        bankLine("freed", -10, onDay(3, 10), QStringLiteral("inv-deleted")),
        bankLine("shared", -10, onDay(3, 11)),
    };
    // A match to an invoice that is not among the existing ids no longer holds its line, so
    // "freed" is offered again.
    const ImportBankIndex index(ledger, {"inv-live"});
    EXPECT_EQ(importLineIds(index.available()), (QStringList{"freed", "shared"}));

    QList<ImportRow> rows = {importRow("r1", 1000, onDay(3, 11)), importRow("r2", 1000, onDay(3, 11))};
    rows[0].bankMatch = ledger[2];
    // Claims are kept by line, with enough to tell whose they are: the row that chose "shared"
    // still sees it, while the other row does not.
    const QHash<QString, QString> claimed = claimedLines(rows);
    EXPECT_EQ(importLineIds(index.candidatesFor(rows[0], claimed)), (QStringList{"freed", "shared"}));
    EXPECT_EQ(importLineIds(index.candidatesFor(rows[1], claimed)), (QStringList{"freed"}));

    // A row marked outstanding keeps its line claimed.
    rows[0].paid = false;
    // The claims are built afresh from the changed rows, and the chosen line alone decides, not
    // whether the row is paid.
    EXPECT_EQ(importLineIds(index.candidatesFor(rows[1], claimedLines(rows))), (QStringList{"freed"}));
}

TEST(InvoiceImportMatching, AutomaticMatchTakesOnlyASingleCandidateInFileOrder)
{
    const QList<BankLedgerEntry> ledger = {
        bankLine("one", -10, onDay(3, 10)),
        bankLine("twinA", -20, onDay(3, 10)),
        bankLine("twinB", -20, onDay(3, 11)),
    };
    QList<ImportRow> rows = {importRow("r1", 1000, onDay(3, 10)), importRow("r2", 1000, onDay(3, 10)),
        importRow("r3", 2000, onDay(3, 10)), importRow("r4", 1000, onDay(3, 10))};
    rows[3].paid = false;
    // Fills in the rows in place, from first to last. r1 and r2 both fit only "one", so swapping
    // them would swap which is matched. r3 fits two lines and gets neither.
    matchImportRows(rows, ImportBankIndex(ledger, {}));
    ASSERT_TRUE(rows[0].bankMatch);
    EXPECT_EQ(rows[0].bankMatch->id, QStringLiteral("one"));
    EXPECT_FALSE(rows[1].bankMatch); // its one line went to the first row
    EXPECT_FALSE(rows[2].bankMatch); // two candidates
    EXPECT_FALSE(rows[3].bankMatch); // not paid

    rows[1].include = false;
    // r2 is left out of every figure once it is not included. Of r1, r3 and r4, two are paid, one
    // is matched and one is outstanding.
    EXPECT_EQ(importCounts(rows), (ImportCounts{.included = 3, .paid = 2, .matched = 1, .outstanding = 1}));
}

} // namespace
