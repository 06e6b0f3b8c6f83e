#pragma once

#include "models/online_store/catalogue.h"
#include "navigation/router.h"
#include "providers/area_registry.h"
#include "providers/pos/pos_cart_provider.h"
#include "registry/application_areas.h"
#include "state/async_value.h"
#include "state/notifier.h"
#include "state/provider_container.h"
#include "support/core/signed_in_store.h"

#include <QNetworkAccessManager>
#include <QSet>
#include <QString>

namespace ravelin::test {

// The catalogue a till test sells from, set by the test.
class TestCatalogue : public state::Notifier<state::AsyncValue<Catalogue>> {
    Q_OBJECT
public:
    state::AsyncValue<Catalogue> build(state::Ref&) override { return state::AsyncValue<Catalogue>::data({}); }
    void set(Catalogue products) { setState(state::AsyncValue<Catalogue>::data(std::move(products))); }
};
extern const state::NotifierProvider<TestCatalogue> testCatalogueProvider;

// The permission keys of the current staff user; none means every key.
class TestTillPermissions : public state::Notifier<std::optional<QSet<QString>>> {
    Q_OBJECT
public:
    std::optional<QSet<QString>> build(state::Ref&) override { return std::nullopt; }
    void grant(std::optional<QSet<QString>> keys) { setState(std::move(keys)); }
};
extern const state::NotifierProvider<TestTillPermissions> testTillPermissionsProvider;

// A signed-in till with its cart boxes open, selling from the test's catalogue.
class TillScreenFixture : public SignedInStore {
protected:
    void SetUp() override;
    void startTill(std::vector<state::ProviderOverride> extra = {});

    // Sells from the products once the till's search index holds them.
    void sell(Catalogue products);
    // The search index is built for the catalogue and locations of now.
    bool indexed();
    PosCartNotifier& cart() { return container->notifier(posCartProvider); }
    const PosCartState& cartState() { return cart().state(); }

    // The router as a signed-in staff user's.
    void routeSignedIn();

    QNetworkAccessManager network;
    navigation::Router router{routeTableOf(applicationAreas())};
};

struct VariantRow {
    QString id;
    QString title = ProductVariant::kDefaultTitle;
    QString price = QStringLiteral("10.00");
    std::optional<QString> barcode = std::nullopt;
    std::optional<QString> sku = std::nullopt;
    QList<InventoryLevel> levels = {};
    bool tracked = true;
};

ProductRecord product(const QString& title, QList<VariantRow> variants, std::optional<QString> imageUrl = std::nullopt);

} // namespace ravelin::test
