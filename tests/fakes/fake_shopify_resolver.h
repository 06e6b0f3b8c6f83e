#pragma once

#include "fakes/fake_shopify_store.h"
#include "fakes/mini_graphql.h"

#include <QJsonArray>

namespace ravelin::fakes {

// Runs one GraphQL operation against the fake store's state: queries are projected
// onto whatever selection was asked, mutations change the state as the store does.
// Also prices the operation by the store's published cost rules.
class FakeShopifyResolver {
public:
    // A document the store rejects as a whole (unknown field or argument).
    struct QueryError {
        QString message;
    };

    FakeShopifyResolver(FakeShopifyStore& store, QJsonObject variables) : s_(store), vars_(std::move(variables)) {}

    QJsonObject execute(const gql::Operation& op);
    // Objects 1, scalars 0, connections 2 + first × their node, mutations 10.
    double requestedCost(const gql::Operation& op) const;
    // The same rules over what was returned.
    double actualCost(const gql::Operation& op, const QJsonObject& data) const;

private:
    using Store = FakeShopifyStore;

    QJsonObject args(const gql::Selection& f) const { return f.evaluatedArguments(vars_); }
    [[noreturn]] static void unknown(const gql::Selection& f, const char* type);
    template <typename F>
    QJsonObject project(const gql::SelectionSet& set, const QString& type, F field) const;
    template <typename T, typename F>
    QJsonValue connection(const gql::Selection& f, const QList<T>& items, F node) const;

    QJsonValue query(const gql::Selection& f);
    QJsonValue mutation(const gql::Selection& f);

    QJsonValue shop(const gql::SelectionSet& set) const;
    QJsonValue product(const Store::Product& p, const gql::SelectionSet& set) const;
    QJsonValue variant(const Store::Variant& v, const gql::SelectionSet& set) const;
    QJsonValue item(const Store::Item& i, const gql::SelectionSet& set) const;
    QJsonValue level(const Store::Item& i, const QString& locationId, const gql::SelectionSet& set) const;
    QJsonValue location(const Store::Location* l, const gql::SelectionSet& set) const;
    QJsonValue node(const QString& id, const gql::SelectionSet& set) const;
    QJsonValue metafield(const Store::Metafield* m, const QString& fullKey, const gql::SelectionSet& set) const;
    QJsonValue userErrors(const QJsonArray& errors, const gql::SelectionSet& set) const;
    QJsonValue payload(const gql::Selection& f, const QJsonArray& errors,
        const std::function<QJsonValue(const gql::Selection&)>& extra) const;

    QJsonValue productVariantsBulkUpdate(const gql::Selection& f);
    QJsonValue inventoryItemUpdate(const gql::Selection& f);
    QJsonValue metafieldsSet(const gql::Selection& f);
    QJsonValue productCreate(const gql::Selection& f);
    QJsonValue publishablePublish(const gql::Selection& f);
    QJsonValue productDelete(const gql::Selection& f);
    QJsonValue inventoryAdjustQuantities(const gql::Selection& f);
    QJsonValue inventorySetQuantities(const gql::Selection& f);
    QJsonValue inventoryActivate(const gql::Selection& f);
    QJsonValue inventoryDeactivate(const gql::Selection& f);

    const Store::Location* findLocation(const QString& id) const;
    QString levelItemId(const QString& levelId) const;

    Store& s_;
    QJsonObject vars_;
};

} // namespace ravelin::fakes
