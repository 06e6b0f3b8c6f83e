#include "widgets/scan_barcode_dialog.h"

#include "support/wait.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

ui::ScanBarcodeDialog* openScanDialog(QWidget& screen)
{
    ui::ScanBarcodeDialog* dialog = nullptr;
    processUntil([&] { return (dialog = screen.findChild<ui::ScanBarcodeDialog*>()) != nullptr; });
    return dialog;
}

TEST(ScanBarcode, AWedgeScanAndItsLineEndCloseWithTheCode)
{
    QWidget screen;
    screen.show();
    auto scanning = ui::scanBarcode(&screen);
    ui::ScanBarcodeDialog* dialog = openScanDialog(screen);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Scan to filter products");
    EXPECT_EQ(dialog->edit()->placeholderText(), "e.g. 5000157024595");
    QTest::keyClicks(dialog->edit(), "5000157024595");
    // The scanner's carriage return, then its line feed.
    QTest::keyClick(dialog->edit(), Qt::Key_Return);
    QTest::keyClick(dialog->edit(), Qt::Key_Enter);
    EXPECT_EQ(await(std::move(scanning)), std::optional<QString>("5000157024595"));
}

TEST(ScanBarcode, LineEndsNeverEnterTheFieldAndBlanksAreTrimmed)
{
    ui::ScanBarcodeDialog dialog;
    dialog.edit()->insert("50001\r\n57024595");
    EXPECT_EQ(dialog.edit()->text(), "5000157024595");
    dialog.edit()->clear();
    QTest::keyClicks(dialog.edit(), "  ABC123 ");
    dialog.filterButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.scanned(), std::optional<QString>("ABC123"));
}

TEST(ScanBarcode, EnterOrFilterOnBlanksClosesWithNothingLikeCancel)
{
    QWidget screen;
    screen.show();
    const std::vector<std::function<void(ui::ScanBarcodeDialog&)>> endings{
        [](ui::ScanBarcodeDialog& d) { QTest::keyClick(d.edit(), Qt::Key_Return); },
        [](ui::ScanBarcodeDialog& d) { d.filterButton()->click(); },
        [](ui::ScanBarcodeDialog& d) {
            d.edit()->setText("123");
            d.cancelButton()->click();
        },
    };
    for (const auto& end : endings) {
        auto scanning = ui::scanBarcode(&screen);
        ui::ScanBarcodeDialog* dialog = openScanDialog(screen);
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->edit(), "   ");
        end(*dialog);
        EXPECT_EQ(await(std::move(scanning)), std::nullopt);
        processUntil([&] { return screen.findChild<ui::ScanBarcodeDialog*>() == nullptr; });
    }
}

} // namespace
