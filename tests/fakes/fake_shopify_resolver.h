#pragma once

#include "fakes/fake_shopify_data.h"
#include "fakes/mini_graphql.h"

#include <QHash>
#include <QJsonArray>

#include <functional>

namespace ravelin::fakes {

class FakeShopifyResolver;

// One object type of the fake store's schema: its name and how each of its fields
// resolves on a value of T. A field the table lacks is refused as the store refuses
// a field its schema does not have.
template <typename T>
struct ObjectType {
    using Field = std::function<QJsonValue(FakeShopifyResolver&, const T&, const gql::Selection&)>;
    QString name;
    QHash<QString, Field> fields;
};

// Runs one GraphQL operation against the fake store's data: queries are projected
// onto whatever selection was asked, mutations change the data as the store does.
// The roots and object types are tables (fake_shopify_queries.cpp,
// fake_shopify_mutations.cpp); the resolver walks them.
class FakeShopifyResolver {
public:
    // A document the store rejects as a whole (unknown field or argument).
    struct QueryError {
        QString message;
    };
    // The value behind the query and mutation roots: their fields read the data.
    struct Root {};
    using PayloadFields = QHash<QString, std::function<QJsonValue(const gql::Selection&)>>;

    FakeShopifyResolver(FakeShopifyData& data, QJsonObject variables) : data_(data), vars_(std::move(variables)) {}

    QJsonObject execute(const gql::Operation& op);
    // Objects 1, scalars 0, connections 2 + first × their node, mutations 10.
    double requestedCost(const gql::Operation& op) const;
    // The same rules over what was returned.
    double actualCost(const gql::Operation& op, const QJsonObject& data) const;

    // What the field tables build their answers with.
    FakeShopifyData& data() { return data_; }
    QJsonObject args(const gql::Selection& f) const { return f.evaluatedArguments(vars_); }
    [[noreturn]] static void unknown(const gql::Selection& f, const QString& type);
    template <typename T>
    QJsonValue object(const ObjectType<T>& type, const T& value, const gql::SelectionSet& set);
    // Null where there is no value.
    template <typename T>
    QJsonValue objectOrNull(const ObjectType<T>& type, const T* value, const gql::SelectionSet& set)
    {
        return value ? object(type, *value, set) : QJsonValue(QJsonValue::Null);
    }
    // A connection over `count` items (first or last, after, nodes, edges, pageInfo);
    // `node` resolves the item at an index.
    QJsonValue connection(const gql::Selection& f, qsizetype count,
        const std::function<QJsonValue(qsizetype, const gql::SelectionSet&)>& node);
    // A mutation's payload: its userErrors, and its other fields from `fields`.
    QJsonValue payload(const gql::Selection& f, const QJsonArray& errors, const PayloadFields& fields);

    // Cursors are positions, so a page can start after any of them.
    static QString cursorFor(qsizetype index);
    // -1 for no cursor or one this store did not give.
    static qsizetype indexFromCursor(const QJsonValue& cursor);

    // The selection projected onto an object of the type, `field` giving each field's value.
    template <typename F>
    static QJsonObject project(const gql::SelectionSet& set, const QString& type, F field);

private:
    FakeShopifyData& data_;
    QJsonObject vars_;
};

template <typename F>
QJsonObject FakeShopifyResolver::project(const gql::SelectionSet& set, const QString& type, F field)
{
    QJsonObject out;
    for (const gql::Selection& s : set) {
        if (s.isFragment) {
            if (s.typeCondition == type || s.typeCondition == QLatin1String("Node")) {
                const QJsonObject inner = project(s.selections, type, field);
                for (auto it = inner.begin(); it != inner.end(); ++it)
                    out.insert(it.key(), it.value());
            }
            continue;
        }
        if (s.name == QLatin1String("__typename"))
            out.insert(s.responseKey(), type);
        else
            out.insert(s.responseKey(), field(s));
    }
    return out;
}

template <typename T>
QJsonValue FakeShopifyResolver::object(const ObjectType<T>& type, const T& value, const gql::SelectionSet& set)
{
    return project(set, type.name, [&](const gql::Selection& s) -> QJsonValue {
        const auto field = type.fields.constFind(s.name);
        if (field == type.fields.constEnd())
            unknown(s, type.name);
        return (*field)(*this, value, s);
    });
}

} // namespace ravelin::fakes
