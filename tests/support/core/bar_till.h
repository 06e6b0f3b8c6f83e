#pragma once

#include "models/online_store/draft_order.h"
#include "models/pos/pos_payment.h"
#include "models/pos/pos_settlement.h"
#include "providers/pos/pos_sale_road.h"
#include "state/provider.h"
#include "state/provider_container.h"
#include "support/core/shop_devices.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace ravelin::test {

// One till taking bar tabs' payments on the shop's devices (ShopDevices), with the extra
// overrides given: the boxes a tab's payment uses, the bar's location and a bar gin at
// £4.50, ten of them at the bar. What a tab's payment wrote is read back from the stores.
class BarTill {
public:
    explicit BarTill(std::vector<state::ProviderOverride> extra = {});
    ~BarTill();
    BarTill(const BarTill&) = delete;
    BarTill& operator=(const BarTill&) = delete;

    ShopDevices& devices() { return *devices_; }
    state::ProviderContainer& till() { return devices_->device(0); }
    PosSaleRoad& road() { return *till().read(posSaleRoadProvider); }
    fakes::FakeShopifyData& data() { return devices_->shop().data(); }

    // Table 4 with two bar gins (£9.00), as the store holds it.
    DraftOrder openTab();
    // Pays the tab and lets the road run to its end, or to the kill waiting, after which
    // the till starts again.
    void pay(const DraftOrder& tab, PosPaymentMethod method, PosSaleRoadHooks hooks);
    // The tab's payment entry damaged (or, not `damaged`, removed) on the till's disk,
    // and the till started again.
    void loseEntry(const DraftOrder& tab, bool damaged);

    // The day's settlement lines.
    QList<PosTransaction> takings();
    qint64 atBar();
    // Whether the bar keeps a copy of a tab's payment, once its box writes have landed.
    bool keptByBar();

    QString bar, barGin;

private:
    std::vector<state::Subscription> kept_;
    std::unique_ptr<ShopDevices> devices_;
};

} // namespace ravelin::test
