/*
 * Drives the product stock sheet and the stock correction dialog against a fake online store, and
 * checks both what the screen shows and what the store ends up holding. The fixture stocks one gin
 * at two locations, and the tests share its variant id. A test types a figure, presses save and
 * runs the event loop until the answer arrives, because saving is asynchronous. A fault or a delay
 * has to be set in the fake store before the save it is meant for.
 */
#include "providers/accounts/accounts_settings.h"
#include "providers/sales/sales_monitor_providers.h"
#include "screens/sales_monitor/product_stock_sheet.h"
#include "screens/sales_monitor/stock_correction_dialog.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "support/wait.h"
#include "widgets/busy_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

using sales::ProductStockSheet;
using sales::StockCorrectionDialog;

// A gin stocked at both locations of the fake online store, on a started device.
class StockSheetTest : public StockTakeScreenFixture {
protected:
    void SetUp() override
    {
        StockTakeScreenFixture::SetUp();
        // The gin is added and stocked before startWith, so the started catalogue can already hold
        // it. The figures differ, 3 at the shop and 5 at the bar, so that a mix-up of the two
        // locations would show.
        const QString product = online.addProduct(QStringLiteral("Kestrel Gin"), {QStringLiteral("30.00")});
        gin = online.product(product).variantIds[0];
        online.stock(online.variant(gin).itemId, shop, 3);
        online.stock(online.variant(gin).itemId, bar, 5);
        startWith(onlineCatalogue());
    }
    // Reads the level from the fake store and not from the screen, which lets a test tell a saved
    // figure from one that is merely displayed.
    qint64 at(const QString& location) { return online.item(online.variant(gin).itemId).levels.value(location).available; }
    static fakes::FakeShopifyStore::Fault refusal()
    {
        fakes::FakeShopifyStore::Fault fault;
        fault.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors;
        fault.match = QStringLiteral("SetInventory");
        fault.messages = {QStringLiteral("Not now.")};
        return fault;
    }
    // Returns the sheet once it has loaded. The callback keeps both pointers, so the caller's
    // counters must outlive the sheet. The wait uses EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    ProductStockSheet* openSheet(int* saves, QList<qint64>* figures)
    {
        ProductStockSheet* sheet = sales::showProductStockSheet(
            *container, &window,
            [saves, figures](const QString&, qint64 quantity) {
                ++*saves;
                figures->append(quantity);
            },
            QStringLiteral("Kestrel Gin"), gin);
        EXPECT_TRUE(processUntil([&] { return !sheet->isLoading(); }));
        return sheet;
    }

    QString gin;
};

TEST_F(StockSheetTest, TheSheetSavesOneLocationsFigureAndTellsItOnce)
{
    int saves = 0;
    QList<qint64> figures;
    ProductStockSheet* sheet = openSheet(&saves, &figures);
    ASSERT_EQ(sheet->locations().size(), 2) << sheet->statusText().toStdString();
    EXPECT_EQ(sheet->badge(shop)->text(), "3");
    EXPECT_EQ(sheet->badge(bar)->text(), "5");

    sheet->editButton(shop)->click();
    EXPECT_EQ(sheet->box(shop)->text(), "3");
    EXPECT_TRUE(sheet->box(shop)->isVisible());
    sheet->box(shop)->setText(QStringLiteral("7"));
    sheet->saveButton(shop)->click();
    ASSERT_TRUE(processUntil([&] { return saves > 0; }));
    // Gives a second, unwanted callback time to arrive. Without this wait the count would be
    // checked the moment the first one came.
    processFor(100);
    EXPECT_EQ(saves, 1);
    // The callback receives the new figure, 7, and not the change of 4 from the old 3.
    EXPECT_EQ(figures, QList<qint64>({7}));
    EXPECT_EQ(at(shop), 7);
    EXPECT_EQ(at(bar), 5);
    EXPECT_EQ(sheet->badge(shop)->text(), "7");
    // editing() names the location whose box is open, so it holds nothing after a save that worked
    // and equals bar after the refusal below.
    EXPECT_FALSE(sheet->editing());

    // A refusal is shown in the store's words and leaves the box open.
    online.inject(refusal());
    sheet->editButton(bar)->click();
    sheet->box(bar)->setText(QStringLiteral("1"));
    sheet->saveButton(bar)->click();
    QLabel* shown = nullptr;
    ASSERT_TRUE(processUntil([&] {
        for (QLabel* label : sheet->findChildren<QLabel*>())
            if (label->isVisible() && label->text().contains(QStringLiteral("Not now.")))
                shown = label;
        return shown != nullptr;
    }));
    EXPECT_FALSE(shown->text().startsWith(QStringLiteral("Exception: "))) << shown->text().toStdString();
    EXPECT_EQ(sheet->editing(), bar);
    EXPECT_EQ(at(bar), 5);
    // Still 1 from the first save: a refused save does not run the callback.
    EXPECT_EQ(saves, 1);
    sheet->close();
}

TEST_F(StockSheetTest, ASheetClosedWhileSavingTellsNobodyAndTheStoreKeepsTheFigure)
{
    int saves = 0;
    QList<qint64> figures;
    // Closing may delete the sheet, and a QPointer then becomes null instead of dangling.
    QPointer<ProductStockSheet> sheet = openSheet(&saves, &figures);
    // The delay of 400 ms keeps the save under way long enough for the sheet to be closed in the
    // middle of it.
    online.answerLate(QStringLiteral("SetInventory"), 400);
    sheet->editButton(shop)->click();
    sheet->box(shop)->setText(QStringLiteral("9"));
    sheet->saveButton(shop)->click();
    ASSERT_TRUE(processUntil([&] { return sheet->isSaving(); }));
    sheet->close();
    ASSERT_TRUE(processUntil([&] { return at(shop) == 9; }));
    // Waits longer than the 400 ms delay, so that the late answer has come and a callback it
    // caused would have been counted.
    processFor(600);
    EXPECT_EQ(saves, 0);
}

TEST_F(StockSheetTest, TheCorrectionDialogTakesATrimmedFigureAndRefusesOneTooLarge)
{
    // The dialog is given no location of its own, so the shop is set in the container before one
    // is built.
    container->notifier(shopLocationIdProvider).set(shop);
    SaleAlertItem item{QStringLiteral("Kestrel Gin"), QStringLiteral("Default Title"), gin, 2, 3};
    SalesMonitorNotifier& monitor = container->notifier(salesMonitorProvider);
    monitor.setAlerts({SaleAlert{.id = QStringLiteral("alert-1"), .items = {item}}});

    struct Case {
        const char* typed;
        bool saved;
        qint64 atShop;
    };
    // The refused figures come first, so the shop stays at 3 until " 12 " is trimmed and saved.
    // 5000000000 is a whole number, but it does not fit in 32 bits. The item is never changed
    // here, which is why the box opens with 3 in each round.
    for (const Case& c : {Case{"5000000000", false, 3}, Case{"-1", false, 3}, Case{"2.5", false, 3}, Case{" 12 ", true, 12}}) {
        SCOPED_TRACE(c.typed);
        auto* dialog = new StockCorrectionDialog(*container, QStringLiteral("alert-1"), item, &window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        EXPECT_EQ(dialog->box()->text(), "3");
        EXPECT_EQ(dialog->windowTitle(), "Correct Stock Level");
        bool accepted = false;
        QObject::connect(dialog, &QDialog::accepted, [&] { accepted = true; });
        dialog->box()->setText(QString::fromLatin1(c.typed));
        dialog->saveButton()->click();
        if (c.saved) {
            ASSERT_TRUE(processUntil([&] { return accepted; }));
        } else {
            // Checked straight after the click, without running the event loop: a figure that does
            // not read is refused before anything is sent.
            EXPECT_EQ(dialog->errorText()->text(), "Enter a valid quantity (0 or more)");
            EXPECT_TRUE(dialog->errorText()->isVisible());
            dialog->close();
        }
        EXPECT_EQ(at(shop), c.atShop);
    }
    // The saved figure also reaches the alert held by the monitor, not just the store.
    EXPECT_EQ(monitor.state().alerts[0].items[0].shopStock, 12);

    // A refusal is shown in the dialog without "Exception: ", and the dialog stays.
    online.inject(refusal());
    auto* dialog = new StockCorrectionDialog(*container, QStringLiteral("alert-1"), item, &window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    dialog->box()->setText(QStringLiteral("4"));
    dialog->saveButton()->click();
    // This refusal comes from the store, so it has to be waited for, unlike the messages about
    // figures that do not read.
    ASSERT_TRUE(processUntil([&] { return !dialog->errorText()->text().isEmpty(); }));
    EXPECT_TRUE(dialog->errorText()->text().contains(QStringLiteral("Not now.")));
    EXPECT_FALSE(dialog->errorText()->text().startsWith(QStringLiteral("Exception: ")));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isSaving());
    EXPECT_EQ(at(shop), 12);
    dialog->close();
}

} // namespace
} // namespace ravelin::test
