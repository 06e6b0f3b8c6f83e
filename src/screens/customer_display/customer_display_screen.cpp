/*
 * Switches one window between pairing the device with a till and showing that till's sale. Pairing
 * and unpairing only write providers; the subscription made in the constructor brings the change
 * back to showBody(), which takes down the old body, its subscriptions and the heartbeat before
 * building the next. While a till is shown, sessions and branding flow into the view, and the
 * customer's e-mail and print requests flow out to the live repository as detached writes whose
 * failures go to the crash log.
 */
#include "screens/customer_display/customer_display_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "platform/one_shot_timer.h"
#include "providers/branding_provider.h"
#include "providers/device_providers.h"
#include "providers/platform_providers.h"
#include "providers/pos/customer_display_providers.h"
#include "providers/pos/pos_settings.h"
#include "providers/remote_image_cache_provider.h"
#include "providers/shell/till_idle_providers.h"
#include "providers/store_id_provider.h"
#include "repositories/pos/firestore_pos_live_repository.h"
#include "screens/customer_display/customer_display_view.h"
#include "screens/customer_display/help/customer_display_help.h"
#include "screens/pos/pairing_scanner_view.h"
#include "services/product_thumbnails.h"
#include "services/shell/wakelock_coordinator.h"
#include "widgets/discard_later.h"
#include "widgets/plain_label.h"
#include "widgets/qr_frame_source.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

constexpr int kThumbSize = 48;

// A display's write that nobody waits for: its failure is noted, never shown to the
// customer, and the next write catches up.
QCoro::Task<> quietly(QCoro::Task<> write, QString what)
{
    // The task was passed by value and is moved into the await, so this coroutine owns the write
    // until it ends. Starting the returned task detached therefore needs nothing from the caller's
    // stack.
    try {
        co_await std::move(write);
    } catch (const std::exception& e) {
        platform::CrashLog::breadcrumb(QStringLiteral("Customer display: %1: %2").arg(what, errorMessage(e)));
    }
}

} // namespace

// The provider yields a factory, not a source: each pairing view gets a frame source of its own,
// also when the device is paired and unpaired repeatedly.
const state::Provider<std::function<std::unique_ptr<ui::QrFrameSource>()>> pairingCameraProvider(
    QStringLiteral("pairingCameraProvider"), [](state::Ref&) {
        return std::function<std::unique_ptr<ui::QrFrameSource>()>(
            [] { return std::make_unique<ui::CameraFrameSource>(); });
    });

CustomerDisplayScreen::CustomerDisplayScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , wakelock_(container.read(wakelockCoordinatorProvider))
    , heartbeat_(container.read(timerFactoryProvider)())
{
    setObjectName(QStringLiteral("customerDisplayScreen"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // The destructor releases under this same reason, so the two calls must keep using one
    // constant.
    wakelock_->acquire(kWakeLockReason);

    settings_ = new QToolButton(this);
    settings_->setObjectName(QStringLiteral("displaySettings"));
    settings_->setToolTip(QStringLiteral("Display settings"));
    settings_->setIcon(ui::materialIcon(QStringLiteral("settings"), palette().color(QPalette::WindowText), 24));
    settings_->setAutoRaise(true);
    auto* faint = new QGraphicsOpacityEffect(settings_);
    faint->setOpacity(0.18);
    settings_->setGraphicsEffect(faint);
    connect(settings_, &QToolButton::clicked, this, [this] { showDisplaySettings(); });

    // The first body comes from a direct read, and the listener then follows changes. Hearing the
    // same till again costs nothing, because showBody() returns early.
    showBody(container_.read(customerDisplayPairedTillProvider));
    tillSubscription_ = container_.listen(customerDisplayPairedTillProvider,
        [this](const auto&, const std::optional<QString>& till) { showBody(till); }, false, this);
}

CustomerDisplayScreen::~CustomerDisplayScreen()
{
    // The heartbeat's callback captures this, so it is stopped before the members go.
    heartbeat_->cancel();
    wakelock_->release(kWakeLockReason);
}

void CustomerDisplayScreen::showBody(const std::optional<QString>& tillId)
{
    // An empty id counts as unpaired, so "" and no value both lead to the pairing view and compare
    // equal below.
    const std::optional<QString> till = tillId && !tillId->isEmpty() ? tillId : std::nullopt;
    // The test of body_ lets the first call through: shownTill_ starts empty, so on an unpaired
    // device the comparison alone would already match and no body would be built.
    if (body_ && till == shownTill_)
        return;
    shownTill_ = till;
    // These listeners hold a plain pointer to the old view, so they must end before it is
    // discarded.
    bodySubscriptions_.clear();
    heartbeat_->cancel();
    // A successful scan can lead here through the provider, with the old view's callback still on
    // the stack, which is why the view is not deleted on the spot.
    ui::discardLater(body_);
    pairing_ = nullptr;
    display_ = nullptr;
    if (thumbnails_) {
        thumbnails_->deleteLater();
        thumbnails_ = nullptr;
    }

    if (!till) {
        auto onPaired = [this](const CustomerDisplayPairing& pairing) {
            // The store is set before the till, because it is the till's change that rebuilds the
            // body; by then both halves of the pairing are in place.
            container_.notifier(customerDisplayPairedStoreProvider).set(pairing.storeId);
            container_.notifier(customerDisplayPairedTillProvider).set(pairing.tillId);
        };
        pairing_ = new PairingScannerView(
            container_.read(storeIdProvider), std::move(onPaired), container_.read(pairingCameraProvider)(), this);
        body_ = pairing_;
    } else {
        thumbnails_ = new ProductThumbnails(container_.read(networkAccessProvider),
            container_.read(remoteImageCacheProvider), QSize(kThumbSize, kThumbSize), this);
        // The callbacks keep their own copy of the id, so they write to the till this view was
        // made for and do not depend on shownTill_.
        const QString paired = *till;
        auto onEmail = [this, paired](const QString& email) {
            // The repository is read at the moment of use, not when the view is built. Without
            // one, the request is dropped.
            if (const auto repository = container_.read(customerDisplayLiveRepositoryProvider)) {
                platform::startDetached(quietly(repository->setCustomerEmail(paired, email),
                                            QStringLiteral("handing over the e-mail")),
                    QStringLiteral("customer display"));
            }
        };
        auto onPrint = [this, paired] {
            if (const auto repository = container_.read(customerDisplayLiveRepositoryProvider)) {
                // Each request carries a fresh id, which tells a second request apart from the
                // first.
                platform::startDetached(quietly(repository->requestPrint(paired, platform::uuidV4()),
                                            QStringLiteral("asking for the receipt")),
                    QStringLiteral("customer display"));
            }
        };
        display_ = new CustomerDisplayView(PosDisplayBranding::of(container_.read(brandingProvider)),
            DisplayClock{container_.read(clockProvider), container_.read(timerFactoryProvider)}, thumbnails_,
            std::move(onEmail), std::move(onPrint), this);
        body_ = display_;
        CustomerDisplayView* view = display_;
        bodySubscriptions_.push_back(container_.listen(
            customerDisplaySessionProvider,
            [view](const auto&, const state::AsyncValue<std::optional<PosLiveSession>>& next) {
                // A state without a value leaves the last session on screen. A value that holds no
                // session is passed on, and the view then returns to the welcome.
                if (next.hasValue())
                    view->setSession(*next.value());
            },
            true, view));
        bodySubscriptions_.push_back(container_.listen(
            brandingProvider,
            [view](const auto&, const BrandingConfig& branding) { view->setBranding(PosDisplayBranding::of(branding)); },
            false, view));
        beat();
    }
    layout_->addWidget(body_);
    // The button was created before this body and sits outside the layout, so the newer sibling
    // would cover it unless it is raised.
    settings_->raise();
    placeSettings();
}

void CustomerDisplayScreen::beat()
{
    // Ends the chain when no till is shown, as nothing below re-arms the timer then.
    if (!shownTill_)
        return;
    if (const auto repository = container_.read(customerDisplayLiveRepositoryProvider)) {
        platform::startDetached(
            quietly(repository->markDisplaySeen(*shownTill_), QStringLiteral("writing its sign of life")),
            QStringLiteral("customer display"));
    }
    // The timer fires once, so each beat arms the next. This happens without waiting for the
    // write, and also when there was no repository, so a failed or skipped beat does not stop
    // later ones.
    heartbeat_->start(kHeartbeat, [this] { beat(); });
}

void CustomerDisplayScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSettings();
}

void CustomerDisplayScreen::placeSettings()
{
    settings_->adjustSize();
    // Keeps 8 pixels to the top and right edges: in a window 1280 wide, a button 40 wide lands at
    // x = 1232. It has to be repeated on every resize, since no layout holds the button.
    settings_->move(width() - settings_->width() - 8, 8);
}

QDialog* CustomerDisplayScreen::showDisplaySettings()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("displaySettingsDialog"));
    dialog->setWindowTitle(QStringLiteral("Customer display"));
    // The dialog deletes itself on closing, so the returned pointer must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(ui::boldPlainLabel(QStringLiteral("Customer display"), dialog));
    column->addWidget(ui::plainLabel(QStringLiteral("This device is running as a customer-facing display."), dialog));
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& text, const char* name, auto onClick) {
        auto* b = new QPushButton(text, dialog);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default otherwise, and Enter could then trigger one of
        // these actions.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, dialog, onClick);
        buttons->addWidget(b);
    };
    // Help opens after the dialog has closed, so the screen is checked once more before it serves
    // as the parent.
    QPointer<CustomerDisplayScreen> self(this);
    button(QStringLiteral("Help"), "help", [dialog, self] {
        dialog->close();
        if (self)
            showCustomerDisplayHelp(self);
    });
    button(QStringLiteral("Unpair till"), "unpairTill", [dialog, this] {
        // Store first, then till, as in pairing: clearing the till is what brings the pairing view
        // back. The dialog is a child of the screen, not of the body, so it outlives that swap and
        // can be closed afterwards.
        container_.notifier(customerDisplayPairedStoreProvider).set(std::nullopt);
        container_.notifier(customerDisplayPairedTillProvider).set(std::nullopt);
        dialog->close();
    });
    button(QStringLiteral("Exit display mode"), "exitDisplayMode", [dialog, this] {
        // The router leaves this screen; the dialog goes with it.
        dialog->close();
        container_.notifier(customerDisplayModeProvider).set(false);
    });
    button(QStringLiteral("Close"), "close", [dialog] { dialog->close(); });
    column->addLayout(buttons);
    // Returns at once instead of running a nested event loop, so sessions and heartbeats go on
    // behind the dialog.
    dialog->open();
    return dialog;
}

} // namespace ravelin::pos
