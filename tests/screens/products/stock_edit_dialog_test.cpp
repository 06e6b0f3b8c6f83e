/*
 * Checks the stock edit dialog by itself, with no screen or store: which figures can be saved and
 * which level it reports when it closes.
 */
#include "screens/products/stock_edit_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::lookup;

namespace {

TEST(StockEditDialog, StartsFromTheCurrentLevelAndSavesOnlyAFigureTheStoreHolds)
{
    StockEditDialog dialog("Kestrel Gin @ Shop", -3);
    EXPECT_EQ(dialog.windowTitle(), "Edit Stock");
    EXPECT_EQ(dialog.findChild<QLabel*>("stockEditCurrent")->text(), "Current: -3");
    EXPECT_EQ(dialog.field()->text(), "-3");
    EXPECT_TRUE(dialog.saveButton()->isEnabled());

    struct Row {
        const char* text;
        bool saves;
    };
    for (const Row& row : {Row{"", false}, {"-", false}, {"1000000", false}, {"-999999", true}, {"007", true}}) {
        // The accepted range reaches at least -999999 but not 1000000. Leading zeros are allowed,
        // and 007 is read as 7 further down.
        dialog.field()->setText(row.text);
        EXPECT_EQ(dialog.saveButton()->isEnabled(), row.saves) << row.text;
    }
    dialog.field()->clear();
    // Sent as key presses because setText would not go through the field's filtering of typed
    // input.
    QTest::keyClicks(dialog.field(), "1a2.5");
    EXPECT_EQ(dialog.field()->text(), "125") << "only an optional minus and digits are taken";

    dialog.field()->clear();
    // Accepts the dialog straight away, with no press on save.
    dialog.zeroButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.level(), std::optional<qint64>(0));

    StockEditDialog typed("x", 4);
    typed.field()->setText("007");
    QTest::keyClick(typed.field(), Qt::Key_Return);
    EXPECT_EQ(typed.level(), std::optional<qint64>(7));
    StockEditDialog cancelled("x", 4);
    cancelled.cancelButton()->click();
    // Cancelling gives no level at all, which differs from a level of 0.
    EXPECT_EQ(cancelled.level(), std::nullopt);
}

} // namespace
