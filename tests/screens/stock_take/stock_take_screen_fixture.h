#pragma once

#include "fakes/fake_shopify_store.h"
#include "models/online_store/catalogue.h"
#include "navigation/router.h"
#include "providers/area_registry.h"
#include "providers/stock/stock_take_active_provider.h"
#include "registry/application_areas.h"
#include "services/online_store/shopify_client.h"
#include "support/core/recording_alert_sounds.h"
#include "support/core/second_device.h"
#include "support/core/signed_in_store.h"

#include <QApplication>
#include <QWidget>

#include <memory>

namespace ravelin::test {

// A signed-in device on the embedded store, connected to a fake online store with the
// locations "Shop Floor" and "Bar", with a window for the stock-take screens.
class StockTakeScreenFixture : public SignedInStore {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the device with the catalogue as its cached one.
    void startWith(const Catalogue& catalogue, std::vector<state::ProviderOverride> extra = {});
    // A product of one variant per entry, each with the given level at the shop (none:
    // no level there).
    static ProductRecord product(const QString& id, const QString& title, const QList<std::optional<qint64>>& atShop,
        const QString& shopId, const QString& status = QStringLiteral("ACTIVE"));
    // The catalogue as the fake online store holds it now.
    Catalogue onlineCatalogue();
    StockTakeActiveNotifier& engine() { return container->notifier(stockTakeActiveProvider); }
    // The item the engine holds for the variant; fails the test without one.
    StockTakeItem held(const QString& variantId);
    // A second device of the shop on the same store, with its own engine.
    state::ProviderContainer& secondDevice();
    // Types the code and a line end as a keyboard-wedge reader does: fast, into whatever
    // holds the focus.
    static void wedgeScan(const QString& code);
    // The visible top-level dialog of that type, once there is one.
    template <typename D>
    D* dialog()
    {
        D* found = nullptr;
        processUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<D*>(w); d && d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    // Whether a transient message with that text is on the window.
    bool messageShown(const QString& text);
    // Clicks the visible button of that text on a window other than the test's own (a
    // dialog's), once there is one.
    bool press(const QString& text);
    // Waits until the widget of that object name under the window is shown.
    template <typename W>
    W* shown(const QString& name)
    {
        W* found = nullptr;
        processUntil([&] {
            found = window.findChild<W*>(name);
            return found && found->isVisible();
        });
        return found;
    }

    fakes::FakeShopifyStore online;
    std::shared_ptr<ShopifyClient> client;
    QString shop;
    QString bar;
    std::shared_ptr<RecordingAlertSounds> sounds = std::make_shared<RecordingAlertSounds>();
    test::SecondDevice other;
    navigation::Router router{routeTableOf(applicationAreas())};
    QWidget window;
};

} // namespace ravelin::test
