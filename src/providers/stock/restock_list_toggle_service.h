#pragma once

#include "providers/restock_list_toggle.h"

namespace ravelin {

// The add-to-restock button's view of the supplier restock list (RestockListNotifier),
// given to the registry's services by the stock area.
class StockRestockListToggle : public RestockListToggle {
public:
    static inline const QString kListPath = QStringLiteral("/suppliers/restock");
    static inline const QString kListTitle = QStringLiteral("Restock List");
    static inline const QString kListIcon = QStringLiteral("playlist_add_check");
    // The permission key the "View" action needs.
    static inline const QString kSuppliersPermission = QStringLiteral("suppliers");

    void follow(state::ProviderContainer& container, QObject* owner, const QString& variantId,
        std::function<void(const Look&)> onLook) const override;
    QCoro::Task<std::optional<Added>> add(state::ProviderContainer* container, QString variantId, RestockReason reason,
        RestockSource source, std::optional<qint64> soldQty) const override;
    void remove(state::ProviderContainer& container, const QString& variantId) const override;
    bool mayViewList(state::ProviderContainer& container) const override;
    void openList(state::ProviderContainer& container) const override;
};

} // namespace ravelin
