#pragma once

#include "fakes/fake_shopify_resolver.h"

#include <optional>

// The fake online store's schema as tables: the roots and the object types that the
// queries (fake_shopify_queries.cpp) and mutations (fake_shopify_mutations.cpp) share.
// A new object is a record in FakeShopifyData, a table here, and rows in the roots.
namespace ravelin::fakes::shopify_schema {

using Data = FakeShopifyData;
using Root = FakeShopifyResolver::Root;

// Objects that need more than their record to resolve.
struct LevelAt {
    const Data::Item& item;
    QString locationId;
};
struct MetafieldAt {
    const Data::Metafield& metafield;
    QString key; // "namespace.key"
};

const ObjectType<Root>& queryRoot();
const ObjectType<Root>& mutationRoot();

const ObjectType<Data::Product>& productType();
const ObjectType<Data::Variant>& variantType();
const ObjectType<Data::Item>& inventoryItemType();
const ObjectType<LevelAt>& inventoryLevelType();
const ObjectType<Data::Location>& locationType();
const ObjectType<MetafieldAt>& metafieldType();
// A MoneyBag over an amount text: shopMoney { amount currencyCode }, in pounds.
const ObjectType<QString>& moneyBagType();
const ObjectType<Data::Order>& orderType();
const ObjectType<Data::FulfillmentOrder>& fulfillmentOrderType();
// A value kept in the node's own JSON shape, projected onto the selection; what the
// value lacks is null (fake_shopify_orders.cpp).
QJsonValue projectJson(const QJsonValue& value, const gql::SelectionSet& set);

// Root rows that their own table files keep, merged into the roots.
using RootFields = QHash<QString, ObjectType<Root>::Field>;
RootFields draftOrderQueries(); // fake_shopify_draft_orders.cpp
RootFields draftOrderMutations();
RootFields fulfilmentQueries(); // fake_shopify_fulfilment.cpp
RootFields fulfilmentMutations();
RootFields orderQueries(); // fake_shopify_orders.cpp
RootFields orderMutations();
RootFields giftCardQueries(); // fake_shopify_gift_cards.cpp
RootFields giftCardMutations();

// A user error as a mutation's payload lists it.
inline QJsonObject userError(const QJsonArray& field, const QString& message)
{
    return QJsonObject{{QStringLiteral("field"), field}, {QStringLiteral("message"), message}};
}

const ObjectType<Data::Customer>& customerType();

// Root fields of the customer tables (fake_shopify_customers.cpp).
QJsonValue customersQuery(FakeShopifyResolver& r, const gql::Selection& f);
QJsonValue customerCreate(FakeShopifyResolver& r, const gql::Selection& f);
QJsonValue customerDelete(FakeShopifyResolver& r, const gql::Selection& f);

// Rows for fields that answer a member as it is, or as null where it is empty or unset.
template <typename T, typename V>
typename ObjectType<T>::Field member(V T::* m)
{
    return [m](FakeShopifyResolver&, const T& value, const gql::Selection&) -> QJsonValue { return value.*m; };
}

template <typename T>
typename ObjectType<T>::Field textOrNull(QString T::* m)
{
    return [m](FakeShopifyResolver&, const T& value, const gql::Selection&) -> QJsonValue {
        return (value.*m).isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.*m);
    };
}

template <typename T>
typename ObjectType<T>::Field textOrNull(std::optional<QString> T::* m)
{
    return [m](FakeShopifyResolver&, const T& value, const gql::Selection&) -> QJsonValue {
        return value.*m ? QJsonValue(*(value.*m)) : QJsonValue(QJsonValue::Null);
    };
}

// A root field: a mutation, or a query that reads the data.
using RootResolve = QJsonValue (*)(FakeShopifyResolver&, const gql::Selection&);
inline ObjectType<Root>::Field rootField(RootResolve resolve)
{
    return [resolve](FakeShopifyResolver& r, const Root&, const gql::Selection& f) { return resolve(r, f); };
}

} // namespace ravelin::fakes::shopify_schema
