/*
 * Keeps the tabs, the router and the side navigation in step. The tab manager holds the truth:
 * showRoute() turns a router location into an open tab, and onTabsChanged() sends the router after
 * the active tab and moves the highlight. Changes of permissions, bar-tab mode or saved order end
 * in refreshNavigation(), which works the entries out anew. Width and the collapsed setting go to
 * updateLayout(), which swaps the widgets of the left panel and fills them again.
 */
#include "screens/shell/shell_screen.h"

#include "navigation/router.h"
#include "providers/area_registry.h"
#include "screens/orders/orders_area.h"
#include "providers/pos/customer_display_publisher_provider.h"
#include "providers/sales/sales_logic.h"
#include "providers/shell/nav_order_provider.h"
#include "providers/shell/shell_settings.h"
#include "providers/sales/sales_monitor_providers.h"
#include "providers/accounts/staff_providers.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/shell/compact_rail.h"
#include "screens/shell/content_area.h"
#include "screens/shell/full_sidebar.h"
#include "screens/shell/navigation_tree.h"
#include "screens/shell/screen_registry.h"
#include "screens/shell/sidebar_controls.h"
#include "screens/shell/tab_strip.h"
#include "widgets/discard_later.h"
#include "screens/sales_monitor/sales_alert_banner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ravelin::shell {

namespace {

QFrame* line(QFrame::Shape shape, QWidget* parent)
{
    auto* divider = new QFrame(parent);
    divider->setFrameShape(shape);
    divider->setFrameShadow(QFrame::Plain);
    // A plain frame is drawn in its foreground colour, so this role is what colours the divider.
    divider->setForegroundRole(QPalette::Midlight);
    return divider;
}

} // namespace

// The fixed parts and the animation come first because the listeners and updateLayout() use them.
// The sidebar and the rail do not exist until the last line; a refresh before that finds both null
// and does nothing to them.
ShellScreen::ShellScreen(state::ProviderContainer& container, navigation::Router& router, QWidget* parent)
    : QWidget(parent), container_(container), router_(&router), areas_(container.read(areaRegistryProvider))
{
    setObjectName(QStringLiteral("shellScreen"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    leftPanel_ = new QWidget(this);
    leftPanel_->setObjectName(QStringLiteral("shellLeftPanel"));
    leftLayout_ = new QVBoxLayout(leftPanel_);
    leftLayout_->setContentsMargins(0, 0, 0, 0);
    leftLayout_->setSpacing(0);
    row->addWidget(leftPanel_);
    row->addWidget(line(QFrame::VLine, this));

    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    strip_ = new TabStrip(container_, this);
    column->addWidget(strip_);
    column->addWidget(line(QFrame::HLine, this));
    banner_ = new ui::SalesAlertBanner(container_, this);
    column->addWidget(banner_);
    content_ = new ContentArea(
        container_, [this](const AppTab& tab) { return buildScreen(tab.path, tab.id); }, this);
    column->addWidget(content_, 1);
    row->addLayout(column, 1);

    widthAnimation_ = new QVariantAnimation(this);
    widthAnimation_->setDuration(kWidthAnimationMs);
    widthAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(widthAnimation_, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { leftPanel_->setFixedWidth(value.toInt()); });

    auto& tabs = container_.notifier(tabManagerProvider);
    // Set before listening, since onTabsChanged() compares against it to tell whether the
    // highlight has to move.
    activePath_ = tabs.state().activePath();
    watches_.push_back(container_.listen(
        tabManagerProvider,
        [this](const std::optional<TabManagerState>& previous, const TabManagerState&) {
            onTabsChanged(previous ? std::optional<QString>(previous->activeTabId) : std::nullopt);
        },
        true, this));
    watches_.push_back(container_.listen(
        currentPermissionsProvider,
        [this](const auto&, const QSet<QString>& keys) {
            showAllowedTab(keys);
            refreshNavigation();
        },
        false, this));
    // A user selected before the shell was built (the tabs of the last run restored
    // behind the staff selection) sees a tab they may open first.
    showAllowedTab(container_.read(currentPermissionsProvider));
    // Tabs are enforced only on the turn to on, which includes an on with no earlier value.
    // Turning it off just brings back the full navigation.
    watches_.push_back(container_.listen(
        barTabModeProvider,
        [this](const std::optional<bool>& previous, const bool& on) {
            if (on && previous != on)
                container_.notifier(tabManagerProvider).enforceBarTabMode();
            refreshNavigation();
        },
        false, this));
    watches_.push_back(container_.listen(
        navOrderProvider, [this](const auto&, const auto&) { refreshNavigation(); }, false, this));
    watches_.push_back(container_.listen(
        sidebarCollapsedProvider, [this](const auto&, const auto&) { updateLayout(true); }, false, this));
    // The till's publisher runs for as long as the shell is shown.
    watches_.push_back(
        container_.listen(customerDisplayPublisherProvider, [](const auto&, const auto&) {}, false, this));
    // side_ is still None here, so this call cannot return early and builds the first navigation,
    // without animation.
    updateLayout(false);
}

ShellScreen::~ShellScreen() = default;

void ShellScreen::showAllowedTab(const QSet<QString>& keys)
{
    // A selected user's keys move the active tab to one they may see. Without anyone
    // selected the set is only "dashboard" while the staff list is not settled: the
    // tabs stay as they are, behind the "No access" pane, until the set is known.
    if (container_.read(currentAppUserProvider))
        container_.notifier(tabManagerProvider).ensureActiveAllowed(
            [this, keys](const QString& path) { return navigation::maySee(areas_->routes(), path, keys); });
}

// Ends the circle between tabs and router: when followActiveTab() has sent the router to the
// active tab, the location equals the active path and nothing more happens. A refused route may
// leave the tabs unchanged, so no listener would correct the router; that is why the path is
// checked again after openOrFocus().
void ShellScreen::showRoute(const QString& location)
{
    auto& tabs = container_.notifier(tabManagerProvider);
    if (location == tabs.state().activePath())
        return;
    tabs.openOrFocus(location);
    // A route the tab manager refused (bar-tab mode) sends the router back.
    if (location != tabs.state().activePath())
        QTimer::singleShot(0, this, [this] { followActiveTab(); });
}

void ShellScreen::onTabsChanged(const std::optional<QString>& previousActiveId)
{
    const TabManagerState& state = container_.read(tabManagerProvider);
    const QString path = state.activePath();
    // The tab's id decides whether the router moves, the path whether the highlight does.
    // Switching between two tabs of the same path does the first without the second.
    if (!previousActiveId || *previousActiveId != state.activeTabId) {
        // Runs after the current change has been handled and reads the active path only then, so
        // several switches in a row end at the last tab. The timer is tied to this widget and
        // lapses with it.
        QTimer::singleShot(0, this, [this] { followActiveTab(); });
        // Coming to either of these tabs quiets the reminders; staying on one while other tabs
        // change does not.
        if (path == kSalesMonitorPath || path == kOrdersPath)
            container_.notifier(salesMonitorProvider).silenceReminders();
    }
    if (path != activePath_) {
        activePath_ = path;
        refreshNavigation();
    }
}

void ShellScreen::followActiveTab()
{
    // Beneath a full-window page the router stays where that page is.
    if (isHidden())
        return;
    const QString path = container_.read(tabManagerProvider).activePath();
    // The router is held by a QPointer, which turns null if it is destroyed before the shell.
    if (router_ && !path.isEmpty())
        router_->go(path);
}

QWidget* ShellScreen::buildScreen(const QString& path, const QString& tabId)
{
    if (!router_)
        return nullptr;
    // Qualified because this method's own name hides the free function.
    return shell::buildScreen(areas_->routes(), path, tabId, container_, *router_);
}

// Reads its inputs afresh, so each listener can call it without passing what changed. Only one of
// sidebar_ and rail_ exists at a time.
void ShellScreen::refreshNavigation()
{
    const bool barTabMode = container_.read(barTabModeProvider);
    const Navigation entries = navigationInEffect(areas_->routes(), barTabMode, container_.read(navOrderProvider),
        container_.read(currentPermissionsProvider));
    if (sidebar_)
        sidebar_->setNavigation(entries, activePath_, !barTabMode);
    if (rail_)
        rail_->setNavigation(entries, activePath_);
}

void ShellScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Cheap during a drag of the window's edge: updateLayout() returns at once unless the form of
    // the side changes.
    updateLayout(true);
}

void ShellScreen::updateLayout(bool animate)
{
    const bool wide = width() >= kNarrowBelow;
    const bool collapsed = container_.read(sidebarCollapsedProvider);
    // At a width of 599 the rail is shown whatever the collapsed setting says; from 600 on the
    // setting chooses between rail and sidebar. Toggling it in a narrow window therefore shows
    // only once the window is wide.
    const Side side = !wide ? Side::NarrowRail : collapsed ? Side::CollapsedRail : Side::Expanded;
    if (side == side_)
        return;
    // Has to be read before side_ is overwritten; the choice of animation below depends on it.
    const bool wasWide = side_ == Side::Expanded || side_ == Side::CollapsedRail;
    side_ = side;
    ui::discardLater(controls_);
    ui::discardLater(sidebar_);
    ui::discardLater(rail_);
    // Cleared at once so that no refresh or accessor reaches a widget on its way out.
    controls_ = nullptr;
    sidebar_ = nullptr;
    rail_ = nullptr;
    // Also takes out the divider under the controls, which no member points to.
    while (QLayoutItem* item = leftLayout_->takeAt(0)) {
        ui::discardLater(item->widget());
        delete item;
    }
    if (wide) {
        controls_ = new SidebarControls(container_, collapsed, leftPanel_);
        leftLayout_->addWidget(controls_);
        leftLayout_->addWidget(line(QFrame::HLine, leftPanel_));
    }
    if (side == Side::Expanded) {
        sidebar_ = new FullSidebar(container_, leftPanel_);
        leftLayout_->addWidget(sidebar_, 1);
    } else {
        rail_ = new CompactRail(container_, leftPanel_);
        leftLayout_->addWidget(rail_, 1, Qt::AlignHCenter);
    }
    const int target = !wide ? CompactRail::kWidth : collapsed ? kCollapsedWidth : kExpandedWidth;
    // A running animation would go on setting its own widths over the one chosen below.
    widthAnimation_->stop();
    // Only a change between the two wide forms glides, say from 220 to 64 pixels, starting from
    // the present width so that a reversal midway does not jump. Crossing 600 pixels and the first
    // layout set the width directly.
    if (animate && wide && wasWide) {
        widthAnimation_->setStartValue(leftPanel_->width());
        widthAnimation_->setEndValue(target);
        widthAnimation_->start();
    } else {
        leftPanel_->setFixedWidth(target);
    }
    // wide_ starts as true, so in a first wide layout it shows no change; the second test catches
    // a strip that is compact in a wide window or full in a narrow one.
    if (wide_ != wide || strip_->isCompact() == wide) {
        wide_ = wide;
        strip_->setCompact(!wide);
    }
    // The sidebar or rail just made has no entries until this call.
    refreshNavigation();
}

} // namespace ravelin::shell
