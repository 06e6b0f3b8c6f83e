/*
 * Builds a signed-in device for the shell tests and feeds mouse events to its widgets. Setting up
 * opens the boxes the shell needs, then makes a container with the test's overrides and a router
 * over the same areas. A restart drops the window, router and container, in that order, and builds
 * anew over the boxes left open, so tab state carries over through them and not through the old
 * container. The mouse helpers take points in the receiving widget's own coordinates.
 */
#include "screens/shell/shell_fixture.h"

#include "models/accounts/app_permission.h"
#include "navigation/route_table.h"
#include "providers/config_push_hook.h"
#include "providers/shell/shell_settings.h"
#include "providers/accounts/staff_providers.h"
#include "screens/shell/screen_registry.h"
#include "screens/shell/shell_screen.h"
#include "support/wait.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace ravelin::test {

const state::NotifierProvider<TestPermissions> testPermissionsProvider(QStringLiteral("testPermissionsProvider"));

// Takes each route by value, so clearing the builder leaves the application's registry as it was.
// Only sidebar groups and routes are copied; a test that needs the full sync lists sets areas to
// applicationAreas().
std::shared_ptr<const AreaRegistry> applicationAreasWithoutScreens()
{
    const std::shared_ptr<const AreaRegistry> application = applicationAreas();
    auto registry = std::make_shared<AreaRegistry>();
    for (const navigation::SidebarGroup& group : application->routes().sidebarGroups())
        registry->routes().addSidebarGroup(group);
    for (navigation::RouteSpec route : application->routes().routes()) {
        route.builder = nullptr;
        registry->routes().add(std::move(route));
    }
    return registry;
}

void ShellFixture::SetUp()
{
    SignedInStore::SetUp();
    await(boxes.open(TabManagerNotifier::kBox));
    await(boxes.open(QStringLiteral("nav_prefs")));
    startDevice();
}

void ShellFixture::TearDown()
{
    // The shell in the window was built on the router and the container, so it goes before both.
    window.reset();
    router.reset();
    SignedInStore::TearDown();
}

void ShellFixture::startDevice()
{
    // A copy, because start() is handed the vector for good and extra must still serve the next
    // restart.
    std::vector<state::ProviderOverride> overrides = extra;
    overrides.push_back(state::overrideWithValue<std::shared_ptr<ConfigPushHook>>(configPushHookProvider, hook));
    overrides.push_back(state::overrideWithValue(areaRegistryProvider, areas));
    overrides.push_back(
        state::overrideProvider(currentPermissionsProvider,
            std::function<QSet<QString>(state::Ref&)>([](state::Ref& ref) {
                // Watched, so a later grant() computes the set again. An empty set grants nothing,
                // while nullopt grants all keys.
                const auto granted = ref.watch(testPermissionsProvider);
                if (granted)
                    return *granted;
                const QStringList all = AppPermission::allKeys();
                return QSet<QString>(all.begin(), all.end());
            })));
    start(std::move(overrides));
    shell::initTabManagerLookup(*container);
    router = std::make_unique<navigation::Router>(routeTableOf(areas));
}

void ShellFixture::restart()
{
    window.reset();
    router.reset();
    container.reset();
    startDevice();
}

QStringList ShellFixture::paths()
{
    QStringList result;
    for (const AppTab& tab : tabState().tabs)
        result.append(tab.path);
    return result;
}

void ShellFixture::setBarTabMode(bool on) { container->notifier(barTabModeProvider).set(on); }

void ShellFixture::closeTab(const QString& tabId) { await(tabs().closeTab(tabId)); }

QString ShellFixture::stored(const QString& key)
{
    tabs().waitForSaves();
    return boxes.box(TabManagerNotifier::kBox).get(key).toString();
}

shell::ShellScreen* ShellFixture::showShell(int width, int height)
{
    // Deletes the previous window with its shell, so a pointer from an earlier call must not be
    // used after this.
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new shell::ShellScreen(*container, *router, window.get());
    layout->addWidget(screen);
    window->resize(width, height);
    window->show();
    processUntil([&] { return screen->width() == width; });
    processFor(20);
    return screen;
}

namespace {
// The first button is the one that changed, the second set those held afterwards: a move has
// NoButton and the held set, a release has its button and an empty set.
void send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
} // namespace

void press(QWidget* widget, QPoint at, Qt::MouseButton button)
{
    send(widget, QEvent::MouseButtonPress, at, button, button);
}

void moveTo(QWidget* widget, QPoint at, Qt::MouseButtons buttons)
{
    send(widget, QEvent::MouseMove, at, Qt::NoButton, buttons);
}

void release(QWidget* widget, QPoint at, Qt::MouseButton button)
{
    send(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

// Both events go to the widget itself, even where a child covers its centre.
void tap(QWidget* widget)
{
    const QPoint centre = widget->rect().center();
    press(widget, centre);
    release(widget, centre);
}

} // namespace ravelin::test
