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
    // Kept on this device and shared as the logo's address (the name and colours are
    // the rows of kernel_settings).
    static inline const QString kLogoPathKey = QStringLiteral("branding_logo_path");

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
