/*
 * Tests the two views that compare imported statements with the ledger: a dialog with a verdict
 * for each statement, and a sheet that sets the latest stated balance against the ledger.
 * Statements and lines are stored and loaded first, since both views work from what device a has
 * read. The dialog can also remove superseded statements after a confirmation, and the tests
 * follow that through cancelling, success and a failure halfway. Expected figures come from adding
 * ledger lines to a statement's opening balance and comparing the sum with its closing one.
 */
#include "screens/finance/bank/bank_reconciliation_sheet.h"
#include "screens/finance/bank/bank_look.h"
#include "screens/finance/bank/statement_check_dialog.h"
#include "screens/finance/bank/bank_sheets_fixture.h"
#include "platform/error.h"
#include "widgets/busy_button.h"

#include <QMessageBox>
#include <QPushButton>

using namespace ravelin;
using namespace ravelin::payables;
using test::await;
using test::processUntil;

namespace {

class StatementChecksTest : public test::BankSheetsFixture {
protected:
    void closeSheets() override
    {
        delete dialog;
        delete sheet;
    }
    StatementCheckDialog* openChecks()
    {
        // The checks are read at this moment and handed to the dialog, so a test has to load its
        // statements before calling this.
        dialog = new StatementCheckDialog(a.container().read(statementChecksProvider), a.container(), &window);
        dialog->show();
        return dialog;
    }
    BankReconciliationSheet* openReconciliation()
    {
        sheet = new BankReconciliationSheet(a.container(), &window);
        sheet->show();
        return sheet;
    }
    // Gives null when no confirmation is open, which lets the tests wait both for the box to
    // appear and for it to go.
    QMessageBox* confirmation() { return window.findChild<QMessageBox*>(QStringLiteral("confirmAction")); }
    // Looks the button up by its text and gives null if no button carries it.
    static QPushButton* buttonOf(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text)
                return qobject_cast<QPushButton*>(button);
        }
        return nullptr;
    }

    QPointer<StatementCheckDialog> dialog;
    QPointer<BankReconciliationSheet> sheet;
};

TEST_F(StatementChecksTest, EachStatementShowsItsOwnCheckAndTheSupersededAreRemovedLeavingEveryLedgerLine)
{
    putLine("jan-in", "SALES", 50, day(1, 3));
    putLine("feb-in", "SALES", 30, day(2, 10));
    // January as an older import read it, out by £10 and made redundant by the import that
    // adds up; a part of January made redundant by it too, though it adds up itself; and
    // February out by £10 with nothing to cover it.
    putStatement("old-jan", day(1, 1), day(1, 31), 100, 140, day(2, 1));
    // January opens at 100 and the ledger adds 50, so 150 agrees while the older import's 140 is
    // £10 short. No line falls between 5 and 25 January, so mid-jan's 0 to 0 adds up. February
    // reaches 150 + 30 = 180 against a stated 170.
    putStatement("jan", day(1, 1), day(1, 31), 100, 150, day(3, 1));
    putStatement("mid-jan", day(1, 5), day(1, 25), 0, 0, day(1, 26));
    putStatement("feb", day(2, 1), day(2, 28), 150, 170, day(3, 1));
    // A statement keeps its own copies of transactions beneath it, apart from the ledger. This one
    // should go with old-jan while the ledger line stays.
    BankTransaction kept;
    kept.id = "t1";
    kept.date = day(1, 3);
    kept.description = "SALES";
    kept.amount = 50;
    put("bank_statements/old-jan/transactions/t1", kept.toMap());
    load(a);

    openChecks();
    const QList<StatementCheckDialog::Row> rows = dialog->rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].period, "1 Feb 25 \u2013 28 Feb 25");
    EXPECT_EQ(rows[0].status, "out by \u00a310.00");
    EXPECT_EQ(rows[0].icon, "cancel");
    // Two rows cover the same January period, so their statuses are checked together without
    // relying on which comes first.
    const QStringList january{rows[1].status, rows[2].status};
    EXPECT_TRUE(january.contains("reconciles") && january.contains("superseded")) << january.join(", ").toStdString();
    EXPECT_EQ(rows[3].period, "5 Jan 25 \u2013 25 Jan 25");
    EXPECT_EQ(rows[3].status, "superseded") << "superseded whether it adds up or not";
    EXPECT_EQ(rows[3].icon, "layers_clear");
    ASSERT_TRUE(dialog->removeButton()->isVisible());
    EXPECT_EQ(dialog->removeButton()->text(), "Remove 2 superseded");

    // Cancelled: nothing goes.
    dialog->removeButton()->click();
    ASSERT_TRUE(processUntil([&] { return confirmation() != nullptr; }));
    EXPECT_EQ(confirmation()->windowTitle(), "Remove 2 superseded statements?");
    EXPECT_EQ(confirmation()->text(), StatementCheckDialog::removalText());
    buttonOf(confirmation(), "Cancel")->click();
    // The first box must be gone before Remove is pressed again, or the next lookup could find the
    // old one.
    ASSERT_TRUE(processUntil([&] { return confirmation() == nullptr; }));
    EXPECT_EQ(count("bank_statements"), 4);

    dialog->removeButton()->click();
    ASSERT_TRUE(processUntil([&] { return confirmation() != nullptr; }));
    buttonOf(confirmation(), "Remove")->click();
    // Success closes the dialog and may delete it, so a null pointer counts as closed as well.
    ASSERT_TRUE(processUntil([&] { return !dialog || !dialog->isVisible(); }));
    EXPECT_EQ(count("bank_statements"), 2);
    EXPECT_TRUE(doc("bank_statements/old-jan").isEmpty());
    EXPECT_TRUE(doc("bank_statements/mid-jan").isEmpty());
    // Counted separately, because an empty parent document says nothing about the documents stored
    // beneath it.
    EXPECT_EQ(count("bank_statements/old-jan/transactions"), 0);
    EXPECT_EQ(count("bank_ledger"), 2) << "every transaction stays in the ledger";
    EXPECT_EQ(a.container().read(bankLedgerProvider).size(), 2);
}

TEST_F(StatementChecksTest, AFailedDeleteEndsTheRemovalKeepsTheDialogOpenAndReachesTheCrashLog)
{
    putLine("jan-in", "SALES", 50, day(1, 3));
    putStatement("jan", day(1, 1), day(1, 31), 100, 150, day(3, 1));
    putStatement("mid-jan", day(1, 5), day(1, 25), 0, 0, day(1, 26));
    putStatement("old-jan", day(1, 1), day(1, 31), 100, 140, day(2, 1));
    load(a);
    openChecks();
    ASSERT_EQ(dialog->removeButton()->text(), "Remove 2 superseded");
    // The map's order: "mid-jan" goes, then "old-jan" is refused.
    heldA->holdAt("bank_statements/old-jan", []() -> QCoro::Task<> {
        // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
        // error is then carried by the task, as a failed write's would be, instead of being thrown
        // when the lambda is called.
        throw Error(QStringLiteral("The disk refused the write."));
        co_return;
    });
    dialog->removeButton()->click();
    ASSERT_TRUE(processUntil([&] { return confirmation() != nullptr; }));
    buttonOf(confirmation(), "Remove")->click();
    // The error reaching the log is the sign that the removal has stopped, so the documents are
    // examined after this.
    ASSERT_TRUE(processUntil([&] { return platform::CrashLog::readOrNull().value_or(QString()).contains("The disk refused the write."); }));
    // Deletions run one by one and are not undone: the statement removed before the failure stays
    // removed.
    EXPECT_TRUE(doc("bank_statements/mid-jan").isEmpty());
    EXPECT_FALSE(doc("bank_statements/old-jan").isEmpty());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    // The busy state is lifted after the error, so the button does not stay locked.
    EXPECT_FALSE(dialog->removeButton()->isBusy());
}

TEST_F(StatementChecksTest, TheConfirmationCountsTheStatementsAndTheButtonGoesWithNoneSuperseded)
{
    // These counts cover the singular, the plural and a number of two digits. The title depends on
    // the count alone, so no statements are needed.
    const struct {
        qsizetype count;
        const char* title;
    } rows[] = {{1, "Remove 1 superseded statement?"}, {2, "Remove 2 superseded statements?"}, {12, "Remove 12 superseded statements?"}};
    for (const auto& row : rows)
        EXPECT_EQ(StatementCheckDialog::removalTitle(row.count), row.title);

    // No ledger lines are stored, so a statement that opens and closes at 100 adds up.
    putStatement("jan", day(1, 1), day(1, 31), 100, 100);
    load(a);
    openChecks();
    ASSERT_EQ(dialog->rows().size(), 1);
    EXPECT_EQ(dialog->rows()[0].status, "reconciles");
    EXPECT_FALSE(dialog->removeButton()->isVisible());
}

TEST_F(StatementChecksTest, TheSheetHoldsTheLastStatedBalanceAgainstTheLedgerOnThatDay)
{
    // Opened before anything is stored, to see the texts that stand in for missing figures.
    openReconciliation();
    EXPECT_EQ(sheet->figure("Balance per last statement"), "No statements imported");
    // The leading spaces belong to the label that figure() looks up, so they have to match.
    EXPECT_EQ(sheet->figure("  Statement date"), "");
    EXPECT_EQ(sheet->figure("Balance per ledger"), "No ledger entries");
    EXPECT_EQ(sheet->figure("Variance"), "\u2014");
    EXPECT_EQ(sheet->varianceColour(), sheet->palette().color(QPalette::PlaceholderText));
    EXPECT_FALSE(sheet->showsReconciled());
    EXPECT_FALSE(sheet->showsNote());
    EXPECT_TRUE(sheet->statementRows().isEmpty());
    // Deleting clears the QPointer, so the second opening starts afresh and closeSheets() does not
    // delete this one again.
    delete sheet;

    BankAccountConfig config;
    config.bankName = "<b>Lloyds</b>";
    await(a.container().notifier(bankAccountConfigProvider).save(config));
    // Starting from April's opening 100, the ledger reaches 1,200 after April, 1,450 after May and
    // 1,430 after June's rent.
    putLine("apr", "SALES", 1100, day(4, 10));
    putLine("may", "SALES", 250, day(5, 10));
    putLine("jun", "RENT", -20, day(6, 1));
    // April adds up from 100 to 1,200; May states 1,460 where the ledger reaches 1,450; the
    // newest import, June's, states no closing balance.
    putStatement("april", day(4, 1), day(4, 30), 100, 1200);
    putStatement("may", day(5, 1), day(5, 31), 1200, 1460);
    putStatement("june", day(6, 1), day(6, 30), 1460, std::nullopt, day(6, 2));
    load(a);
    openReconciliation();
    EXPECT_EQ(sheet->bankName(), "<b>Lloyds</b>");
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("bankName"))->textFormat(), Qt::PlainText);
    EXPECT_EQ(sheet->figure("Balance per last statement"), "\u00a31,460.00");
    // June is the newest import but states no closing balance, so the sheet goes back to May's.
    EXPECT_EQ(sheet->figure("  Statement date"), "31 May 2025");
    EXPECT_EQ(sheet->figure("Balance per ledger"), "\u00a31,450.00") << "June's line is after the statement";
    EXPECT_EQ(sheet->figure("  Current balance"), "\u00a31,430.00");
    // The variance is ledger less statement, 1,450 - 1,460 = -10, so a minus means that the ledger
    // is short.
    EXPECT_EQ(sheet->figure("Variance"), "-\u00a310.00");
    EXPECT_FALSE(sheet->showsReconciled());
    EXPECT_TRUE(sheet->showsNote());
    // Rows run from the newest period to the oldest, and June is left out for want of a closing
    // balance.
    EXPECT_EQ(sheet->statementRows(), (QStringList{"1 May 2025 \u2013 31 May 2025 | Open: \u00a31,200.00 | \u00a31,460.00",
                                          "1 Apr 2025 \u2013 30 Apr 2025 | Open: \u00a3100.00 | \u00a31,200.00"}));

    // May read again in full: the figures follow the statements.
    putLine("may-late", "SALES", 10, day(5, 31));
    load(a);
    // The sheet is not opened again here; the one already showing has to pick up the reloaded
    // ledger.
    ASSERT_TRUE(processUntil([&] { return sheet->figure("Variance") == "\u00a30.00"; }));
    EXPECT_EQ(sheet->varianceColour(), kReconciledGreen);
    EXPECT_TRUE(sheet->showsReconciled());
    EXPECT_FALSE(sheet->showsNote());
}

} // namespace
