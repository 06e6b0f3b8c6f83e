#include "support/core/bar_till.h"

#include "models/pos/sale_journal.h"
#include "platform/box_store.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/operation_journal.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_cart_provider.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace ravelin::test {

BarTill::BarTill(std::vector<state::ProviderOverride> extra)
{
    ShopDevices::Options options;
    options.devices = 1;
    options.boxes = {PosCartNotifier::kBox, ParkedCartsNotifier::kBox, BarTabsNotifier::kBox};
    options.extra = std::move(extra);
    options.prepare = [this](state::ProviderContainer& till) {
        till.notifier(barLocationIdProvider).set(bar);
        kept_.push_back(till.listen(barTabsProvider, [](const auto&, const auto&) {}));
    };
    options.flush = [](state::ProviderContainer& till) { till.notifier(barTabsProvider).waitForSaves(); };
    devices_ = std::make_unique<ShopDevices>(std::move(options));
    fakes::FakeShopifyStore& shop = devices_->shop();
    bar = shop.addLocation(QStringLiteral("Brindle's Bar"));
    barGin = shop.product(shop.addProduct(QStringLiteral("Brindle's Bar Gin 25ml"), {"4.50"})).variantIds[0];
    shop.stock(shop.variant(barGin).itemId, bar, 10);
    till().notifier(barLocationIdProvider).set(bar);
}

BarTill::~BarTill()
{
    till().notifier(barTabsProvider).waitForSaves();
    kept_.clear();
    devices_.reset();
}

DraftOrder BarTill::openTab()
{
    EXPECT_TRUE(processUntil([&] { return !till().read(barTabsProvider).isLoading(); }));
    BarTabsNotifier& tabs = till().notifier(barTabsProvider);
    const DraftOrder opened = await(tabs.openTab(QStringLiteral("Table 4")));
    await(tabs.addItem(opened.localId, barGin, 2));
    return await(tabs.settleTab(opened.localId));
}

void BarTill::pay(const DraftOrder& tab, PosPaymentMethod method, PosSaleRoadHooks hooks)
{
    const qint64 tendered = method == PosPaymentMethod::cash ? 900 : 0;
    ASSERT_TRUE(road().pay(PosPaymentArgs::forBarTab(tab), method, tendered, std::move(hooks)));
    ASSERT_TRUE(processUntil([&] { return !road().isBusy() || devices_->killed(); }, 20'000));
    if (devices_->killed()) {
        devices_->clearFaults();
        devices_->restart(0);
    }
}

void BarTill::loseEntry(const DraftOrder& tab, bool damaged)
{
    platform::Box box = till().read(boxStoreProvider)->box(OperationJournal::kBox);
    const QString key = OperationEntry::keyOf(SaleJournal::kTabSaleKind, tab.id);
    ASSERT_TRUE(box.contains(key));
    if (damaged)
        box.put(key, QStringLiteral("{\"kind\":7"));
    else
        box.remove(key);
    devices_->restart(0);
}

QList<PosTransaction> BarTill::takings()
{
    const platform::DocumentSnapshot day =
        await(devices_->documents().get(devices_->collection("posSettlements/2025-06-02")));
    return day.exists ? PosSettlement::fromMap(day.data).transactions : QList<PosTransaction>();
}

qint64 BarTill::atBar() { return devices_->shop().item(devices_->shop().variant(barGin).itemId).levels[bar].available; }

bool BarTill::keptByBar()
{
    till().notifier(barTabsProvider).waitForSaves();
    const QStringList keys = till().read(boxStoreProvider)->box(BarTabsNotifier::kBox).keys();
    return !keys.filter(BarTabsNotifier::kKeptPaymentPrefix).isEmpty();
}

} // namespace ravelin::test
