#pragma once

#include "models/online_store/shopify_location.h"
#include "providers/online_store/inventory_providers.h"
#include "screens/settings/settings_controls.h"
#include "screens/settings/settings_screen.h"
#include "support/core/signed_in_store.h"

#include <QAbstractButton>

#include <memory>

namespace ravelin::test {

// The online store's locations as a test gives them.
class FixedLocations : public LocationsNotifier {
public:
    explicit FixedLocations(QList<ShopifyLocation> locations) : locations_(std::move(locations)) {}

protected:
    QCoro::Task<QList<ShopifyLocation>> load(state::Ref&) override { co_return QList<ShopifyLocation>(locations_); }

private:
    QList<ShopifyLocation> locations_;
};

// A signed-in device with the settings screen open in a window of 1280 by 800, its
// first frame shown and the holders' stored values loaded.
class SettingsFixture : public SignedInStore {
protected:
    void TearDown() override;

    // Starts the device with the locations and opens the screen.
    void open(QList<ShopifyLocation> locations = {});
    void settle();

    template <typename T>
    T* on(const QString& tab) const
    {
        return qobject_cast<T*>(screen->tab(tab));
    }
    settings::SwitchRow* switchRow(const QString& tab, const QString& title) const;
    QAbstractButton* button(const QString& tab, const QString& text) const;
    // The value stored under the key on this device, of whichever type it was stored as.
    QVariant stored(const QString& key) const;
    // The store configuration document of the shop.
    QVariantMap document();

    std::unique_ptr<settings::SettingsScreen> screen;
};

} // namespace ravelin::test
