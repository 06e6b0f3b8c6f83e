/*
 * Checks both ends of pairing a customer display with a till. The scanner view takes a code from a
 * camera picture or typed text and passes the result to a callback; the tests feed it through a
 * hand-driven frame source and read the pairings the callback gathered. The dialog tests run on a
 * store fixture instead: they change sign-in, branding and pairing providers and watch the shown
 * code and the effective store id follow.
 */
#include "screens/pos/pair_display_dialog.h"
#include "screens/pos/pairing_scanner_view.h"

#include "models/pos/customer_display_pairing.h"
#include "providers/branding_provider.h"
#include "providers/device_providers.h"
#include "providers/pos/customer_display_providers.h"
#include "providers/pos/pos_settings.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"
#include "utils/qr_modules.h"
#include "widgets/qr_frame_source.h"
#include "widgets/scannable_qr_card.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ravelin;
using pos::PairingScannerView;
using test::processUntil;

namespace {

// A camera whose pictures the test hands it.
class HandHeldFrames : public ui::QrFrameSource {
public:
    bool hasCamera() const override { return true; }
    void start() override { started = true; }
    void stop() override { started = false; }
    // Emits whether or not the source is started, so a test can still push a picture after the
    // view has stopped the camera.
    void show(const QImage& picture) { emit frameArrived(picture); }
    bool started = false;
};

// The texts' QR codes side by side on white, each with its quiet zone.
QImage pictureOf(const QStringList& texts)
{
    // Each code gets a cell of 60 by 60 modules, 360 pixels a side. Drawing starts 4 modules in,
    // so a code up to 52 modules wide keeps a margin of 4 on both sides; a longer text with a
    // bigger code needs a bigger cell.
    constexpr int kScale = 6;
    QImage picture(texts.size() * 60 * kScale, 60 * kScale, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (int i = 0; i < texts.size(); ++i) {
        const QList<QList<bool>> modules = qrModules(texts[i], QrErrorCorrection::medium);
        for (int y = 0; y < modules.size(); ++y) {
            for (int x = 0; x < modules[y].size(); ++x) {
                if (modules[y][x])
                    painter.fillRect((i * 60 + 4 + x) * kScale, (4 + y) * kScale, kScale, kScale, Qt::black);
            }
        }
    }
    return picture;
}

// The callback captures this, so the object must stay where it was built.
struct ScannerView {
    explicit ScannerView(const QString& ownStore)
    {
        // The raw pointer is taken before the source is moved into the view, which then owns it;
        // frames is valid only while view lives.
        auto source = std::make_unique<HandHeldFrames>();
        frames = source.get();
        view = std::make_unique<PairingScannerView>(
            ownStore, [this](const CustomerDisplayPairing& p) { paired.append(p); }, std::move(source));
        view->show();
    }
    std::unique_ptr<PairingScannerView> view;
    HandHeldFrames* frames = nullptr;
    QList<CustomerDisplayPairing> paired;
};

const QString kCode = CustomerDisplayPairing{"s1", "t1", "Kestrel"}.pairingCode();

} // namespace

TEST(PairingScannerView, TypedCodesPairOrSayWhy)
{
    // With paired and error both empty, the input is ignored without a message, as for blanks
    // only.
    struct Case {
        const char* name;
        QString ownStore;
        QString typed;
        std::optional<CustomerDisplayPairing> paired;
        std::optional<QString> error;
    };
    // The own store decides how bars are read. Without one, "s1|t1|x" is refused because it has
    // more than two parts; with own store "s1" the same text becomes the till id as a whole.
    // "s1|t1" typed for own store "s2" names a different store and gets its own message.
    const Case cases[] = {
        {"a pairing code typed", "", kCode, CustomerDisplayPairing{"s1", "t1", "Kestrel"}, std::nullopt},
        {"store and till with blanks", "", "  s1 | t1 ", CustomerDisplayPairing{"s1", "t1", ""}, std::nullopt},
        {"two bars without an own store", "", "s1|t1|x", std::nullopt, PairingScannerView::kInvalidCode},
        {"two bars with an own store", "s1", "s1|t1|x", CustomerDisplayPairing{"s1", "s1|t1|x", ""}, std::nullopt},
        {"a till id alone, no own store", "", "t1", std::nullopt, PairingScannerView::kInvalidCode},
        {"a till id alone of the own store", "s1", "t1", CustomerDisplayPairing{"s1", "t1", ""}, std::nullopt},
        {"another store", "s2", "s1|t1", std::nullopt, PairingScannerView::kOtherStore},
        {"a path in the till id", "", "s1|t/../x", std::nullopt, PairingScannerView::kInvalidCode},
        {"a parent segment", "s1", "..", std::nullopt, PairingScannerView::kInvalidCode},
        {"blank after trimming", "", "s1| ", std::nullopt, PairingScannerView::kInvalidCode},
        {"blanks only", "", "   ", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScannerView scanner(c.ownStore);
        scanner.view->submitManual(c.typed);
        // value(0) on an empty list gives a default pairing, which matches the fallback on the
        // right, so the size check below is what proves that nothing was paired.
        EXPECT_EQ(scanner.paired.value(0), c.paired.value_or(CustomerDisplayPairing{}));
        EXPECT_EQ(scanner.paired.size(), c.paired ? 1 : 0);
        EXPECT_EQ(scanner.view->error(), c.error);
        EXPECT_EQ(scanner.view->errorLabel()->isVisible(), c.error.has_value());
    }
}

TEST(PairingScannerView, TheManualDialogSubmitsItsField)
{
    ScannerView scanner("s1");
    QDialog* dialog = scanner.view->showManualEntry();
    auto* field = dialog->findChild<QLineEdit*>("tillCode");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), "Shown under the QR on the till");
    // The blanks are trimmed and the store comes from the view's own "s1". A typed till id carries
    // no shop name, hence the empty third field.
    field->setText(" t9 ");
    dialog->findChild<QPushButton*>("pair")->click();
    EXPECT_EQ(scanner.paired, (QList<CustomerDisplayPairing>{{"s1", "t9", ""}}));
}

TEST(PairingScannerView, TheFirstPairingCodeOfACameraPictureIsTakenOnce)
{
    ScannerView scanner("");
    EXPECT_TRUE(scanner.frames->started);
    // Shaped like a pairing code, but with a slash in the till id, so it must be passed over just
    // like the web address beside it.
    const QString other = R"({"t":"cdpair","storeId":"s1","tillId":"a/b"})";
    scanner.frames->show(pictureOf({"https://example.com", other}));
    test::processFor(300);
    EXPECT_TRUE(scanner.paired.isEmpty()) << "codes that are not pairings are ignored";
    EXPECT_EQ(scanner.view->error(), std::nullopt);

    scanner.frames->show(pictureOf({kCode, CustomerDisplayPairing{"s1", "t2", ""}.pairingCode()}));
    ASSERT_TRUE(processUntil([&] { return !scanner.paired.isEmpty(); }));
    // Either till will do: the test does not fix which of two codes in one picture is found first.
    EXPECT_TRUE(scanner.paired.first().tillId == "t1" || scanner.paired.first().tillId == "t2");
    // Once a pairing is taken, neither a late detection nor another picture may call the callback
    // again.
    scanner.view->takeDetection({kCode});
    scanner.frames->show(pictureOf({kCode}));
    EXPECT_EVENTUALLY_EQ(scanner.paired.size(), 1);
    EXPECT_FALSE(scanner.frames->started);
}

TEST(PairingScannerView, WithoutACameraThePreviewSaysSoAndTypingStays)
{
    struct NoCamera : HandHeldFrames {
        bool hasCamera() const override { return false; }
    };
    QList<CustomerDisplayPairing> paired;
    // The view is built directly because ScannerView supplies a source with a camera. The list is
    // declared first so that it outlives the callback that refers to it.
    PairingScannerView view("", [&](const CustomerDisplayPairing& p) { paired.append(p); }, std::make_unique<NoCamera>());
    EXPECT_EQ(view.preview()->text(), "No camera found on this device — enter the code manually.");
    view.submitManual("s1|t1");
    EXPECT_EQ(paired.size(), 1);
}

namespace {

class TillPairingDialog : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        test::await(boxes.open(QStringLiteral("device_info")));
        start();
    }
    // Belongs to the derived fixture, so it and a dialog parented to it are destroyed before the
    // base's container.
    QWidget parent;
};

} // namespace

TEST_F(TillPairingDialog, TheDialogSwitchesPublishingOnAndShowsTheCodeOnceTheTillHasAStore)
{
    // Opened before signing in: publishing is switched on at once, while the code stays empty for
    // want of a store.
    pos::PairDisplayDialog* dialog = pos::showPairCustomerDisplayDialog(*container, &parent);
    EXPECT_TRUE(container->read(customerDisplayEnabledProvider));
    EXPECT_NE(dialog->findChild<QWidget*>("noStorePanel"), nullptr);
    EXPECT_TRUE(dialog->shownCode().isEmpty());

    signIn();
    container->notifier(brandingProvider).set({.shopName = QStringLiteral("Kestrel Spirits")});
    ASSERT_TRUE(processUntil([&] { return !dialog->shownCode().isEmpty(); }));
    const QString deviceId = container->read(deviceIdProvider);
    // The first non-empty code need not be the final one, so this waits until store, device id and
    // shop name all match.
    ASSERT_TRUE(processUntil([&] {
        return CustomerDisplayPairing::tryParse(dialog->shownCode())
            == CustomerDisplayPairing{kStoreId, deviceId, "Kestrel Spirits"};
    }));
    auto* card = dialog->findChild<ui::ScannableQrCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->code(), dialog->shownCode());
    EXPECT_EQ(dialog->findChild<QLabel*>("tillCode")->text(), deviceId);
}

TEST_F(TillPairingDialog, ThePairedStoreWinsOnTheDisplayDevice)
{
    signIn();
    EXPECT_EQ(container->read(customerDisplayStoreIdProvider), kStoreId);
    // The paired store overrides the signed-in one, and clearing it to nullopt restores the
    // fallback.
    container->notifier(customerDisplayPairedStoreProvider).set(QStringLiteral("other_store"));
    EXPECT_EQ(container->read(customerDisplayStoreIdProvider), "other_store");
    container->notifier(customerDisplayPairedStoreProvider).set(std::nullopt);
    EXPECT_EQ(container->read(customerDisplayStoreIdProvider), kStoreId);
}
