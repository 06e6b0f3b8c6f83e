/*
 * Drives barcode lookup at the till in two ways: codes passed straight to handleTillBarcode, and
 * codes shown to a scripted camera that an InlineScanner reads. Both paths end in the cart
 * provider, which the tests compare through lines(), or in a chooser when a code fits two
 * variants. Time between scans is the fixture's clock, moved by hand through later(), while the
 * flash cards are waited for in real time. The scanner works on the fixture's container, so it has
 * to go before the container does.
 */
#include "support/core/recording_alert_sounds.h"
#include "support/core/signed_in_store.h"

#include "providers/alert_sound_provider.h"
#include "providers/device_providers.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/pos/pos_settings.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/online_store/products_provider.h"
#include "screens/pos/inline_scanner.h"
#include "screens/pos/till_barcode.h"
#include "screens/pos/variant_picker_dialog.h"
#include "support/scripted_camera_scanner.h"
#include "support/wait.h"
#include "widgets/code_capture/camera_owner.h"
#include "widgets/barcode_scanner_view.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pos;
using ravelin::test::processUntil;

namespace {

ProductRecord bottle(const QString& title, QList<std::pair<QString, QString>> variants)
{
    ShopifyProduct p;
    p.id = "gid://shopify/Product/" + title;
    p.title = title;
    for (const auto& [name, barcode] : variants) {
        ProductVariant v;
        v.id = p.id + "/" + name;
        v.title = name;
        v.barcode = barcode;
        v.price = "30.00";
        p.variants.append(v);
    }
    return makeProductRecord(p);
}

// A till with a catalogue where "111" is two variants' barcode, and a sound service
// that records.
class TillFixture : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        test::await(boxes.open(PosCartNotifier::kBox));
        test::await(boxes.open(ParkedCartsNotifier::kBox));
        // The sound override names its type because sounds points to the recorder while the
        // provider holds an AlertSoundService pointer. The clock override reads now on every call,
        // so moving now after the start still takes effect.
        start({
            state::overrideWithValue<std::shared_ptr<AlertSoundService>>(alertSoundServiceProvider, sounds),
            state::overrideWithValue(allProductsCachedProvider, state::AsyncValue<Catalogue>::data(catalogue)),
            state::overrideWithValue(ui::cameraOwnerProvider, camera.owner),
            state::overrideWithValue(elapsedClockProvider, std::function<qint64()>([this] { return now.toMSecsSinceEpoch(); })),
        });
    }
    // The cart in line order as display title and quantity, so one comparison checks the lines,
    // their order and that nothing else was added.
    std::vector<std::pair<QString, qint64>> lines()
    {
        std::vector<std::pair<QString, qint64>> out;
        for (const PosCartItem& item : container->read(posCartProvider).items)
            out.emplace_back(item.displayTitle(), item.quantity);
        return out;
    }

    // The order matters: the chooser for "111" lists the gin's 5cl in row 0 and the rum's 70cl in
    // row 1, and the tests click by row. "Default Title" is left out of a line's display title, so
    // the negroni shows its product title alone.
    const Catalogue catalogue{bottle("Kestrel Gin", {{"70cl", "5012345678900"}, {"5cl", "111"}}),
        bottle("Harbour Rum", {{"70cl", "111"}}), bottle("Brindle's Bar Negroni", {{"Default Title", "222"}})};
    std::shared_ptr<test::RecordingAlertSounds> sounds = std::make_shared<test::RecordingAlertSounds>();
    test::ScriptedCamera camera;
};

class Scanning : public TillFixture {
protected:
    void SetUp() override
    {
        TillFixture::SetUp();
        scanner = std::make_unique<InlineScanner>(*container, [this] { closed = true; });
        scanner->resize(400, 320);
        scanner->show();
        // A code shown before the camera runs could be missed, so this waits until the scanner's
        // own view holds the camera and frames are being read. A failure here keeps the test body
        // from running.
        ASSERT_TRUE(processUntil([&] {
            return camera.owner->holder() == scanner->camera() && camera.owner->controller() && camera.scanner().running();
        }));
    }
    void TearDown() override
    {
        // The scanner was built on a reference to the container, so it is destroyed before the
        // base class tears down.
        scanner.reset();
        TillFixture::TearDown();
    }
    void present(const QString& code) { camera.scanner().see(QStringList{code}); }
    // Moves only the fake clock; no real time passes.
    void later(int ms) { now = now.addMSecs(ms); }

    std::unique_ptr<InlineScanner> scanner;
    bool closed = false;
};

using TypedCodes = TillFixture;

TEST_F(TypedCodes, OneMatchIsAddedSeveralAreOfferedAndNoneSaysSo)
{
    // Two different ids, so that each line's source location tells which setting it was taken
    // from.
    container->notifier(shopLocationIdProvider).set(QStringLiteral("gid://shopify/Location/1"));
    container->notifier(barLocationIdProvider).set(QStringLiteral("gid://shopify/Location/2"));
    QWidget page;
    page.resize(600, 400);
    page.show();

    handleTillBarcode(*container, "999", catalogue, &page);
    EXPECT_TRUE(lines().empty());
    const QList<QLabel*> messages = page.findChildren<QLabel*>("transientMessage");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0]->text(), "No product found for barcode: 999");
    EXPECT_TRUE(sounds->played.empty()) << "a typed code makes no sound";

    handleTillBarcode(*container, "222", catalogue, &page);
    ASSERT_EQ(container->read(posCartProvider).items.size(), 1);
    const PosCartItem negroni = container->read(posCartProvider).items[0];
    EXPECT_EQ(negroni.productTitle, "Brindle's Bar Negroni");
    EXPECT_EQ(negroni.unitPrice, 30.0);
    EXPECT_EQ(negroni.sourceLocationId, "gid://shopify/Location/2") << "a bar product is sold from the bar";

    // The gin's 5cl and the rum's 70cl both carry this code, so nothing is added until one is
    // picked.
    handleTillBarcode(*container, "111", catalogue, &page);
    auto* picker = page.findChild<VariantPickerDialog*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), "Select variant");
    EXPECT_EQ(picker->list()->count(), 2);
    picker->cancelButton()->click();
    EXPECT_EQ(container->read(posCartProvider).items.size(), 1) << "Cancel adds nothing";
    // The cancelled dialog leaves the page only once events have run. Without this wait the next
    // findChild could return the old dialog instead of the new one.
    EXPECT_TRUE(processUntil([&] { return page.findChild<VariantPickerDialog*>() == nullptr; }));

    handleTillBarcode(*container, "111", catalogue, &page);
    picker = page.findChild<VariantPickerDialog*>();
    ASSERT_NE(picker, nullptr);
    QListWidget* list = picker->list();
    // Item views take mouse events on their viewport, so the click goes there, at the centre of
    // the row's rectangle.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(lines(), (std::vector<std::pair<QString, qint64>>{{"Brindle's Bar Negroni", 1}, {"Kestrel Gin — 5cl", 1}}));
    EXPECT_EQ(container->read(posCartProvider).items[1].sourceLocationId, "gid://shopify/Location/1");
}

TEST_F(TypedCodes, ALineIsSoldFromTheStoredLocationsWhileTheSettingsReload)
{
    container->notifier(shopLocationIdProvider).set(QStringLiteral("gid://shopify/Location/1"));
    container->notifier(barLocationIdProvider).set(QStringLiteral("gid://shopify/Location/2"));
    // A shared-settings apply reloads the holders: each shows its default until its
    // stored value is read a moment later.
    container->invalidate(shopLocationIdProvider);
    container->invalidate(barLocationIdProvider);
    QWidget page;
    // No events are processed by the test between the reload and these two codes, so the lines
    // must get their locations without waiting for the holders to settle.
    handleTillBarcode(*container, "5012345678900", catalogue, &page);
    handleTillBarcode(*container, "222", catalogue, &page);
    ASSERT_EQ(container->read(posCartProvider).items.size(), 2);
    EXPECT_EQ(container->read(posCartProvider).items[0].sourceLocationId, "gid://shopify/Location/1");
    EXPECT_EQ(container->read(posCartProvider).items[1].sourceLocationId, "gid://shopify/Location/2");
}

TEST(ScanRepeatPause, IsTheSettingButNeverUnder600Ms)
{
    // The result is the larger of the setting and 600: 200 and 0 are both raised to 600, while
    // 1000 passes unchanged.
    EXPECT_EQ(InlineScanner::repeatPauseMs(200), 600);
    EXPECT_EQ(InlineScanner::repeatPauseMs(1000), 1000);
    EXPECT_EQ(InlineScanner::repeatPauseMs(0), 600);
}

// With a pause of 2000 ms the scans fall at 0, 900 and 2100 ms. The second is inside the pause, so
// it beeps and flashes without adding. The third is 2100 ms after the first but only 1200 ms after
// the second, and it is added, so a repeat does not restart the pause.
TEST_F(Scanning, TheSameBottleWithinThePauseFlashesAgainButIsAddedOnce)
{
    container->notifier(scanPauseMillisecondsProvider).set(2000);
    present("5012345678900");
    ASSERT_EQ(lines(), (std::vector<std::pair<QString, qint64>>{{"Kestrel Gin — 70cl", 1}}));
    ASSERT_NE(scanner->flashCard(), nullptr);
    EXPECT_TRUE(scanner->flashCard()->flash().success);
    EXPECT_EQ(scanner->flashCard()->flash().headline, "Kestrel Gin");

    later(900);
    present("5012345678900");
    EXPECT_EQ(sounds->played, (std::vector<AlertSound>{AlertSound::scanBeep, AlertSound::scanBeep}))
        << "past the camera's 800 ms window the code is read again";
    EXPECT_EQ(lines(), (std::vector<std::pair<QString, qint64>>{{"Kestrel Gin — 70cl", 1}}));
    EXPECT_TRUE(scanner->flashCard()->flash().success);

    later(1200);
    present("5012345678900");
    EXPECT_EQ(lines(), (std::vector<std::pair<QString, qint64>>{{"Kestrel Gin — 70cl", 2}}));
}

TEST_F(Scanning, AnUnknownCodeSoundsRejectedAndKeepsItsCardUntilDismissedOrReplaced)
{
    // The spaces around the code are trimmed before lookup and display, as the card's detail below
    // shows.
    present(" 999 ");
    EXPECT_EQ(sounds->played, (std::vector<AlertSound>{AlertSound::scanBeep, AlertSound::scanRejected}));
    EXPECT_TRUE(lines().empty());
    ASSERT_NE(scanner->flashCard(), nullptr);
    EXPECT_FALSE(scanner->flashCard()->flash().success);
    EXPECT_EQ(scanner->flashCard()->flash().headline, "Barcode not recognised");
    EXPECT_EQ(scanner->flashCard()->flash().detail, "999");
    EXPECT_FALSE(scanner->camera()->lastAcceptedCode().has_value()) << "the same label is read again at once";
    // The clock has not moved, so this is read only because the rejected code was forgotten. Each
    // reading makes two sounds, which gives four.
    present("999");
    EXPECT_EQ(sounds->played.size(), 4u);

    // Real time, longer than a success card lasts, to show that a failure card has no such expiry.
    QTest::qWait(InlineScanner::kSuccessFlashMs + 200);
    ASSERT_NE(scanner->flashCard(), nullptr) << "a failure card stays";
    scanner->flashCard()->dismissButton()->click();
    EXPECT_TRUE(processUntil([&] { return scanner->flashCard() == nullptr; }));

    // Brings the failure card back first, so that the next scan has something to replace.
    present("999");
    present("5012345678900");
    ASSERT_NE(scanner->flashCard(), nullptr);
    EXPECT_TRUE(scanner->flashCard()->flash().success) << "a recognised scan replaces the orange card";
    EXPECT_TRUE(processUntil([&] { return scanner->flashCard() == nullptr; }, 3000)) << "and goes by itself";
}

// On the fake clock the chooser opens at 0 and is cancelled at 1000 ms. The code at 1500 is only
// 500 ms after the closing, inside the 800 ms window, and is ignored. At 1900 it is 900 ms after
// the closing and opens the chooser again, so the ignored reading did not extend the window.
TEST_F(Scanning, ACodeOfTwoVariantsAsksAndDropsCodesWhileAsking)
{
    present("111");
    ASSERT_TRUE(scanner->pickerOpen());
    VariantPickerDialog* picker = scanner->picker();
    EXPECT_EQ(picker->windowTitle(), "Select variant");
    ASSERT_EQ(picker->list()->count(), 2);
    EXPECT_EQ(picker->list()->item(0)->text(), "5cl");
    EXPECT_EQ(picker->list()->item(1)->text(), "70cl");

    later(1000);
    picker->cancelButton()->click();
    EXPECT_FALSE(scanner->pickerOpen());
    EXPECT_TRUE(lines().empty());
    later(500);
    present("111");
    EXPECT_FALSE(scanner->pickerOpen()) << "the camera's window starts again when the chooser closes";
    later(400);
    present("111");
    ASSERT_TRUE(scanner->pickerOpen());

    later(1000);
    present("5012345678900");
    EXPECT_TRUE(lines().empty()) << "a code while the chooser is open is dropped";
    QListWidget* list = scanner->picker()->list();
    // Row 1 is the rum, although its text is just "70cl"; the cart line proves which product was
    // chosen.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_FALSE(scanner->pickerOpen());
    EXPECT_EQ(lines(), (std::vector<std::pair<QString, qint64>>{{"Harbour Rum — 70cl", 1}}));
    EXPECT_EQ(scanner->flashCard()->flash().headline, "Harbour Rum");
}

TEST_F(Scanning, TheCloseControlRunsTheCloseAction)
{
    ASSERT_NE(scanner->camera()->closeButton(), nullptr);
    scanner->camera()->closeButton()->click();
    // The flag is set by the callback handed to the scanner's constructor, so the click has to
    // reach that callback.
    EXPECT_TRUE(closed);
}

} // namespace
