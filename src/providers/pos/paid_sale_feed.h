#pragma once

#include "models/pos/paid_sale.h"
#include "state/provider.h"

#include <QObject>
#include <QSet>

#include <memory>

namespace ravelin {

// The sales this device completes, as the sale road publishes each one paid, for what
// follows a sale here besides its receipt. From the first publication the cached
// catalogue's stock of what was sold is lowered at once (soldStock), once per sale
// however often it is published, so every screen that shows stock, the stock take's
// included, shows the levels the store now holds.
class PaidSaleFeed : public QObject {
    Q_OBJECT
public:
    void publish(const PaidSale& sale) { emit paid(sale); }

signals:
    void paid(const PaidSale& sale);
};

extern const state::Provider<std::shared_ptr<PaidSaleFeed>> paidSaleFeedProvider;

} // namespace ravelin
