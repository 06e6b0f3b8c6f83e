#pragma once

#include "models/people/shop_hours_config.h"
#include "providers/mirrored_keys.h"
#include "state/notifier.h"
#include "state/provider.h"

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The shop's opening hours on this device. Changes are stored but not pushed: they
// reach the other devices with the next full upload of the store configuration.
class ShopHoursConfigNotifier : public state::Notifier<ShopHoursConfig> {
    Q_OBJECT
public:
    static QString openKey(int day) { return mirrored_keys::shopDayOpen(day); }
    static QString startKey(int day) { return mirrored_keys::shopDayStart(day); }
    static QString endKey(int day) { return mirrored_keys::shopDayEnd(day); }

    ShopHoursConfig build(state::Ref& ref) override;

    void setDayOpen(int day, bool open);
    void setDayStart(int day, int minutes);
    void setDayEnd(int day, int minutes);

protected:
    void didBuild(state::Ref& ref) override;

private:
    DayHours dayOrDefault(int day) const;
    void update(int day, DayHours hours, const std::function<void()>& store);

    state::ProviderContainer* container_ = nullptr;
    int generation_ = 0;
};

extern const state::NotifierProvider<ShopHoursConfigNotifier> shopHoursConfigProvider;

} // namespace ravelin
