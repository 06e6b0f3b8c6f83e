/*
 * Drives the stock take counting screen as a person and a barcode reader would, and checks the
 * counts that reach the session. open() seeds the products, creates a session and waits until the
 * screen holds it and its capture field has the focus; scans and clicks come after that. A scanned
 * code leads to a sheet, a question about another device's count, a quantity dialog or a message,
 * and the count changes as that is answered. Timing matters throughout: keys close together are a
 * reader's, so a person's keys are sent after a pause of twice the filter's gap.
 */
#include "providers/device_providers.h"
#include "providers/stock/stock_settings.h"
#include "screens/stock_take/count_item_list.h"
#include "screens/stock_take/scan_dialogs.h"
#include "screens/stock_take/scan_handling.h"
#include "screens/stock_take/stock_take_count_screen.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "screens/stock_take/wedge_code_filter.h"
#include "support/wait.h"
#include "widgets/literal_text.h"

#include <QKeyEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

using stock_take::ConflictDialog;
using stock_take::CountItemDelegate;
using stock_take::ScanAcknowledgementSheet;
using stock_take::StockTakeCountScreen;
using stock_take::VariantSelectorDialog;

// The short id is the product's number followed by the variant's place in it: 10, 11 and 12 are
// the malts, 20 the gin and 30 the rum.
QString variant(const char* id) { return QStringLiteral("gid://shopify/ProductVariant/") + QLatin1String(id); }

// A session at the shop over a malt of three variants (barcodes 5010, 5011, 5012), a
// gin (5020) and a rum (5030).
class CountingTest : public StockTakeScreenFixture {
protected:
    void open(StockTakeType type = StockTakeType::full, std::vector<state::ProviderOverride> extra = {})
    {
        startWith({product("1", "Malt", {6, 2, 4}, shop), product("2", "Gin", {3}, shop), product("3", "Rum", {1}, shop)},
            std::move(extra));
        sessionId = await(engine().createSession({}, shop, "Shop Floor", type, 20, false));
        screen = new StockTakeCountScreen(*container, sessionId, {}, &window);
        screen->resize(800, 700);
        screen->show();
        // Focus and key handling need an active window, so the test waits for it before it looks
        // at the focus.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The page opens the session again once shown.
        QCoreApplication::processEvents();
        // createSession() already leaves the engine holding the session, so held() alone could be
        // true too early. The events are processed first to let the page open the session again,
        // and the focus shows that it is ready for scans.
        ASSERT_TRUE(processUntil([&] { return engine().held() && QApplication::focusWidget() == capture(); }));
        EXPECT_EQ(title(), "Shop Floor");
    }
    QString title() { return window.findChild<QLabel*>(QStringLiteral("countTitle"))->text(); }
    QString progress() { return window.findChild<QLabel*>(QStringLiteral("countProgress"))->text(); }
    QLineEdit* capture() { return window.findChild<QLineEdit*>(QStringLiteral("wedgeCapture")); }
    QListView* list() { return window.findChild<QListView*>(QStringLiteral("countList")); }
    // The object name is made from the bare label, as in chipSkipped, so a chip is found whatever
    // count its text shows.
    QPushButton* chip(const QString& label) { return window.findChild<QPushButton*>("chip" + label); }
    // Clicks a row's button as a user would.
    void press(const QString& variantId, CountItemDelegate::Button button)
    {
        // The row's buttons have no widgets of their own: the delegate works out their places, so
        // the click goes to the list's viewport at the centre of that rectangle. The row has to be
        // listed under the current filter, or the test fails with the variant's id.
        QAbstractItemModel* model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const auto* items = static_cast<stock_take::CountItemModel*>(model);
            if (items->item(row).variantId != variantId)
                continue;
            const QRect rect = CountItemDelegate::buttonRect(list()->visualRect(model->index(row, 0)), items->item(row), button);
            ASSERT_FALSE(rect.isEmpty());
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
            return;
        }
        ADD_FAILURE() << "no row for " << variantId.toStdString();
    }
    bool counted(const QString& variantId, qint64 quantity)
    {
        // The state and the item are looked up again on each pass, since either may be missing or
        // replaced while events run. Status and quantity are both checked, because a count of 0 is
        // not the same as no count.
        return processUntil([&] {
            const StockTakeActiveState* state = engine().held();
            const StockTakeItem* item = state ? state->items.find(variantId) : nullptr;
            return item && item->countedQty == quantity && item->status == StockTakeItemStatus::counted;
        });
    }
    static void click(QDialog* dialog, const QString& text)
    {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (ui::shownText(button->text()) == text)
                return button->click();
        ADD_FAILURE() << "no button " << text.toStdString();
    }
    bool noDialog()
    {
        // The pause gives keys that the filter still holds, and any dialog they would open, time
        // to appear before the absence is judged.
        QTest::qWait(2 * stock_take::WedgeCodeFilter::kGapMs);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w) && w->isVisible())
                return false;
        return true;
    }

    QString sessionId;
    StockTakeCountScreen* screen = nullptr;
};

TEST_F(CountingTest, ShowsProgressChipsAndRowsAndKeepsTheFocusForTheReader)
{
    open();
    EXPECT_EQ(progress(), "0 / 5 counted");
    chip("Skipped")->click();
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("emptyList"))->text(), "No skipped items");
    chip("All")->click();

    press(variant("20"), CountItemDelegate::Button::plus);
    ASSERT_TRUE(counted(variant("20"), 1));
    await(engine().markSkipped(variant("30")));
    // A skipped item counts as dealt with: one counted and one skipped make 2 of 5, and 3 stay
    // pending.
    ASSERT_TRUE(processUntil([&] { return progress() == "2 / 5 counted"; }));
    EXPECT_EQ(chip("All")->text(), "All (5)");
    EXPECT_EQ(chip("Pending")->text(), "Pending (3)");
    EXPECT_EQ(chip("Counted")->text(), "Counted (1)");
    EXPECT_EQ(chip("Skipped")->text(), "Skipped (1)");

    // Minus on a count of 1 leaves the item counted with 0, and is then disabled.
    press(variant("20"), CountItemDelegate::Button::minus);
    ASSERT_TRUE(counted(variant("20"), 0));
    EXPECT_FALSE(CountItemDelegate::enabled(held(variant("20")), CountItemDelegate::Button::minus));

    chip("Counted")->click();
    EXPECT_EQ(list()->model()->rowCount(), 1);
    // Clicks on rows and chips leave the reader's field with the focus.
    EXPECT_EQ(QApplication::focusWidget(), capture());
    // Putting the item back takes it out of the counted filter, whose only row it was, so the
    // empty text shows.
    press(variant("20"), CountItemDelegate::Button::putBack);
    ASSERT_TRUE(processUntil([&] { return held(variant("20")).status == StockTakeItemStatus::pending; }));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("emptyList"))->text(), "No counted items");
}

TEST_F(CountingTest, WedgeScansCountOnThroughTheSheet)
{
    open();
    struct Step {
        const char* name;
        QString code;
        int raise; // presses of the sheet's plus before confirming
        qint64 total;
    };
    // The second step starts from the 1 already counted: the scan adds 1 and two presses of plus
    // add 2, which gives 4. The malt variant starts from nothing.
    const Step steps[] = {
        {"blanks around the code are trimmed", "  5020 ", 0, 1},
        {"counted on by this device", "5020", 2, 4},
        {"a variant of the malt", "5011", 0, 1},
    };
    for (const Step& step : steps) {
        wedgeScan(step.code);
        auto* sheet = dialog<ScanAcknowledgementSheet>();
        ASSERT_TRUE(sheet) << step.name;
        for (int i = 0; i < step.raise; ++i)
            sheet->findChild<QPushButton*>(QStringLiteral("addingPlus"))->click();
        EXPECT_EQ(sheet->findChild<QPushButton*>(QStringLiteral("confirmCount"))->text(),
            "Confirm  \u00B7  Total: " + QString::number(step.total))
            << step.name;
        // An Enter sent straight after the code could be taken for part of the reader's input, so
        // the test waits before it presses the key.
        QTest::qWait(2 * stock_take::WedgeCodeFilter::kGapMs);
        QTest::keyClick(sheet, Qt::Key_Return); // the user's own Enter, at a person's pace, confirms
        ASSERT_TRUE(counted(variant(step.code.trimmed() == "5020" ? "20" : "11"), step.total)) << step.name;
        ASSERT_TRUE(processUntil([&] { return QApplication::focusWidget() == capture(); })) << step.name;
    }
    window.findChild<QToolButton*>(QStringLiteral("undoScan"))->click();
    // Undo brings back the state before the last scan, which is no count at all and not a count of
    // 0.
    ASSERT_TRUE(processUntil([&] { return !held(variant("11")).countedQty; }));

    wedgeScan("   ");
    EXPECT_TRUE(noDialog());

    wedgeScan("999");
    EXPECT_TRUE(messageShown("Not in today's check: 999"));
    EXPECT_EQ(sounds->played, std::vector<AlertSound>{AlertSound::scanRejected});
    // With the beep disabled the message still appears, but the list of played sounds stays at
    // one.
    container->notifier(disableBeepProvider).set(true);
    wedgeScan("998");
    EXPECT_TRUE(messageShown("Not in today's check: 998"));
    EXPECT_EQ(sounds->played.size(), 1u);

    // A code read while the sheet is open never answers it: it waits for the person,
    // and is counted once they have.
    wedgeScan("5030");
    auto* first = dialog<ScanAcknowledgementSheet>();
    ASSERT_TRUE(first);
    wedgeScan("5020");
    // The wait exceeds the filter's release time, so a code that was going to act on the open
    // sheet would have done so by now.
    QTest::qWait(2 * stock_take::WedgeCodeFilter::kReleaseMs);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->total(), 1);
    EXPECT_FALSE(held(variant("30")).countedQty);
    click(first, "Confirm  \u00B7  Total: 1");
    ASSERT_TRUE(counted(variant("30"), 1));
    auto* next = dialog<ScanAcknowledgementSheet>();
    ASSERT_TRUE(next);
    // The gin stands at 4 from the steps above, so the waiting scan proposes 5. Cancelling leaves
    // the 4.
    EXPECT_EQ(next->total(), 5);
    click(next, "Cancel");
    EXPECT_TRUE(noDialog());
    EXPECT_EQ(held(variant("20")).countedQty, 4);
}

// A reader that ends a code with two line ends (CR and LF): the second comes as the
// sheet the code opened is up, and is no person's Enter.
// Keys as a reader sends them, stamped a few milliseconds apart from `at` on, however
// long the machine takes to deliver them.
void readerKeys(QWidget* target, const QString& keys, quint64 at)
{
    for (const QChar c : keys) {
        // A line end is sent as the Return key without text. For the digits used here the Qt key
        // code equals the character code.
        const int key = c == u'\r' ? int(Qt::Key_Return) : int(c.unicode());
        const QString text = c == u'\r' ? QString() : QString(c);
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            // The event is built and sent directly because its timestamp has to be set by hand: a
            // slow machine then can't stretch the gaps that mark a reader. Press and release carry
            // the same stamp.
            QKeyEvent event(type, key, Qt::NoModifier, text);
            event.setTimestamp(at);
            QApplication::sendEvent(target, &event);
        }
        at += 4;
    }
}

TEST_F(CountingTest, AReadersSecondLineEndDoesNotConfirmTheSheetTheCodeOpened)
{
    open();
    readerKeys(capture(), "5020\r", 100000);
    auto* sheet = dialog<ScanAcknowledgementSheet>();
    ASSERT_TRUE(sheet);
    // The five keys before were stamped 100000 to 100016, so this line end at 100020 follows 4 ms
    // after the first and belongs to the same burst. The keys go to the sheet's focused widget, or
    // to the sheet if none has the focus.
    readerKeys(sheet->focusWidget() ? sheet->focusWidget() : sheet, "\r", 100020);
    QTest::qWait(2 * stock_take::WedgeCodeFilter::kReleaseMs);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(held(variant("20")).countedQty);
    click(sheet, "Cancel");
}

// A reader's code typed into a dialog over the page: taken as a code (the dialog left as
// it was) while HID capture is on; with it disabled the filter is off, and the keys are
// the dialog's as typed, its default button pressed by the line end.
TEST_F(CountingTest, ScansIntoAnOpenDialogFollowTheHidCaptureSetting)
{
    open();
    auto* filter = screen->findChild<stock_take::WedgeCodeFilter*>();
    ASSERT_NE(filter, nullptr);
    // Each pass moves the stamps on by 1000 ms, to 201000 and then 202000, so the second code is
    // not read as a continuation of the first.
    quint64 at = 200000;
    for (const bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "HID capture disabled" : "HID capture on");
        container->notifier(disableHidScannerProvider).set(disabled);
        EXPECT_EQ(filter->isEnabled(), !disabled);
        EXPECT_EQ(capture()->isVisible(), !disabled);
        auto* over = new QDialog(screen);
        auto* column = new QVBoxLayout(over);
        auto* field = new QLineEdit(over);
        auto* ok = new QPushButton(QStringLiteral("OK"), over);
        // Return in the line edit presses the default button, so acceptance shows whether the line
        // end got through to the dialog.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, over, &QDialog::accept);
        column->addWidget(field);
        column->addWidget(ok);
        bool accepted = false;
        QObject::connect(over, &QDialog::accepted, [&] { accepted = true; });
        // open() returns at once, where exec() would block the test before it could send any keys.
        over->open();
        field->setFocus();
        readerKeys(field, "5020\r", at += 1000);
        QTest::qWait(2 * stock_take::WedgeCodeFilter::kReleaseMs);
        EXPECT_EQ(field->text(), disabled ? "5020" : "");
        EXPECT_EQ(accepted, disabled);
        if (!disabled) {
            // The code went to the count: its sheet waits beside the dialog.
            auto* sheet = dialog<ScanAcknowledgementSheet>();
            ASSERT_TRUE(sheet);
            // The sheet is closed here so that the second pass starts without one.
            click(sheet, "Cancel");
        }
        delete over;
    }
}

TEST_F(CountingTest, AnotherDevicesCountIsReplacedOnlyAfterTheQuestion)
{
    open();
    StockTakeActiveNotifier& other = secondDevice().notifier(stockTakeActiveProvider);
    await(other.loadSession(sessionId));
    ASSERT_TRUE(processUntil([&] { return other.held() != nullptr; }));
    await(other.updateCount(variant("30"), 3));
    await(other.markSkipped(variant("20")));
    // The scan must not come before the other device's counts have arrived here; until then the
    // rum would look uncounted and no question would be asked.
    ASSERT_TRUE(processUntil([&] { return held(variant("30")).countedByDevice == QStringLiteral("device-2"); }));
    ASSERT_TRUE(processUntil([&] { return held(variant("20")).status == StockTakeItemStatus::skipped; }));

    wedgeScan("5030");
    auto* conflict = dialog<ConflictDialog>();
    ASSERT_TRUE(conflict);
    // The question starts from the other device's 3 without adding the scan. Two presses of plus
    // then make the 5 that is saved.
    EXPECT_EQ(conflict->quantity(), 3);
    // A code read now presses nothing: it waits for the dialog.
    wedgeScan("5020");
    EXPECT_TRUE(conflict->isVisible());
    EXPECT_EQ(conflict->quantity(), 3);
    conflict->findChild<QPushButton*>(QStringLiteral("qtyPlus"))->click();
    conflict->findChild<QPushButton*>(QStringLiteral("qtyPlus"))->click();
    QTest::qWait(2 * stock_take::WedgeCodeFilter::kGapMs);
    QTest::keyClick(conflict, Qt::Key_Return); // "Overwrite", the person's Enter
    ASSERT_TRUE(counted(variant("30"), 5));
    // Overwriting also changes whose count it is, from device-2 to this device.
    EXPECT_EQ(held(variant("30")).countedByDevice, container->read(deviceIdProvider));

    // The waiting code: skipped by the other device, so the sheet, not the question.
    auto* sheet = dialog<ScanAcknowledgementSheet>();
    ASSERT_TRUE(sheet);
    click(sheet, "Confirm  \u00B7  Total: 1");
    ASSERT_TRUE(counted(variant("20"), 1));

    await(other.updateCount(variant("11"), 7));
    ASSERT_TRUE(processUntil([&] { return held(variant("11")).countedQty == 7; }));
    wedgeScan("5011");
    conflict = dialog<ConflictDialog>();
    ASSERT_TRUE(conflict);
    click(conflict, "Cancel");
    EXPECT_TRUE(noDialog());
    // Cancelling leaves the other device's count under that device's name.
    EXPECT_EQ(held(variant("11")).countedByDevice, QStringLiteral("device-2"));
}

TEST_F(CountingTest, ManualQuantitiesAreTypedForEveryVariantAndBoundedAt99999)
{
    // The setting is stored before open(), so the screen starts with it in place.
    prefs->setBool(stock_settings::kNoAutoIncrement.key, true);
    open();
    await(engine().updateCount(variant("12"), 6));
    wedgeScan("5011");
    auto* manual = dialog<VariantSelectorDialog>();
    ASSERT_TRUE(manual);
    const QList<QLineEdit*> fields = manual->findChildren<QLineEdit*>(QStringLiteral("qtyField"));
    // The scan names one malt variant, but the dialog has a field for each of the three. The third
    // already shows the 6 counted above.
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[2]->text(), "6");
    // Typed at a person's pace, so the keys reach the fields.
    const int slow = 2 * stock_take::WedgeCodeFilter::kGapMs;
    fields[0]->setFocus();
    // Thirteen digits are far above the limit, but typed slowly they stay in the field as a
    // quantity. Saving then shows the error, keeps the dialog open and counts nothing.
    QTest::keyClicks(fields[0], "4000000000123", {}, slow);
    QTest::qWait(2 * stock_take::WedgeCodeFilter::kReleaseMs);
    EXPECT_EQ(fields[0]->text(), "4000000000123");
    click(manual, "Save");
    EXPECT_TRUE(manual->findChild<QLabel*>(QStringLiteral("qtyError"))->isVisible());
    EXPECT_TRUE(manual->isVisible());
    EXPECT_FALSE(held(variant("10")).countedQty);

    fields[0]->clear();
    QTest::keyClicks(fields[0], "2", {}, slow);
    QTest::qWait(2 * stock_take::WedgeCodeFilter::kReleaseMs);
    fields[1]->setFocus();
    // A typed 0 is a real quantity: the variant is saved as counted with 0.
    QTest::keyClicks(fields[1], "0", {}, slow);
    QTest::qWait(2 * stock_take::WedgeCodeFilter::kReleaseMs);
    // A code read into a field fills nothing and waits.
    wedgeScan("5020");
    EXPECT_EQ(fields[1]->text(), "0");
    // An emptied field means no entry rather than 0, so the earlier count of 6 survives the save.
    fields[2]->clear();
    click(manual, "Save");
    ASSERT_TRUE(counted(variant("10"), 2));
    ASSERT_TRUE(counted(variant("11"), 0));
    EXPECT_EQ(held(variant("12")).countedQty, 6);
    // Then the code that waited opens its own dialog.
    manual = dialog<VariantSelectorDialog>();
    ASSERT_TRUE(manual);
    EXPECT_EQ(manual->windowTitle(), "Gin");
    click(manual, "Cancel");
}

TEST_F(CountingTest, ACycleCountAddsAScannedCatalogueVariantCountedOnce)
{
    open(StockTakeType::cycleCount);
    // A cycle count created without products starts with an empty list, unlike the full count with
    // its five items.
    EXPECT_EQ(progress(), "0 / 0 counted");
    // The first scan adds the variant and counts it as 1 without a sheet, with the 3 in stock as
    // its expected quantity. The next scan finds it in the list and opens the sheet, proposing 2.
    wedgeScan("5020");
    EXPECT_TRUE(messageShown("Gin \u2014 V0: 1 counted"));
    ASSERT_TRUE(counted(variant("20"), 1));
    EXPECT_EQ(held(variant("20")).expectedQty, 3);

    wedgeScan("5020");
    auto* sheet = dialog<ScanAcknowledgementSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->total(), 2);
    click(sheet, "Cancel");

    wedgeScan("777");
    EXPECT_TRUE(messageShown("Product not found in catalogue: 777"));
    // An unknown code adds no row, so the progress stays at the one variant counted.
    EXPECT_EQ(progress(), "1 / 1 counted");
}

TEST_F(CountingTest, ASessionOpenedElsewhereOnThisDeviceTakesNoCountOfThisScreen)
{
    open();
    wedgeScan("5020");
    auto* sheet = dialog<ScanAcknowledgementSheet>();
    ASSERT_TRUE(sheet);
    // Another tab (or the day's spot check) opens another session while the sheet is up.
    const QString other = await(engine().createSession({}, shop, "Shop Floor", StockTakeType::full, 20, false));
    // The engine holds one session at a time, so creating another replaces this screen's session
    // while its sheet is still open.
    ASSERT_EQ(engine().held()->session.id, other);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("notOpenHere")));
    QTest::qWait(2 * stock_take::WedgeCodeFilter::kGapMs);
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_TRUE(messageShown(stock_take::ScanHandling::kNotOpenHere));
    // The Enter confirmed the sheet, but the session now held is the other one. Its count has to
    // stay 0, or the gin would be entered in the wrong session.
    EXPECT_EQ(engine().held()->countedCount(), 0);

    // "Reopen" takes the screen's own session back.
    window.findChild<QPushButton*>(QStringLiteral("reopenSession"))->click();
    // The wait covers the focus as well as the session, since the next scan is typed into the
    // capture field.
    ASSERT_TRUE(processUntil([&] {
        return engine().held() && engine().held()->session.id == sessionId && QApplication::focusWidget() == capture();
    }));
    wedgeScan("5030");
    sheet = dialog<ScanAcknowledgementSheet>();
    ASSERT_TRUE(sheet);
    QTest::qWait(2 * stock_take::WedgeCodeFilter::kGapMs);
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_TRUE(counted(variant("30"), 1));
}

} // namespace
} // namespace ravelin::test
