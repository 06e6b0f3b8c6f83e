/*
 * Opens each of the three bank help sheets on a throwaway widget and reads its labels and buttons
 * back by object name. The expected headings are written out in full, so adding, renaming or
 * moving a section in a sheet means changing the list here too.
 */
#include "screens/finance/bank/help/bank_help.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

using namespace ravelin;

namespace {

// Keeps the order in which findChildren returns the labels, which is what lets the caller compare
// the order of the sections.
QStringList labelTexts(const QDialog* dialog, const char* name)
{
    QStringList out;
    for (const QLabel* label : dialog->findChildren<QLabel*>(name))
        out << label->text();
    return out;
}

// Each sheet opens titled, with its sections in their order, and closes with "Close".
TEST(BankHelp, EachSheetShowsItsSectionsInOrder)
{
    const struct {
        const char* title;
        std::function<void(QWidget*)> show;
        QStringList headings;
    } sheets[] = {
        {"Bank Statements", payables::showFinanceBankHelp,
            {"Overview", "Bank account details", "Supported formats", "Column mapping", "Account validation",
                "Starting balance", "Spent this financial year", "Matching transactions", "Bank Ledger", "Categories",
                "Custom categories", "Auto-assign rules", "Detect recurring costs", "Checking your balance"}},
        {"Supplier Reconciliation", payables::showFinanceReconciliationHelp,
            {"What this screen reconciles", "Overview", "Payments tab", "By Supplier tab", "Mark paid",
                "Rematch supplier invoices", "Configuring patterns"}},
        {"VAT Analysis", payables::showFinanceBankVatHelp,
            {"Overview", "Anomalies tab", "All VAT tab", "Missing VAT tab", "Summary bar"}},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.title);
        // A fresh parent for each sheet means findChild can only meet this sheet's dialog, and the
        // dialog is destroyed with it at the end of the pass.
        QWidget context;
        sheet.show(&context);
        const QDialog* dialog = context.findChild<QDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(labelTexts(dialog, "helpTitle"), QStringList{sheet.title});
        EXPECT_EQ(labelTexts(dialog, "helpHeading"), sheet.headings);
        for (const QString& body : labelTexts(dialog, "helpBody"))
            EXPECT_FALSE(body.trimmed().isEmpty());
        // Exactly one button is required before the first is read, so an empty list stops the test
        // instead of being indexed.
        const auto buttons = dialog->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text(), "Close");
    }
}

} // namespace
