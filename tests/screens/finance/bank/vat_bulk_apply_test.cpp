/*
 * Checks the sheet that proposes VAT for a batch of bank lines and writes the accepted amounts.
 * Each test puts lines in the ledger, opens the sheet on them, changes ticks or amounts where it
 * needs to, presses apply, and then looks at the message shown and at what was or was not written.
 * Applying ends some time after the click, so a test has to wait for the message, the document or
 * the button before it reads a result.
 */
#include "screens/finance/bank/vat_bulk_apply_sheet.h"

#include "bank_screen_fixture.h"
#include "providers/payables/vat_category_rates_provider.h"
#include "support/refusing_store.h"
#include "widgets/busy_button.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

using namespace ravelin;
using namespace ravelin::payables;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

class VatBulkApply : public test::BankScreenFixture {
protected:
    // The amounts are chosen for their estimates: a sixth of 120, 12 and 10 gives 20.00, 2.00 and,
    // rounded, 1.67. One line is money in and two are money out, so both signs are covered.
    QList<BankLedgerEntry> threeLines()
    {
        const QList<BankLedgerEntry> lines{lineOf("payout", 120, BankCategory::shopifyPayout),
            lineOf("gas", -12, BankCategory::utilities), lineOf("power", -10, BankCategory::utilities)};
        putLines(lines);
        return lines;
    }
    // The window is the sheet's parent and so its owner; tests hold only a raw pointer.
    VatBulkApplySheet* openSheet(QList<BankLedgerEntry> lines)
    {
        auto* sheet = new VatBulkApplySheet(container(), std::move(lines), &window);
        sheet->show();
        return sheet;
    }
    // Waits for a visible label with the wanted beginning. If none appears in time the text stays
    // empty, and the caller's comparison fails.
    QString shownMessage()
    {
        QString text;
        processUntil([&] {
            for (const QLabel* label : window.findChildren<QLabel*>()) {
                if (label->isVisible() && label->text().startsWith("VAT applied to "))
                    text = label->text();
            }
            return !text.isEmpty();
        });
        return text;
    }
};

TEST_F(VatBulkApply, EachLineIsEstimatedFromItsAmountWithoutItsSignAndTheTicksCountTheLinesApplied)
{
    VatBulkApplySheet* sheet = openSheet(threeLines());
    EXPECT_EQ(sheet->windowTitle(), "Review VAT Estimates");
    EXPECT_EQ(sheet->vatField(0)->text(), "20.00");
    EXPECT_EQ(sheet->vatField(1)->text(), "2.00");
    EXPECT_EQ(sheet->vatField(2)->text(), "1.67");
    EXPECT_EQ(sheet->applyButton()->text(), "Apply 3");
    EXPECT_EQ(sheet->selectAll()->text(), "Select all (3)");
    EXPECT_EQ(sheet->selectAll()->checkState(), Qt::Checked);

    sheet->includedBox(2)->click();
    EXPECT_EQ(sheet->applyButton()->text(), "Apply 2");
    EXPECT_EQ(sheet->selectAll()->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(sheet->vatField(2)->isReadOnly());
    // Part ticked: the box leaves every line out; empty: it takes every line in.
    sheet->selectAll()->click();
    EXPECT_EQ(sheet->selectAll()->checkState(), Qt::Unchecked);
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
    sheet->selectAll()->click();
    EXPECT_EQ(sheet->selectAll()->checkState(), Qt::Checked);
    sheet->selectAll()->click();
    EXPECT_EQ(sheet->selectAll()->checkState(), Qt::Checked);

    sheet->includedBox(2)->click();
    sheet->vatField(1)->setText("1.95");
    sheet->applyButton()->click();
    EXPECT_EQ(shownMessage(), "VAT applied to 2 transactions");
    // Only gas is waited for, so the check on payout counts on both lines reaching the cloud
    // together.
    EXPECT_TRUE(processUntil([&] { return cloudDocument("bank_ledger", "gas").contains("vatAmount"); }, 10000));
    EXPECT_DOUBLE_EQ(cloudDocument("bank_ledger", "gas").value("vatAmount").toDouble(), 1.95);
    EXPECT_DOUBLE_EQ(cloudDocument("bank_ledger", "payout").value("vatAmount").toDouble(), 20.0);
    EXPECT_FALSE(cloudDocument("bank_ledger", "power").contains("vatAmount"));
    EXPECT_EQ(heldLine("gas")->vatAmount, 1.95);
}

TEST_F(VatBulkApply, AmountsThatAreNotAboveZeroAreLeftOutAndWithNoneLeftNothingIsWritten)
{
    VatBulkApplySheet* sheet = openSheet(threeLines());
    sheet->vatField(0)->setText("");
    sheet->vatField(1)->setText("0");
    // A figure with a comma is not read as 1.67; the line is passed over like the zero above, and
    // the sheet still closes.
    sheet->vatField(2)->setText("1,67");
    // Counted after the lines are put, so that the comparison sees only commits made by applying.
    const int commitsBefore = int(cloud->received(fakes::FakeFirestore::Call::Commit).size());
    QPointer<VatBulkApplySheet> open(sheet);
    sheet->applyButton()->click();
    EXPECT_EQ(shownMessage(), "VAT applied to 0 transactions");
    EXPECT_FALSE(open->isVisible());
    EXPECT_EQ(int(cloud->received(fakes::FakeFirestore::Call::Commit).size()), commitsBefore);
}

TEST_F(VatBulkApply, ALineAtACategoryRatedZeroIsMarkedExemptSoItLeavesThePendingLines)
{
    await(store->set(path("config", "vat_category_rates"), {{"rates", QVariantMap{{"postage", 0.0}}}}));
    ASSERT_TRUE(processUntil([&] { return container().read(vatCategoryRatesProvider).value(BankCategory::postage) == 0.0; }));
    const BankLedgerEntry stamps = lineOf("stamps", -5, BankCategory::postage);
    putLines({stamps});
    VatBulkApplySheet* sheet = openSheet({stamps});
    // This 0.00 comes from the rate and still counts as applied: the line gets vatExempt and no
    // vatAmount. In the test above, a 0 typed for a utilities line is left out.
    EXPECT_EQ(sheet->vatField(0)->text(), "0.00");
    sheet->applyButton()->click();
    EXPECT_EQ(shownMessage(), "VAT applied to 1 transaction");
    EXPECT_TRUE(processUntil([&] { return cloudDocument("bank_ledger", "stamps").value("vatExempt") == true; }, 10000));
    EXPECT_FALSE(cloudDocument("bank_ledger", "stamps").contains("vatAmount"));
    EXPECT_TRUE(heldLine("stamps")->vatExempt);
}

TEST_F(VatBulkApply, ARefusedWriteKeepsTheSheetAsItWasAndApplyingAgainWritesTheSameAmounts)
{
    VatBulkApplySheet* sheet = openSheet(threeLines());
    sheet->vatField(1)->setText("1.95");
    // Refuses once: the second apply below succeeds without the rule being cleared.
    refusing->refuse("bank_ledger");
    sheet->applyButton()->click();
    // The checks below describe the sheet after the attempt, so they must not run while the button
    // is busy.
    ASSERT_TRUE(processUntil([&] { return !sheet->applyButton()->isBusy(); }, 10000));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->vatField(1)->text(), "1.95");
    EXPECT_EQ(sheet->applyButton()->text(), "Apply 3");
    EXPECT_FALSE(cloudDocument("bank_ledger", "gas").contains("vatAmount"));
    EXPECT_FALSE(heldLine("gas")->vatAmount);

    sheet->applyButton()->click();
    EXPECT_EQ(shownMessage(), "VAT applied to 3 transactions");
    EXPECT_TRUE(processUntil([&] { return cloudDocument("bank_ledger", "power").contains("vatAmount"); }, 10000));
    // Gas has the typed 1.95 and not its estimate of 2.00, so the refused attempt did not reset
    // the fields.
    const QMap<QString, double> expected{{"payout", 20.0}, {"gas", 1.95}, {"power", 1.67}};
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_DOUBLE_EQ(cloudDocument("bank_ledger", it.key()).value("vatAmount").toDouble(), it.value());
        EXPECT_EQ(heldLine(it.key())->vatAmount, it.value());
    }
}

} // namespace
