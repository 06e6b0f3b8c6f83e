#pragma once

#include "state/provider.h"

#include <QObject>

#include <memory>

namespace ravelin {

// Tells the sales figures that the online store may hold a sale they have not read: a
// sale this device completed, a sale another till recorded in today's settlement, a
// poll of the sales monitor that brought new orders, or "Sync all data". News that comes
// in a burst is told once, a moment after its last piece (kSaleNewsSettleMs); the
// figures then read again only what a sale today can change.
class SaleNews : public QObject {
    Q_OBJECT
public:
    static constexpr int kSaleNewsSettleMs = 1500;

    SaleNews();

    void announce();
    // Tells what is waiting at once (the sync waits for the figures it asks for).
    void announceNow();

signals:
    void arrived();

private:
    class Settling;
    std::shared_ptr<Settling> settling_;
};

// Lives as long as the program; its listeners (the sale road's feed and the till
// settlements' live list) start with it.
extern const state::Provider<std::shared_ptr<SaleNews>> saleNewsProvider;

} // namespace ravelin
