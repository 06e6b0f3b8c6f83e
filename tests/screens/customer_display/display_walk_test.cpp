/*
 * Walks one sale through a till and its customer display, run as two complete applications in one
 * process that meet only in the shop's stored documents. The fixture starts the till with its
 * shell; the test starts the display later, pairs it, and then works the till's widgets while
 * polling what the display shows, and the other way round. The walk runs once for each kind of
 * store, embedded and cloud. Its steps build on each other: pairing, scanning, e-mail, payment,
 * printing, and finally the display going silent.
 */
#include "app/main_window.h"
#include "app/ravelin_app.h"
#include "fakes/fake_firestore.h"
#include "models/pos/customer_display_pairing.h"
#include "navigation/router.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/box_store.h"
#include "platform/cloud/firestore_rest_store.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "platform/screen_wake_lock.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/accounts/staff_providers.h"
#include "providers/area_registry.h"
#include "providers/auth_provider.h"
#include "providers/device_providers.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/pos/pos_settings.h"
#include "providers/print_dialog_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/shell/till_idle_providers.h"
#include "registry/application_areas.h"
#include "screens/customer_display/customer_display_screen.h"
#include "screens/customer_display/customer_display_view.h"
#include "screens/customer_display/display_sale_views.h"
#include "screens/pos/barcode_entry_dialog.h"
#include "screens/pos/cart_panel.h"
#include "screens/pos/pair_display_dialog.h"
#include "screens/pos/pairing_scanner_view.h"
#include "screens/pos/pos_new_screen.h"
#include "screens/pos/product_browser.h"
#include "screens/pos/till_fixture.h"
#include "screens/shell/content_area.h"
#include "screens/shell/shell_screen.h"
#include "support/cloud/cloud_test_support.h"
#include "support/desktop_stand_ins.h"
#include "support/source_tree.h"
#include "support/wait.h"
#include "utils/qr_modules.h"
#include "widgets/busy_button.h"
#include "widgets/qr_frame_source.h"
#include "widgets/scannable_qr_card.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pos;
using namespace std::chrono_literals;
using test::await;
using test::processUntil;

namespace {

class WalkWakeLock : public platform::ScreenWakeLock {
public:
    void setOn(bool) override {}
};

// The display's camera, showing the pictures the test holds up to it.
class HeldUpFrames : public ui::QrFrameSource {
public:
    bool hasCamera() const override { return true; }
    void start() override {}
    void stop() override {}
    // Delivers a picture as if the camera had just captured it; nothing arrives unless the test
    // calls this.
    void show(const QImage& picture) { emit frameArrived(picture); }
};

// Draws the code with the blank margin of four modules that a QR code needs on each side, hence
// the 8 added to the side and the 4 added to each position. A code of 21 modules gives 29 × 6 =
// 174 pixels a side.
QImage pictureOf(const QString& text)
{
    constexpr int kScale = 6;
    const QList<QList<bool>> modules = qrModules(text, QrErrorCorrection::medium);
    const int side = int(modules.size()) + 8;
    QImage picture(side * kScale, side * kScale, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (int y = 0; y < modules.size(); ++y) {
        for (int x = 0; x < modules[y].size(); ++x) {
            if (modules[y][x])
                painter.fillRect((4 + x) * kScale, (4 + y) * kScale, kScale, kScale, Qt::black);
        }
    }
    return picture;
}

// The bytes are taken by value because a coroutine keeps its parameters in its own frame. As a
// free function it needs no lambda closure to stay alive, just the list.
QCoro::Task<> notePrint(QList<QByteArray>* printed, QByteArray pdf)
{
    printed->append(std::move(pdf));
    co_return;
}

enum class StoreKind { embedded, cloud };

// The till as the program runs it, and beside it a customer display: a second device
// with its own preferences, boxes and device id, signed in with the shop's member
// account and in display mode, with no online-store connection of its own. Each device
// reaches the shop's documents through a store of its own: an instance of the embedded
// store on one file, or a client of the fake cloud database, which keeps its documents
// in that same file.
class DisplayWalk : public test::TillShellFixture, public ::testing::WithParamInterface<StoreKind> {
protected:
    void SetUp() override
    {
        if (GetParam() == StoreKind::cloud) {
            cloud = std::make_unique<fakes::FakeFirestore>(dir.filePath("store.sqlite"), "demo-ravelin", "ravelin-eu");
            // The fake is given the index definitions from the source tree, not a list made up for
            // the test.
            cloud->indexes().addFile(test::sourcePath(QStringLiteral("firestore.indexes.json")));
        }
        // The till's clock starts at the store's own time, so that the display's sign of
        // life (in the store's time) can be aged by moving it on.
        now = QDateTime::currentDateTime();
        TillFixture::SetUp();
        const QString shopLocation = shop.addLocation("Shop");
        const QString gin = shop.addProduct("Kestrel Gin", {"30.00"});
        // These two barcodes are the ones scanned during the walk.
        shop.variant(shop.product(gin).variantIds[0]).barcode = "5098765432109";
        const QString rum = shop.addProduct("Harbour Rum", {"25.00"});
        shop.variant(shop.product(rum).variantIds[0]).barcode = "5012345678900";
        std::vector<state::ProviderOverride> tillOverrides{
            state::overrideWithValue(pdfPrintDialogProvider,
                PdfPrintDialog([this](QByteArray pdf, QString) { return notePrint(&printed, std::move(pdf)); })),
            state::overrideWithValue<std::shared_ptr<platform::ScreenWakeLock>>(
                screenWakeLockProvider, std::make_shared<WalkWakeLock>()),
        };
        // For the embedded kind no store is overridden here, and the till keeps the one that
        // startOnStore provides.
        if (cloud) {
            tillOverrides.push_back(
                state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, cloudStore("till")));
        }
        startOnStore(std::move(tillOverrides));
        container->notifier(shopLocationIdProvider).set(shopLocation);
        showShell();
    }
    void TearDown() override
    {
        // The display uses the fixture's network object and store file, so it is stopped before
        // those are taken down.
        stopDisplay();
        TillShellFixture::TearDown();
    }

    void startDisplay()
    {
        ASSERT_TRUE(displayDir.isValid());
        displayPrefs = std::make_shared<platform::Preferences>(displayDir.filePath("prefs.ini"));
        // Written before the application is built, so that it finds itself in display mode from
        // its first start.
        displayPrefs->setBool("customer_display_mode", true);
        std::shared_ptr<platform::DocumentStore> displayStore = cloud
            ? cloudStore("display")
            : std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
        // Accounts are read from the shared file with either kind of store, while the second
        // device id keeps this sign-in apart from the till's.
        displayAuth = std::make_shared<platform::EmbeddedAuthService>(dir.filePath("store.sqlite"), "device-2");
        displayBoxes.init(displayDir.path());
        // The boxes are opened before the container exists, so providers find them ready when they
        // are first read.
        for (const QStringView name : platform::kStartupBoxes)
            await(displayBoxes.open(name.toString()));
        display = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue(preferencesProvider, displayPrefs),
            state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(
                secureStoreProvider, std::make_shared<platform::MemorySecureStore>()),
            state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, displayStore),
            state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider, displayAuth),
            state::overrideWithValue(boxStoreProvider, &displayBoxes),
            state::overrideWithValue<std::shared_ptr<platform::DesktopLauncher>>(
                desktopLauncherProvider, std::make_shared<test::RecordingLauncher>()),
            state::overrideWithValue(networkAccessProvider, &network),
            state::overrideWithValue(areaRegistryProvider, applicationAreas()),
            state::overrideWithValue<std::shared_ptr<platform::ScreenWakeLock>>(
                screenWakeLockProvider, std::make_shared<WalkWakeLock>()),
            state::overrideWithValue(pairingCameraProvider, std::function<std::unique_ptr<ui::QrFrameSource>()>([this] {
                // Ownership goes to the caller and the test keeps a plain pointer for holding up
                // pictures. It is valid only while the caller keeps the source, and a later call
                // of the factory replaces it.
                auto frames = std::make_unique<HeldUpFrames>();
                camera = frames.get();
                return frames;
            })),
        });
        await(displayAuth->signIn("owner@kestrel.example", "correct horse"));
        // The sign-in was made directly on the service, so the notifier is told to look again
        // before the application is built on it.
        display->notifier(authNotifierProvider).refresh();
        displayWindow = std::make_unique<app::MainWindow>();
        displayRoot = std::make_unique<app::RavelinApp>(*display, *displayWindow, app::RavelinApp::Options{60'000});
        displayWindow->resize(1024, 768);
        displayWindow->show();
    }
    // A device's client of the fake cloud database.
    std::shared_ptr<platform::DocumentStore> cloudStore(const QString& deviceId)
    {
        platform::FirestoreRestOptions options = test::fastOptions(cloud->baseUrl());
        // Gives the till and the display separate identities towards the one fake database.
        options.deviceId = deviceId;
        return std::make_shared<platform::FirestoreRestStore>(options, network, test::signedOut());
    }
    // The application refers to both the window and the container, so it goes first and the
    // container last. Calling this twice, or before the display was started, does no harm, and the
    // test relies on that when it stops the display before TearDown does.
    void stopDisplay()
    {
        displayRoot.reset();
        displayWindow.reset();
        display.reset();
    }
    CustomerDisplayScreen* displayScreen() const
    {
        // Null while the display is not running or is on another page. The helpers below pass that
        // on, so they can be polled at any moment.
        return displayRoot ? qobject_cast<CustomerDisplayScreen*>(displayRoot->currentPage()) : nullptr;
    }
    CustomerDisplayView* displayView() const { return displayScreen() ? displayScreen()->displayView() : nullptr; }
    bool displayShows(DisplayMode mode) const { return displayView() && displayView()->mode() == mode; }

    // Returns null when a wait runs out. The tab becomes active before its screen is laid out,
    // hence the second wait for a visible till in its wide layout.
    PosNewScreen* openTill()
    {
        root->router().go("/pos");
        if (!processUntil([&] { return tabs().activePath() == "/pos"; }))
            return nullptr;
        auto* till = qobject_cast<PosNewScreen*>(root->shell()->contentArea()->screen(tabs().activeTabId));
        if (!till || !processUntil([&] { return till->isVisible() && till->isWideLayout(); }))
            return nullptr;
        return till;
    }
    // Acts like a keyboard-wedge scanner, which types the code into the focused field and ends it
    // with Return.
    void wedgeScan(ProductBrowser* browser, const QString& code)
    {
        browser->scanButton()->click();
        BarcodeEntryDialog* entry = browser->barcodeDialog();
        ASSERT_NE(entry, nullptr);
        QTest::keyClicks(entry->field(), code);
        QTest::keyClick(entry->field(), Qt::Key_Return);
    }
    // Looks on the till's current page and skips hidden buttons. The null result lets callers poll
    // until the button appears.
    QPushButton* tillPageButton(const QString& text) const
    {
        for (QPushButton* button : root->currentPage()->findChildren<QPushButton*>()) {
            if (button->text() == text && button->isVisible())
                return button;
        }
        return nullptr;
    }
    QString tillDisplayButtonTip(PosNewScreen* till) const
    {
        return till->findChild<QToolButton*>("customerDisplayButton")->toolTip();
    }

    // Stays null for the embedded kind, and the rest of the fixture tests this pointer to choose
    // between the stores.
    std::unique_ptr<fakes::FakeFirestore> cloud;
    QTemporaryDir displayDir;
    std::shared_ptr<platform::Preferences> displayPrefs;
    std::shared_ptr<platform::EmbeddedAuthService> displayAuth;
    platform::BoxStore displayBoxes;
    std::unique_ptr<state::ProviderContainer> display;
    std::unique_ptr<app::MainWindow> displayWindow;
    std::unique_ptr<app::RavelinApp> displayRoot;
    HeldUpFrames* camera = nullptr;
    QList<QByteArray> printed;
};

TEST_P(DisplayWalk, ATillAndItsDisplayFollowOneSaleFromPairingToThePrintedReceipt)
{
    // The roles arrive asynchronously, and the staff member selected below needs the id of one of
    // them.
    ASSERT_TRUE(processUntil([&] { return !container->read(appRolesProvider).valueOr({}).isEmpty(); }));
    QString admin;
    for (const AppRole& role : container->read(appRolesProvider).valueOr({})) {
        if (role.name == "Admin")
            admin = role.id;
    }
    container->notifier(currentAppUserProvider).select(AppUser{"u7", "Sam Reid", AppUser::hashPin("1234"), admin, true, now});
    PosNewScreen* till = openTill();
    ASSERT_NE(till, nullptr);
    EXPECT_EQ(tillDisplayButtonTip(till), "Pair customer display");

    // The till shows its pairing code.
    till->findChild<QToolButton*>("customerDisplayButton")->click();
    PairDisplayDialog* pairing = nullptr;
    // The dialog may open before its code is ready, so the wait covers both.
    ASSERT_TRUE(processUntil([&] {
        pairing = till->findChild<PairDisplayDialog*>();
        return pairing && !pairing->shownCode().isEmpty();
    }));
    const QString code = pairing->shownCode();
    const std::optional<CustomerDisplayPairing> parsed = CustomerDisplayPairing::tryParse(code);
    ASSERT_TRUE(parsed.has_value());
    const QString tillId = container->read(deviceIdProvider);
    EXPECT_EQ(parsed->tillId, tillId);
    pairing->close();

    // The display starts in display mode on the pairing view and is paired by the QR code.
    startDisplay();
    // The camera pointer is set when the pairing view asks for its source, so it has to be there
    // before a picture can be held up.
    ASSERT_TRUE(processUntil([&] { return displayScreen() && displayScreen()->pairingView() && camera; }));
    EXPECT_EQ(displayRoot->router().location(), "/customer-display");
    EXPECT_NE(display->read(deviceIdProvider), tillId) << "a device of its own";
    camera->show(pictureOf(code));
    ASSERT_TRUE(processUntil([&] { return displayView() != nullptr; }));
    EXPECT_EQ(display->read(customerDisplayPairedStoreProvider), parsed->storeId);
    EXPECT_EQ(display->read(customerDisplayPairedTillProvider), tillId);

    // Its sign of life turns the till's button green.
    EXPECT_TRUE(processUntil([&] { return tillDisplayButtonTip(till) == "Customer display connected"; }, 10000));

    // Unpaired from its settings, it is paired again by the typed code.
    displayScreen()->showDisplaySettings()->findChild<QPushButton*>("unpairTill")->click();
    ASSERT_TRUE(processUntil([&] { return displayScreen()->pairingView() != nullptr; }));
    // The typed form is the store and the till separated by a bar, and spaces around the bar are
    // accepted.
    displayScreen()->pairingView()->submitManual(parsed->storeId + " | " + tillId);
    ASSERT_TRUE(processUntil([&] { return displayShows(DisplayMode::welcome); }));

    // Two lines: the selling view, the last line first.
    wedgeScan(till->browser(), "5098765432109");
    wedgeScan(till->browser(), "5012345678900");
    // The two scans may reach the display one after the other, so the whole list is compared on
    // each try; a view showing just the first line does not end the wait.
    ASSERT_TRUE(processUntil([&] {
        if (!displayShows(DisplayMode::selling))
            return false;
        QStringList titles;
        for (QLabel* label : displayView()->current()->findChildren<QLabel*>("lineTitle"))
            titles.append(label->text());
        return titles == QStringList({"Harbour Rum", "Kestrel Gin"});
    }, 10000));

    // The customer's e-mail reaches the till's cart and comes back confirmed.
    auto* selling = qobject_cast<SellingView*>(displayView()->current());
    ASSERT_NE(selling, nullptr);
    QTest::keyClicks(selling->emailField(), "ann@example.com");
    QTest::keyClick(selling->emailField(), Qt::Key_Return);
    // First the address must arrive in the till's cart. The wait after it covers the way back,
    // when the till's document names the address and the display changes its confirmation.
    ASSERT_TRUE(processUntil([&] { return cart().state().customerEmail == "ann@example.com"; }, 10000));
    EXPECT_TRUE(processUntil([&] {
        auto* label = displayView()->current()->findChild<QLabel*>("emailConfirmText");
        return label && label->text() == "Your receipt will be emailed to ann@example.com.";
    }, 10000));

    // Paid in cash: the payment stage while the order is made, then the paid view.
    shop.answerLate("draftOrderCreate", 1500);
    CartPanel* cartPanel = till->cartPanel();
    ASSERT_TRUE(processUntil([&] { return cartPanel->checkoutButton() && cartPanel->checkoutButton()->isEnabled(); }));
    cartPanel->checkoutButton()->click();
    ASSERT_TRUE(reaches("/pos/payment"));
    // The two products cost 30.00 and 25.00, so 60 covers the 55.00 due in cash.
    QTest::keyClicks(root->currentPage()->findChild<QLineEdit*>(), "60");
    ASSERT_TRUE(processUntil([&] { return tillPageButton("Accept cash payment") != nullptr; }));
    tillPageButton("Accept cash payment")->click();
    ASSERT_TRUE(processUntil([&] { return displayShows(DisplayMode::payment); }, 10000));
    EXPECT_EQ(displayView()->current()->findChild<QLabel*>("paymentTitle")->text(), "Processing…");
    ASSERT_TRUE(processUntil([&] { return displayShows(DisplayMode::paid); }, 20000));
    // Waited for apart from the paid mode, because the view can turn to paid before the status
    // page's address is known.
    ASSERT_TRUE(processUntil([&] { return displayView()->current()->findChild<ui::ScannableQrCard*>() != nullptr; }, 10000))
        << "the order's status page";
    EXPECT_TRUE(displayView()->current()->findChild<ui::ScannableQrCard*>()->code().startsWith("http"));

    // "Print my receipt" prints the receipt at the till.
    auto* paid = qobject_cast<PaidView*>(displayView()->current());
    ASSERT_NE(paid, nullptr);
    paid->printButton()->click();
    EXPECT_EQ(paid->printButton()->text(), "Printing at the counter…");
    // The request travels through the document to the till, which makes the PDF and hands it to
    // the replaced print dialog.
    ASSERT_TRUE(processUntil([&] { return printed.size() == 1; }, 20000));
    EXPECT_TRUE(printed.first().startsWith("%PDF"));
    const QString document = collection("pos_live/" + tillId);
    // The till marks the request as fulfilled in the same map that the display wrote its request
    // to.
    EXPECT_TRUE(processUntil(
        [&] { return await(store->get(document)).data.value("printRequest").toMap().contains("fulfilledAt"); }, 10000));

    // The display stops; once its last sign of life is over 100 seconds old the till says so.
    stopDisplay();
    // The display is stopped first, since a running one would keep writing fresh signs of life.
    // The last one was written no later than the present, so moving the till's clock 101 s ahead
    // puts it past the 100 s limit.
    now = QDateTime::currentDateTime().addSecs(101);
    ASSERT_NE(tillPageButton("Done"), nullptr);
    tillPageButton("Done")->click();
    ASSERT_TRUE(reaches("/pos"));
    wedgeScan(till->browser(), "5098765432109");
    EXPECT_TRUE(processUntil([&] { return tillDisplayButtonTip(till).startsWith("Customer display NOT connected"); }, 10000));
}

// The generator names the runs after their store, so a failure shows at once which kind it belongs
// to.
INSTANTIATE_TEST_SUITE_P(Stores, DisplayWalk, ::testing::Values(StoreKind::embedded, StoreKind::cloud),
    [](const ::testing::TestParamInfo<StoreKind>& info) {
        return std::string(info.param == StoreKind::cloud ? "CloudStore" : "EmbeddedStore");
    });

} // namespace
