#pragma once

#include "models/online_store/catalogue.h"
#include "services/online_store/catalogue_updates.h"
#include "navigation/router.h"
#include "state/async_value.h"
#include "state/subscription.h"

#include <QObject>
#include <QPointer>
#include <QPalette>
#include <QFont>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class QWidget;

namespace ravelin {
class AreaRegistry;
}

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::shell {
class ShellScreen;
}

namespace ravelin::app {

class ExitGuard;
class MainWindow;

// The root of the user interface, for the routes of the application's registry
// (`areaRegistryProvider`): it keeps the router's state in step with the
// sign-in state, the staff users and the device's display mode, shows the page of the
// current location in the main window, applies the theme and the zoom, and carries
// the frame around every page (zoom shortcuts, the till's interaction ping, the exit
// guard).
class RavelinApp : public QObject {
    Q_OBJECT
public:
    struct Options {
        // After a sign-in, a catalogue not cached today is downloaded this much later.
        int catalogueDownloadDelayMs = 20'000;
    };

    RavelinApp(state::ProviderContainer& container, MainWindow& window, Options options, QObject* parent = nullptr);
    RavelinApp(state::ProviderContainer& container, MainWindow& window, QObject* parent = nullptr)
        : RavelinApp(container, window, Options{}, parent)
    {
    }
    ~RavelinApp() override;

    navigation::Router& router() { return router_; }
    QWidget* currentPage() const { return page_; }
    // The shell, also while a full-window page covers it; null before sign-in.
    shell::ShellScreen* shell() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateRouterState();
    void applyTheme();
    void applyZoom(double factor);
    void showLocation(const QString& location, const QVariant& arguments);
    void showInShell(const QString& location);
    void installZoomShortcuts();
    void onAuthChanged(std::optional<AuthStatus> previous, AuthStatus next);
    void listenToCatalogue();
    void syncSuppliersWith(const state::AsyncValue<Catalogue>& products);
    static QCoro::Task<> afterSignIn(QPointer<RavelinApp> self);

    state::ProviderContainer& container_;
    QPointer<MainWindow> window_;
    Options options_;
    std::shared_ptr<const AreaRegistry> areas_;
    navigation::Router router_;
    QPointer<QWidget> page_;
    QPointer<shell::ShellScreen> shell_;
    QPalette platformPalette_;
    QFont baseFont_;
    std::vector<state::Subscription> subscriptions_;
    // The records of the catalogue list whose supplier names were last synced, so that a
    // change syncs only the records it brought; none until a sync while signed in.
    std::optional<SeenRecords> suppliersSyncedFor_;
    // The store that list was synced to.
    QString suppliersStoreId_;
};

} // namespace ravelin::app
