#pragma once

#include "models/accounts/location_role_config.h"
#include "models/online_store/shopify_location.h"
#include "state/subscription.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::settings {

// The locations block of the settings: which online-store location is the shop, the
// bar or the warehouse, and which is the default of a role that several hold. After
// every change the older shop and bar location settings follow the new defaults, since
// many parts of the system still read them.
class LocationRolesSection : public QWidget {
    Q_OBJECT
public:
    explicit LocationRolesSection(state::ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<ShopifyLocation> locations() const;
    void rebuild();
    void addLocationRow(const ShopifyLocation& location, const LocationRoleConfig& config);
    void addDefaultRow(LocationRole role, const LocationRoleConfig& config, const QList<ShopifyLocation>& loaded);
    void chooseRole(const QString& locationId, std::optional<LocationRole> role);
    void chooseDefault(LocationRole role, const QString& locationId);
    void mirrorLegacy();

    state::ProviderContainer& container_;
    QVBoxLayout* rows_ = nullptr;
    bool migrated_ = false;
    std::vector<state::Subscription> watches_;
};

} // namespace ravelin::settings
