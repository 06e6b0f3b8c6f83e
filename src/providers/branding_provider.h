#pragma once

#include "models/branding_config.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The changes one call of BrandingNotifier::set makes; fields left empty stay.
struct BrandingChange {
    std::optional<QString> shopName;
    std::optional<QString> logoPath;
    std::optional<QString> primaryColorHex;
    std::optional<QString> secondaryColorHex;
    bool clearLogo = false;
};

// The shop's branding on this device: the defaults at once, then the stored values.
class BrandingNotifier : public state::Notifier<BrandingConfig> {
    Q_OBJECT
public:
    static constexpr QLatin1String kShopNameKey{"branding_shop_name"};
    static inline const QString kLogoPathKey = QStringLiteral("branding_logo_path");
    static constexpr QLatin1String kPrimaryColorKey{"branding_primary_color"};
    static constexpr QLatin1String kSecondaryColorKey{"branding_secondary_color"};

    BrandingConfig build(state::Ref& ref) override;

    // Applies the change at once, stores every value, and pushes only what changed.
    // A failed write reaches the caller after the value has changed on screen.
    void set(const BrandingChange& change);

protected:
    void didBuild(state::Ref& ref) override;

private:
    state::ProviderContainer* container_ = nullptr;
    int generation_ = 0;
};

extern const state::NotifierProvider<BrandingNotifier> brandingProvider;

} // namespace ravelin
