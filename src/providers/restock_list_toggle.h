#pragma once

#include "models/restock_origin.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QObject;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The supplier restock list as the add-to-restock button sees it. The area that keeps
// the list gives it to the registry's services; without it the button shows nothing.
class RestockListToggle {
public:
    // What the button shows for one variant.
    struct Look {
        bool onList = false; // a line of the list is for the variant
        bool restockable = false; // the cached catalogue holds the variant
        bool operator==(const Look&) const = default;
    };
    // The line an add wrote.
    struct Added {
        QString qtyLabel;
        std::optional<QString> supplierId;
        std::optional<QString> supplierName;
    };

    virtual ~RestockListToggle() = default;

    // Tells the look now and after every change of it while the owner lives.
    virtual void follow(state::ProviderContainer& container, QObject* owner, const QString& variantId,
        std::function<void(const Look&)> onLook) const = 0;
    // Puts the variant on the list; none when it is unknown or the add failed.
    virtual QCoro::Task<std::optional<Added>> add(state::ProviderContainer* container, QString variantId,
        RestockReason reason, RestockSource source, std::optional<qint64> soldQty) const = 0;
    // Takes every line of the variant off the list.
    virtual void remove(state::ProviderContainer& container, const QString& variantId) const = 0;
    // Whether the current staff user may open the restock list.
    virtual bool mayViewList(state::ProviderContainer& container) const = 0;
    // Opens the restock list's tab, or brings it to the front.
    virtual void openList(state::ProviderContainer& container) const = 0;
};

} // namespace ravelin
