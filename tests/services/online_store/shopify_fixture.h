#pragma once

#include "fakes/fake_shopify_store.h"
#include "services/online_store/shopify_client.h"
#include "services/online_store/shopify_exception.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace ravelin::test {

// A client pointed at a fresh fake online store over plain HTTP on loopback. Its
// waits are recorded and return at once, so retry and budget tests take no time.
struct ShopifyStandIn {
    // The fake keeps every document it receives for the schema check after the run.
    bool logging = qputenv("RAVELIN_GRAPHQL_LOG_DIR", RAVELIN_GRAPHQL_LOG_DIR);
    fakes::FakeShopifyStore store;
    std::vector<std::chrono::milliseconds> sleeps;
    std::shared_ptr<ShopifyClient> client = makeClient();

    std::shared_ptr<ShopifyClient> makeClient(int idleMs = 60'000, int totalMs = 60'000)
    {
        ShopifyTransport transport;
        transport.baseUrl = store.baseUrl();
        transport.idleTimeoutMs = idleMs;
        transport.totalTimeoutMs = totalMs;
        transport.sleep = [this](std::chrono::milliseconds d) -> QCoro::Task<> {
            sleeps.push_back(d);
            co_return;
        };
        return std::make_shared<ShopifyClient>(store.domain(), store.accessToken(), ShopifyClient::kApiVersion, transport);
    }

    std::vector<qint64> sleptMs() const
    {
        std::vector<qint64> ms;
        for (auto d : sleeps)
            ms.push_back(d.count());
        return ms;
    }

    // The message of the failure the task ends with; fails the test when it succeeds.
    template <typename T>
    QString failureOf(QCoro::Task<T>&& task)
    {
        try {
            await(std::move(task));
        } catch (const std::exception& e) {
            return errorMessage(e);
        }
        ADD_FAILURE() << "expected a failure";
        return {};
    }

    // The variables of the last GraphQL request whose operation is the given one.
    QJsonObject lastVariables(const QString& operation) const
    {
        for (qsizetype i = store.operations().size() - 1; i >= 0; --i) {
            if (store.operations()[i] == operation)
                return store.graphqlBodies()[i].value(QLatin1String("variables")).toObject();
        }
        return {};
    }
    QString lastDocument(const QString& operation) const
    {
        for (qsizetype i = store.operations().size() - 1; i >= 0; --i) {
            if (store.operations()[i] == operation)
                return store.graphqlBodies()[i].value(QLatin1String("query")).toString();
        }
        return {};
    }
    qsizetype count(const QString& operation) const { return store.operations().count(operation); }
};

struct ShopifyFixture : ::testing::Test, ShopifyStandIn {};

} // namespace ravelin::test
