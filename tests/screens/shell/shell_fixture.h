#pragma once

#include "navigation/router.h"
#include "providers/area_registry.h"
#include "providers/shell/tab_manager_provider.h"
#include "registry/application_areas.h"
#include "support/core/recording_push_hook.h"
#include "support/core/signed_in_store.h"

#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

#include <QWidget>

namespace ravelin::shell {
class ShellScreen;
}

namespace ravelin::test {

// The permission keys a test gives the current staff user; none means every key.
class TestPermissions : public state::Notifier<std::optional<QSet<QString>>> {
    Q_OBJECT
public:
    std::optional<QSet<QString>> build(state::Ref&) override { return std::nullopt; }
    void grant(std::optional<QSet<QString>> keys) { setState(std::move(keys)); }
};

extern const state::NotifierProvider<TestPermissions> testPermissionsProvider;

// The application's areas with every route's builder left out, so that each tab
// shows its route's plain page.
std::shared_ptr<const AreaRegistry> applicationAreasWithoutScreens();

// One device with its tab and navigation boxes open, the permission keys in the
// test's hands, the pinned tabs pushed to a recording hook, the application's routes
// without their screens (or the test's registry), and the screen registry's lookup
// installed.
class ShellFixture : public SignedInStore {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh container over the same boxes and preferences: a restart of the app.
    void startDevice();
    void restart();

    TabManagerNotifier& tabs() { return container->notifier(tabManagerProvider); }
    const TabManagerState& tabState() { return tabs().state(); }
    QStringList paths();
    QString activePath() { return tabState().activePath(); }
    void grant(std::optional<QSet<QString>> keys) { container->notifier(testPermissionsProvider).grant(std::move(keys)); }
    void setBarTabMode(bool on);
    void closeTab(const QString& tabId);

    // The stored text of a tab_prefs key, once every save has been written.
    QString stored(const QString& key);

    // A shell in a window of the size, shown; the router lives in the fixture.
    shell::ShellScreen* showShell(int width = 1280, int height = 800);

    // Further overrides for the next start (counts, for example).
    std::vector<state::ProviderOverride> extra;
    // The registry of the next start.
    std::shared_ptr<const AreaRegistry> areas = applicationAreasWithoutScreens();
    std::shared_ptr<RecordingPushHook> hook = std::make_shared<RecordingPushHook>();
    std::unique_ptr<navigation::Router> router;
    std::unique_ptr<QWidget> window;
};

// Mouse input sent straight to widgets, as the window system would deliver it.
void press(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
void moveTo(QWidget* widget, QPoint at, Qt::MouseButtons buttons = Qt::LeftButton);
void release(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
void tap(QWidget* widget);

} // namespace ravelin::test
