#include "widgets/scan_barcode_dialog.h"

#include "support/wait.h"
#include "widgets/code_capture_field.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

ui::ScanBarcodeDialog* openDialog(QWidget& screen)
{
    ui::ScanBarcodeDialog* dialog = nullptr;
    processUntil([&] { return (dialog = screen.findChild<ui::ScanBarcodeDialog*>()) != nullptr; });
    return dialog;
}

TEST(ScanBarcode, AWedgeScanEndsWithEnterAndCancelGivesNothing)
{
    QWidget screen;
    screen.show();

    auto scanning = ui::scanBarcode(&screen);
    ui::ScanBarcodeDialog* dialog = openDialog(screen);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Scan to filter products");
    QLineEdit* edit = dialog->field()->edit();
    // Blanks alone are not taken: the dialog stays open.
    QTest::keyClicks(edit, "  ");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    edit->clear();
    QTest::keyClicks(edit, "5010677850209");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(await(std::move(scanning)), std::optional<QString>("5010677850209"));

    auto cancelled = ui::scanBarcode(&screen);
    dialog = openDialog(screen);
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->field()->edit(), "123");
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == "Cancel")
            button->click();
    }
    EXPECT_EQ(await(std::move(cancelled)), std::nullopt);
}

} // namespace
