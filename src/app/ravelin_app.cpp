#include "app/ravelin_app.h"

#include "app/exit_guard.h"
#include "app/main_window.h"
#include "design/widgets/theme.h"
#include "design/widgets/zoom_style.h"
#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "navigation/routes.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/preferences.h"
#include "providers/alert_sound_provider.h"
#include "providers/area_registry.h"
#include "providers/auth_provider.h"
#include "providers/background_failures.h"
#include "providers/branding_provider.h"
#include "providers/config_provider.h"
#include "providers/kernel_settings.h"
#include "providers/shell/shell_settings.h"
#include "providers/pos/pos_settings.h"
#include "providers/device_providers.h"
#include "providers/platform_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/accounts/staff_providers.h"
#include "providers/shell/till_idle_providers.h"
#include "providers/store_cloud_config_notifier.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/shell/screen_registry.h"
#include "screens/shell/shell_screen.h"
#include "services/online_store/catalogue_updates.h"
#include "services/shell/till_idle_controller.h"
#include "state/provider_container.h"
#include "widgets/container_of.h"
#include "widgets/plain_pages.h"
#include "widgets/transient_message.h"
#include "widgets/wheel_guard.h"
#include "screens/shell/update_banner.h"

#include <QApplication>
#include <QMouseEvent>
#include <QShortcut>
#include <QTimer>

namespace ravelin::app {

RavelinApp::RavelinApp(state::ProviderContainer& container, MainWindow& window, Options options, QObject* parent)
    : QObject(parent)
    , container_(container)
    , window_(&window)
    , options_(options)
    , areas_(container.read(areaRegistryProvider))
    , router_(routeTableOf(areas_))
    , platformPalette_(QApplication::palette())
    , baseFont_(QApplication::font())
{
    ui::attachContainer(&window, &container);
    shell::initTabManagerLookup(container_);
    new ExitGuard(window, container, [this]() -> QWidget* { return page_; });
    // Above every page, the full width of the window; it takes no room while hidden.
    window.setMenuWidget(new ui::UpdateBanner(container, &window));
    installZoomShortcuts();
    // Installed first so that the idle watch below, asked first, still sees every turn.
    qApp->installEventFilter(new ui::WheelGuard(this));
    qApp->installEventFilter(this);

    connect(&router_, &navigation::Router::locationChanged, this, &RavelinApp::showLocation);

    const auto refresh = [this](const auto&, const auto&) { updateRouterState(); };
    subscriptions_.push_back(container_.listen(
        authNotifierProvider,
        [this](const std::optional<AuthStatus>& previous, const AuthStatus& next) {
            updateRouterState();
            onAuthChanged(previous, next);
        },
        true));
    subscriptions_.push_back(container_.listen(appUsersProvider, refresh));
    subscriptions_.push_back(container_.listen(unreadableStaffProvider, refresh));
    subscriptions_.push_back(container_.listen(currentAppUserProvider, refresh));
    subscriptions_.push_back(container_.listen(customerDisplayModeProvider, refresh));
    // A write that ran on after its action has nobody else to tell when it fails.
    subscriptions_.push_back(container_.listen(backgroundFailuresProvider, [this](const auto&, const BackgroundFailure& failure) {
        if (window_ && !failure.message.isEmpty())
            ui::showTransientMessage(window_, failure.message, ui::MessageTone::Error);
    }));
    // The connection settings name the store the suppliers sync writes to, so it waits
    // for them. A connection saved (in setup or in Settings) brings the catalogue it
    // names when this run has none from it yet: after a failed download, for a new store
    // or token.
    subscriptions_.push_back(container_.listen(configProvider, [this](const auto& previous, const auto& next) {
        if (window_ && window_->hasShownFirstFrame())
            syncSuppliersWith(container_.read(productsProvider));
        if (!previous || !previous->isData() || !next.isData() || *previous->valueOrNull() == *next.valueOrNull())
            return;
        if (next.valueOrNull()->has_value())
            container_.notifier(productsProvider).downloadIfStale();
    }));
    // The catalogue is read once the window has shown its first frame, so that decoding
    // a long cache never competes with the start.
    if (window.hasShownFirstFrame())
        listenToCatalogue();
    else
        connect(&window, &MainWindow::firstFrameShown, this, &RavelinApp::listenToCatalogue);
    const auto theme = [this](const auto&, const auto&) { applyTheme(); };
    subscriptions_.push_back(container_.listen(appThemeModeProvider, theme));
    subscriptions_.push_back(container_.listen(brandingProvider, theme));
    subscriptions_.push_back(container_.listen(
        uiZoomProvider, [this](const auto&, const double& factor) { applyZoom(factor); }, true));
    // The sound service's scan switch follows the device's "Beep on scan" setting.
    subscriptions_.push_back(container_.listen(
        scanBeepEnabledProvider,
        [this](const auto&, const bool& on) { container_.read(alertSoundServiceProvider)->setScanBeepEnabled(on); },
        true));
    applyTheme();
    updateRouterState();
    showLocation(router_.location(), router_.arguments());
}

RavelinApp::~RavelinApp()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

shell::ShellScreen* RavelinApp::shell() const { return shell_.data(); }

void RavelinApp::listenToCatalogue()
{
    subscriptions_.push_back(container_.listen(
        productsProvider, [this](const auto&, const state::AsyncValue<Catalogue>& next) { syncSuppliersWith(next); },
        true));
}

void RavelinApp::syncSuppliersWith(const state::AsyncValue<Catalogue>& products)
{
    // Every supplier name the catalogue carries becomes a supplier of the store. Each
    // list is synced for the records the last synced list did not hold (a download's
    // new page, a patched product), so a long catalogue is not walked per change.
    if (container_.read(authNotifierProvider) != AuthStatus::loggedIn) {
        suppliersSyncedFor_.reset();
        return;
    }
    // The store is known only once the connection settings have loaded, often after
    // the cached catalogue: the sync waits for it (the settings' listener comes back
    // here), and a new store takes every name.
    const QString storeId = container_.read(listenerStoreIdProvider);
    if (!products.isData() || storeId.isEmpty())
        return;
    if (storeId != suppliersStoreId_) {
        suppliersSyncedFor_.reset();
        suppliersStoreId_ = storeId;
    }
    const Catalogue& list = *products.valueOrNull();
    if (!suppliersSyncedFor_)
        suppliersSyncedFor_.emplace();
    const Catalogue fresh = suppliersSyncedFor_->freshIn(list);
    if (!fresh.isEmpty())
        platform::startDetached(
            container_.notifier(suppliersProvider).syncFromProducts(fresh), QStringLiteral("suppliers-sync"));
}

void RavelinApp::updateRouterState()
{
    navigation::RouterState state;
    state.authStatus = container_.read(authNotifierProvider);
    const bool selected = container_.read(currentAppUserProvider).has_value();
    // Staff documents that cannot be read still mean the store has staff users.
    const bool usersExist
        = !container_.read(appUsersProvider).valueOr({}).isEmpty() || container_.read(unreadableStaffProvider) > 0;
    state.hasActiveUser = selected;
    state.needsUserSelection = usersExist && !selected;
    state.customerDisplayMode = container_.read(customerDisplayModeProvider);
    router_.setState(state);
    // Runs on every change the root follows; it does nothing while the sync runs, and
    // attaches once the account is linked to a store.
    if (state.authStatus == AuthStatus::loggedIn)
        container_.read(storeCloudConfigNotifierProvider)->startLiveSync();
}

void RavelinApp::onAuthChanged(std::optional<AuthStatus> previous, AuthStatus next)
{
    if (next == AuthStatus::loggedOut) {
        container_.read(storeCloudConfigNotifierProvider)->stopLiveSync();
        container_.notifier(currentAppUserProvider).select(std::nullopt);
        return;
    }
    if (next == AuthStatus::loggedIn && previous != AuthStatus::loggedIn) {
        if (window_ && window_->hasShownFirstFrame())
            syncSuppliersWith(container_.read(productsProvider));
        platform::startDetached(afterSignIn(QPointer<RavelinApp>(this)), QStringLiteral("sign-in"));
    }
}

QCoro::Task<> RavelinApp::afterSignIn(QPointer<RavelinApp> self)
{
    // A device that never stored a store address takes the shop's shared
    // configuration once; a failure of that pull is dropped.
    if (!self->container_.read(preferencesProvider)->contains(kernel_settings::kStoreUrl.key)) {
        const auto mirror = self->container_.read(storeCloudConfigNotifierProvider);
        try {
            co_await mirror->pull();
        } catch (...) {
            platform::CrashLog::breadcrumb(QStringLiteral("The first pull of the store configuration failed: ")
                + errorMessage(std::current_exception()));
        }
        if (!self)
            co_return;
    }
    // A catalogue cached today is fresh enough; otherwise it is downloaded a little
    // later, once sign-in has settled, and only if still signed in then.
    const auto cachedAt = self->container_.read(productsCachedAtProvider);
    const QDateTime now = self->container_.read(clockProvider)();
    if (cachedAt && cachedAt->toLocalTime().date() == now.date())
        co_return;
    QTimer::singleShot(self->options_.catalogueDownloadDelayMs, self, [self] {
        if (!self || self->container_.read(authNotifierProvider) != AuthStatus::loggedIn)
            return;
        platform::startDetached(self->container_.notifier(productsProvider).downloadAll(), QStringLiteral("catalogue"));
    });
}

void RavelinApp::applyTheme()
{
    const BrandingConfig branding = container_.read(brandingProvider);
    QApplication::setPalette(design::themePalette(branding, container_.read(appThemeModeProvider), platformPalette_));
    if (window_)
        window_->setWindowTitle(branding.shopName);
}

void RavelinApp::applyZoom(double factor)
{
    QFont font = baseFont_;
    if (baseFont_.pointSizeF() > 0)
        font.setPointSizeF(baseFont_.pointSizeF() * factor);
    else
        font.setPixelSize(qMax(1, int(baseFont_.pixelSize() * factor)));
    QApplication::setFont(font);
    const auto* current = qobject_cast<const design::ZoomStyle*>(QApplication::style());
    if (!current || current->factor() != factor)
        QApplication::setStyle(new design::ZoomStyle(factor));
}

void RavelinApp::installZoomShortcuts()
{
    const auto nudge = [this](double delta) { container_.notifier(uiZoomProvider).nudge(delta); };
    const struct {
        QKeySequence keys;
        std::function<void()> action;
    } shortcuts[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), [nudge] { nudge(0.1); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), [nudge] { nudge(0.1); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), [nudge] { nudge(-0.1); }},
        {QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus)), [nudge] { nudge(-0.1); }},
        {QKeySequence(Qt::CTRL | Qt::Key_0), [this] { container_.notifier(uiZoomProvider).reset(); }},
    };
    for (const auto& s : shortcuts) {
        auto* shortcut = new QShortcut(s.keys, window_, nullptr, nullptr, Qt::ApplicationShortcut);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, s.action);
    }
}

bool RavelinApp::eventFilter(QObject* watched, QEvent* event)
{
    bool interaction = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
        interaction = true;
        break;
    case QEvent::MouseMove:
        interaction = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
        break;
    default:
        break;
    }
    if (interaction && watched->isWidgetType())
        container_.read(tillIdleProvider)->registerInteraction();
    return QObject::eventFilter(watched, event);
}

void RavelinApp::showLocation(const QString& location, const QVariant& arguments)
{
    if (!window_)
        return;
    const navigation::RouteTable& routes = areas_->routes();
    const auto match = navigation::matchRoute(routes, location);
    // Shell routes, and the tab-only routes the router does not match, are tabs of the
    // one shell.
    const bool inShell
        = match ? match->route->kind == navigation::RouteKind::Shell : navigation::matchTab(routes, location).has_value();
    if (inShell) {
        showInShell(location);
        return;
    }
    QWidget* page
        = match && match->route->builder ? match->route->builder({*match, arguments, container_, router_}) : nullptr;
    if (!page)
        page = ui::placeholderPage(match ? match->route->pattern : navigation::pathOf(location));
    page_ = page;
    // While signed in, a full-window page (staff selection, the sale's tip, payment and
    // receipt) covers the shell, which keeps every tab's screen with what it holds; the
    // sign-in pages end it, as its screens belong to the account.
    if (shell_ && container_.read(authNotifierProvider) == AuthStatus::loggedIn) {
        window_->coverWith(page);
        return;
    }
    shell_ = nullptr;
    window_->showPage(page);
}

void RavelinApp::showInShell(const QString& location)
{
    if (shell_) {
        const bool covered = page_ != shell_;
        page_ = shell_;
        window_->uncover();
        // Coming back to "/" from a page over the shell shows the tabs as they were.
        if (covered && navigation::pathOf(location) == navigation::kHomePath)
            shell_->followActiveTab();
        else
            shell_->showRoute(location);
        return;
    }
    auto* shellScreen = new shell::ShellScreen(container_, router_);
    shell_ = shellScreen;
    page_ = shellScreen;
    window_->showPage(shellScreen);
    // Arriving at "/" (where sign-in and staff selection land) shows the tabs as they
    // were; any other route is a navigation to that screen.
    if (navigation::pathOf(location) != navigation::kHomePath)
        shellScreen->showRoute(location);
}

} // namespace ravelin::app
