#include "fakes/fake_prices_api.h"
#include "platform/http_client.h"
#include "prices_api/prices_exception.h"
#include "prices_api/prices_service.h"
#include "support/cloud/cloud_test_support.h"
#include "support/test_pki.h"
#include "support/wait.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using namespace Qt::StringLiterals;

namespace {

struct PricesServiceTest : ::testing::Test {
    TestPki* pki = nullptr;
    std::unique_ptr<fakes::FakePricesApi> api;

    void SetUp() override
    {
        pki = TestPki::shared();
        if (!pki)
            GTEST_SKIP() << TestPki::skipReason().toStdString();
        api = std::make_unique<fakes::FakePricesApi>(pki->serverConfiguration());
    }

    PricesService service(QString key = fakes::FakePricesApi::kKey, int timeoutMs = 60'000)
    {
        PricesTransport transport;
        transport.baseUrl = api->baseUrl();
        transport.network = &testNetwork();
        transport.tls = pki->clientConfiguration();
        transport.idleTimeoutMs = timeoutMs;
        transport.totalTimeoutMs = timeoutMs;
        return PricesService(transport, std::move(key));
    }

    // The failure's message and whether it was the client's own refusal.
    static std::pair<QString, bool> failureOf(QCoro::Task<QList<PricesProduct>> search)
    {
        try {
            await(std::move(search));
        } catch (const PricesException& refused) {
            return {refused.message(), true};
        } catch (const std::exception& other) {
            return {errorMessage(other), false};
        }
        return {QString(), false};
    }
};

TEST_F(PricesServiceTest, SendsOneGetWithTheKeyAndTheQueryInOrder)
{
    QString raw;
    const PricesService prices = service();
    const QList<PricesProduct> found
        = await(prices.searchProducts(u"Heinz Beans & 50% +more"_s, [&](const QString& body) { raw = body; }));
    EXPECT_TRUE(found.isEmpty());
    EXPECT_EQ(raw, R"({"data":{"products":[]}})");
    ASSERT_EQ(api->received().size(), 1);
    const fakes::ReceivedRequest& sent = api->received().first();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path(), u"/api/v1/products/search"_s);
    QStringList keys;
    for (const auto& [key, value] : QUrlQuery(sent.url()).queryItems(QUrl::FullyDecoded))
        keys << key;
    EXPECT_EQ(keys, (QStringList{"q", "country", "limit"}));
    EXPECT_EQ(api->queries(), QStringList{u"Heinz Beans & 50% +more"_s});
    EXPECT_EQ(QUrlQuery(sent.url()).queryItemValue("country"), "gb");
    EXPECT_EQ(QUrlQuery(sent.url()).queryItemValue("limit"), "10");
    EXPECT_EQ(sent.header("x-api-key"), fakes::FakePricesApi::kKey.toUtf8());
    EXPECT_EQ(prices.credentials(), (platform::HttpHeaders{{"x-api-key", fakes::FakePricesApi::kKey.toUtf8()}}));
}

TEST_F(PricesServiceTest, ReadsTheProductsWhereverTheBodyPutsThem)
{
    const PricesService prices = service();
    const QByteArray product = R"({"pid": 0, "id": "x", "source": "Shopper", "price": 2, "currency": "GBP",
        "image": "https://img.example/a.png", "delivery": null,
        "offers": [{"seller": "Tesco", "price": 1.5, "stock": "In stock", "delivery_info": "Free", "url": "https://t.example/a",
                    "currency": "GBP"}, {}]})";
    struct Case {
        QByteArray body;
        qsizetype products;
    };
    const QList<Case> cases{
        {R"({"data": {"products": []}})", 0},
        {R"({"products": [)" + product + "]}", 1},
        {R"({"data": {}, "products": [)" + product + "]}", 0},
        {R"({"data": "text", "products": [)" + product + "]}", 1},
        {R"({"data": {"products": null}})", 0},
        {R"({})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        api->answer(u"rows"_s, c.body);
        EXPECT_EQ(await(prices.searchProducts(u"rows"_s)).size(), c.products);
    }

    api->answer(u"one"_s, R"({"products": [)" + product + R"(, {"id": 17}, {}]})");
    const QList<PricesProduct> found = await(prices.searchProducts(u"one"_s));
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].id, "0");
    EXPECT_EQ(found[0].title, "Unknown");
    EXPECT_EQ(found[0].source, "Shopper");
    EXPECT_EQ(found[0].price, 2.0);
    EXPECT_EQ(found[0].currency, "GBP");
    ASSERT_EQ(found[0].offers.size(), 2);
    EXPECT_EQ(found[0].offers[0], (PricesOffer{"Tesco", 1.5, "In stock", "Free", "https://t.example/a"}));
    EXPECT_EQ(found[0].offers[1], (PricesOffer{"Unknown", 0, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(found[1].id, "17");
    EXPECT_EQ(found[2].id, "");
    EXPECT_TRUE(found[2].offers.isEmpty());
}

TEST_F(PricesServiceTest, OffersAreASearchForTheIdWithLimitOne)
{
    const PricesService prices = service();
    api->answer(u"4711"_s, R"({"data": {"products": [{"id": "4711", "offers": [{"seller": "Ocado", "price": 3}]},
        {"id": "9", "offers": [{"seller": "Other"}]}]}})");
    api->answer(u"8"_s, R"({"products": [{"id": "8"}]})");
    const QList<PricesOffer> offers = await(prices.getOffers(u"4711"_s));
    ASSERT_EQ(offers.size(), 1);
    EXPECT_EQ(offers[0].seller, "Ocado");
    EXPECT_TRUE(await(prices.getOffers(u"8"_s)).isEmpty());
    EXPECT_TRUE(await(prices.getOffers(u"none"_s)).isEmpty());
    EXPECT_EQ(api->queries(), (QStringList{"4711", "8", "none"}));
    for (const fakes::ReceivedRequest& sent : api->received())
        EXPECT_EQ(QUrlQuery(sent.url()).queryItemValue("limit"), "1");
}

TEST_F(PricesServiceTest, RefusalsStatusesAndBadBodiesFail)
{
    const PricesService prices = service();
    api->answer(u"down"_s, 500, "upstream broke");
    api->answer(u"made"_s, 201, R"({"products": []})");
    api->answer(u"null"_s, "null");
    api->answer(u"list"_s, "[]");
    api->answer(u"typed"_s, R"({"products": [{"id": "1", "price": "2.00"}]})");
    api->answer(u"offer"_s, R"({"products": [{"id": "1", "offers": [{"seller": 5}]}]})");
    struct Case {
        PricesService client;
        QString query;
        QString message;
        bool refused;
    };
    const QList<Case> cases{
        {service(u"wrong"_s), u"x"_s, PricesService::kRefusedKeyMessage, true},
        {service(QString()), u"x"_s, PricesService::kRefusedKeyMessage, true},
        {prices, u"down"_s, u"HTTP 500: upstream broke"_s, true},
        {prices, u"made"_s, uR"(HTTP 201: {"products": []})"_s, true},
        {prices, u"null"_s, u"The PricesAPI answer is not a JSON object"_s, false},
        {prices, u"list"_s, u"The PricesAPI answer is not a JSON object"_s, false},
        {prices, u"typed"_s, uR"(The PricesAPI answer is not valid: "price" must be a number)"_s, false},
        {prices, u"offer"_s, uR"(The PricesAPI answer is not valid: "seller" must be text)"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString() + " " + c.client.apiKey().toStdString());
        QString raw;
        const auto [message, refused] = failureOf(c.client.searchProducts(c.query, [&](const QString& b) { raw = b; }));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(refused, c.refused);
        EXPECT_FALSE(raw.isEmpty()) << "the raw body is handed over before the status is looked at";
    }
    EXPECT_EQ(PricesException(u"m"_s).text(), "PricesException: m");
}

TEST_F(PricesServiceTest, AStalledAnswerEndsInATimeOut)
{
    api->stall(u"slow"_s);
    const PricesService prices = service(fakes::FakePricesApi::kKey, 300);
    try {
        await(prices.searchProducts(u"slow"_s));
        ADD_FAILURE() << "a stalled search ended";
    } catch (const platform::TransportError& failure) {
        EXPECT_EQ(failure.kind(), platform::TransportError::Kind::Timeout);
    }
}

} // namespace
