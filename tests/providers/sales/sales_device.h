#pragma once

#include "support/core/signed_in_store.h"

#include "platform/sqlite_database.h"
#include "providers/sales/daily_sales_notifier.h"
#include "providers/sales/shopify_sales_api_provider.h"
#include "services/online_store/shopify_fixture.h"
#include "services/sales/shopify_sales_api.h"
#include "support/wait.h"
#include "utils/pence.h"
#include "utils/sales/daily_sales_cache.h"


namespace ravelin::test {

// One device with its box "sales_history" open and its clock at 10 June 2026 noon
// (summer time), reading the fake online store through a client whose waits take no
// time. The client can be taken away or pointed at the store under another address.
struct SalesDevice : SignedInStore, ShopifyStandIn {
    // The fake online store (the device's own document store is `store`).
    fakes::FakeShopifyStore& shopify = ShopifyStandIn::store;
    QString shop = shopify.addLocation("Shop");
    std::shared_ptr<ShopifySalesApi> api = std::make_shared<ShopifySalesApi>(client);

    void SetUp() override
    {
        SignedInStore::SetUp();
        now = QDateTime(QDate(2026, 6, 10), QTime(12, 0));
        shopify.setBudget(1e7, 1e6);
        await(boxes.open(kSalesHistoryBox));
        await(boxes.open(QStringLiteral("products_cache")));
    }

    void startDevice()
    {
        using Factory = std::function<std::shared_ptr<ShopifySalesApi>(state::Ref&)>;
        start({state::overrideProvider(shopifySalesApiProvider, Factory([this](state::Ref&) { return api; }))});
    }

    platform::Box box() { return boxes.box(kSalesHistoryBox); }

    // An order made at the UTC time ("2026-06-03T11:00:00Z").
    QString order(const QString& createdAt, const QString& total, QList<fakes::FakeShopifyStore::OrderLine> lines = {},
        QStringList tags = {}, QJsonObject channel = {})
    {
        fakes::FakeShopifyStore::Order o;
        o.createdAt = createdAt;
        o.totalPrice = total;
        o.lines = std::move(lines);
        o.tags = std::move(tags);
        o.channelInformation = std::move(channel);
        return shopify.addOrder(o, shop);
    }

    // The local first day of every window the read with that operation name searched.
    QStringList windowStarts(const QString& operation) const
    {
        QStringList starts;
        for (qsizetype i = 0; i < shopify.operations().size(); ++i) {
            if (shopify.operations()[i] == operation) {
                const QString search = shopify.graphqlBodies()[i].value("variables").toObject().value("query").toString();
                const QString from = search.section(u' ', 0, 0).mid(QStringLiteral("created_at:>=").size());
                const QDateTime moment = QDateTime::fromString(from, Qt::ISODate);
                starts.append(moment.isValid() ? moment.toLocalTime().date().toString(Qt::ISODate) : from);
            }
        }
        return starts;
    }

    template <typename Notifier>
    const auto& settled(const state::NotifierProvider<Notifier>& provider)
    {
        EXPECT_TRUE(processUntil([&] { return !container->read(provider).isLoading(); }, 60'000));
        return container->notifier(provider).state();
    }

    // Makes every write of the key to the box fail, as a full or failing disk would.
    void refuseWrites(const QString& key)
    {
        platform::SqliteDatabase db(boxes.filePath(kSalesHistoryBox), platform::SqliteDatabase::Access::ReadWrite);
        for (const char* when : {"INSERT", "UPDATE"}) {
            db.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON entries WHEN NEW.key = '%2' "
                                   "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")
                        .arg(QLatin1String(when), key));
        }
    }
};

// Local midnight of a calendar day (London, as every test process runs).
inline QDateTime localDay(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// The first day of every month from the one of the first day to June 2026.
inline QStringList monthsFrom(QDate first)
{
    QStringList months;
    for (QDate m(first.year(), first.month(), 1); m <= QDate(2026, 6, 1); m = m.addMonths(1))
        months.append(m.toString(Qt::ISODate));
    return months;
}

} // namespace ravelin::test
