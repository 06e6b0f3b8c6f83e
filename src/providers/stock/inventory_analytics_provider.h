#pragma once

#include "state/async_value.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "utils/stock/inventory_analytics.h"

#include <QPointer>
#include <QString>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// What the inventory analytics screen shows: the analytics, and whether the velocity
// is being read or failed to be.
struct InventoryAnalyticsView {
    InventoryAnalyticsState analytics;
    bool velocityLoading = false;
    // "Could not load velocity: " and why, after a failed read; none once one succeeds.
    std::optional<QString> velocityError;

    bool operator==(const InventoryAnalyticsView&) const = default;
};

// The stock of the cached catalogue (without bar products) valued and classed, worked
// out on the thread pool again whenever the catalogue changes, which drops any
// velocity loaded. Nothing is stored and nothing is read online until the velocity is
// asked for.
class InventoryAnalyticsNotifier : public state::Notifier<state::AsyncValue<InventoryAnalyticsView>> {
    Q_OBJECT
public:
    static inline const QString kVelocityErrorPrefix = QStringLiteral("Could not load velocity: ");
    static constexpr qint64 kVelocityWindowSeconds = 90LL * 24 * 3600;

    state::AsyncValue<InventoryAnalyticsView> build(state::Ref& ref) override;

    // Reads the units sold over the last 90 days and classes the products by them.
    // Nothing happens without an online store, before the analytics have a value, or
    // while a read is under way.
    QCoro::Task<> loadVelocity();

protected:
    void didBuild(state::Ref& ref) override;

private:
    static QCoro::Task<> computeInBackground(
        QPointer<InventoryAnalyticsNotifier> self, int generation, Catalogue catalogue);
    void setVelocityStatus(bool loading, std::optional<QString> error);

    state::ProviderContainer* container_ = nullptr;
    int generation_ = 0;
    bool velocityLoading_ = false;
    // The catalogue a build leaves to be worked out once its state stands.
    std::optional<Catalogue> pending_;
};

extern const state::NotifierProvider<InventoryAnalyticsNotifier> inventoryAnalyticsProvider;

} // namespace ravelin
