#pragma once

#include "models/online_store/catalogue.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QObject;
class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The supplier catalogue rows mapped to shop variants, as the pricing screen's "Supplier £"
// column sees them. The suppliers area gives it to the registry's services; without it
// the column stays empty.
class SupplierOffers {
public:
    // Variant id → the number of active supplier catalogue rows mapped to it.
    using Counts = QHash<QString, int>;

    virtual ~SupplierOffers() = default;

    // Tells the counts now and after every change of the catalogue while the owner lives.
    virtual void follow(
        state::ProviderContainer& container, QObject* owner, std::function<void(const Counts&)> onCounts) const = 0;
    // Opens the supplier price sheet of the product's variant over the parent; ends once it
    // has closed.
    virtual QCoro::Task<> openSheet(
        state::ProviderContainer& container, ProductRecord product, QString variantId, QWidget* parent) const = 0;
};

} // namespace ravelin
