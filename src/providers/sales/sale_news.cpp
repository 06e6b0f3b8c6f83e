#include "providers/sales/sale_news.h"

#include "providers/pos/paid_sale_feed.h"
#include "providers/pos/pos_settlement_providers.h"
#include "state/provider_container.h"

#include <QTimer>

namespace ravelin {

namespace {

// The transactions of all the settlements held: a sale on any till adds one.
qint64 settledTransactions(const QList<PosSettlement>& settlements)
{
    qint64 count = 0;
    for (const PosSettlement& settlement : settlements)
        count += settlement.transactions.size();
    return count;
}

} // namespace

class SaleNews::Settling {
public:
    QTimer timer;
};

SaleNews::SaleNews() : settling_(std::make_shared<Settling>())
{
    settling_->timer.setSingleShot(true);
    settling_->timer.setInterval(kSaleNewsSettleMs);
    connect(&settling_->timer, &QTimer::timeout, this, &SaleNews::arrived);
}

void SaleNews::announce() { settling_->timer.start(); }

void SaleNews::announceNow()
{
    settling_->timer.stop();
    emit arrived();
}

const state::Provider<std::shared_ptr<SaleNews>> saleNewsProvider(QStringLiteral("saleNewsProvider"), [](state::Ref& ref) {
    auto news = std::make_shared<SaleNews>();
    const std::shared_ptr<PaidSaleFeed> feed = ref.read(paidSaleFeedProvider);
    QObject::connect(feed.get(), &PaidSaleFeed::paid, news.get(), [news = news.get()] { news->announce(); });
    // Another till's sale reaches this device as one more transaction in the live list
    // of settlements; the first list, and a list that failed, tell nothing.
    ref.listen(posSettlementsProvider,
        [news = std::weak_ptr<SaleNews>(news)](const auto& before, const state::AsyncValue<QList<PosSettlement>>& after) {
            const std::shared_ptr<SaleNews> told = news.lock();
            const QList<PosSettlement>* was = before ? before->valueOrNull() : nullptr;
            const QList<PosSettlement>* now = after.valueOrNull();
            if (told && was && now && settledTransactions(*now) > settledTransactions(*was))
                told->announce();
        });
    return news;
});

} // namespace ravelin
