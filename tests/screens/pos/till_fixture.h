#pragma once

#include "models/pos/pos_cart.h"
#include "models/online_store/shopify_product.h"
#include "screens/pos/cart_panel.h"
#include "fakes/fake_shopify_store.h"
#include "support/core/signed_in_store.h"

#include <QDialog>
#include <QNetworkAccessManager>
#include <QString>
#include <QWidget>

#include <memory>

namespace ravelin::fakes {
class FakeShopifyStore;
}

namespace ravelin::app {
class MainWindow;
class RavelinApp;
} // namespace ravelin::app

namespace ravelin {
struct TabManagerState;
class ParkedCartsNotifier;
class PosCartNotifier;
class ShopifyClient;
} // namespace ravelin

namespace ravelin::test {

using pos::CartPanel;
using pos::CartSection;

// A signed-in till with its cart boxes open, a window to put panels in, and the store's
// loyalty accounts and point value within reach.
class TillFixture : public SignedInStore {
protected:
    static inline const QString kGin = QStringLiteral("gid://shopify/ProductVariant/1");
    static inline const QString kRum = QStringLiteral("gid://shopify/ProductVariant/2");
    static inline const QString kShop = QStringLiteral("gid://shopify/Location/1");
    static inline const QString kBar = QStringLiteral("gid://shopify/Location/2");
    static inline const QString kAnn = QStringLiteral("gid://shopify/Customer/1");

    void SetUp() override;
    void TearDown() override;

    PosCartNotifier& cart();
    ParkedCartsNotifier& parked();
    void addGin(double price = 10.0);
    void setPointValue(double poundsPerPoint);
    void setAccount(const QString& customerId, qint64 points);
    // Attaches the customer and waits until the cart holds the account.
    void attachWithAccount(const QString& customerId, const QString& name, qint64 points);
    // The catalogue the till reads, given at once.
    void setCatalogue(const QList<ShopifyProduct>& products);
    // Starts the device afresh as the program runs it on the fixture's online store:
    // every box of start-up open and the store's catalogue downloaded and cached; the
    // overrides are added to the program's own.
    void startOnStore(std::vector<state::ProviderOverride> overrides = {});

    // A new container on the same device and stores, these overrides replacing the fixture's.
    void restart(std::vector<state::ProviderOverride> overrides);
    // A gift card of the fake online store, its code of letters and digits as the store
    // holds it; gives the card's id.
    QString addGiftCard(const QString& code, qint64 balancePence, bool enabled = true, const QString& note = {});

    CartPanel* showPanel(CartSection section, bool compact = false);
    // Presses the panel's (or that widget's) visible button of that name.
    void press(const QString& name) { press(panel, name); }
    void press(QWidget* in, const QString& name);
    // The dialog of that type the panel (or that widget) has open, waiting for it to show.
    template <typename D>
    D* openDialog(QWidget* in = nullptr)
    {
        D* found = nullptr;
        processUntil([&] {
            for (D* d : (in ? in : panel)->findChildren<D*>()) {
                if (d->isVisible())
                    found = d;
            }
            return found != nullptr;
        });
        return found;
    }
    // The text of the visible label of that name in the panel, or "" when none shows.
    QString shownText(const QString& name) const;
    bool shows(const QString& name) const;

    fakes::FakeShopifyStore shop;
    std::shared_ptr<ShopifyClient> client;
    QWidget window;
    CartPanel* panel = nullptr;
    QNetworkAccessManager network;
};

// The whole program in its main window on the fixture's online store, its shell shown.
class TillShellFixture : public TillFixture {
protected:
    ~TillShellFixture() override;
    void TearDown() override;
    // Opens the program's main window on the started device and waits for the shell at "/".
    void showShell();
    bool reaches(const QString& location);
    const TabManagerState& tabs();
    // Each tab's screen, in the order of the tabs.
    QList<QWidget*> tabScreens();

    std::unique_ptr<app::MainWindow> mainWindow;
    std::unique_ptr<app::RavelinApp> root;
};

} // namespace ravelin::test
