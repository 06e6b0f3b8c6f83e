/*
 * Reads, creates and deletes store customers by sending GraphQL documents through the shared
 * client and checking the shape of the answer before using it. Reading and creating ask for the
 * same customer fields and turn the answer into ShopifyCustomer with the same parser. The list is
 * gathered whole by following cursors, so a failure on a later page yields no partial list.
 * Creating and deleting both look at userErrors, because a refusal can arrive inside an otherwise
 * well-formed answer.
 */
#include "services/orders/shopify_customers_api.h"

#include "platform/error.h"
#include "services/online_store/shopify_client.h"
#include "services/online_store/shopify_exception.h"
#include "utils/json_builders.h"

#include <QJsonArray>
#include <QSet>

namespace ravelin {

namespace {

// In this API version no customer mutation documents idempotency, so none carries a
// key (customerDelete included). Customer.email and Customer.phone are deprecated but
// still answered.
const QString kCustomerFields =
    QStringLiteral("id displayName email phone numberOfOrders createdAt tags amountSpent { amount currencyCode }"
                   " defaultAddress { address1 city country } lastOrder { processedAt }");

// The closing text ends three open blocks: nodes, customers and the query. A field added to
// kCustomerFields can raise the cost of a customer, and then kCustomersPerPage has to be worked
// out again.
QString getCustomersDocument()
{
    return QStringLiteral("query GetCustomers($first: Int!, $after: String, $query: String) {"
                          " customers(first: $first, after: $after, query: $query) {"
                          " pageInfo { hasNextPage endCursor } nodes { ")
        + kCustomerFields + QStringLiteral(" } } }");
}

QString createCustomerDocument()
{
    return QStringLiteral("mutation CreateCustomer($input: CustomerInput!) { customerCreate(input: $input) { customer { ")
        + kCustomerFields + QStringLiteral(" } userErrors { field message } } }");
}

const char* const kDeleteCustomer = "mutation DeleteCustomer($input: CustomerDeleteInput!) {"
                                    " customerDelete(input: $input) { deletedCustomerId userErrors { field message } } }";

// A page of 250 asks for 1,002 points (2 + 250 × 4: the customer and its spend,
// address and last order), which the store refuses as above its single-query maximum
// of 1,000; 200 asks for 802.
constexpr int kCustomersPerPage = 200;

const QString kUnexpected = QStringLiteral("Unexpected response from Shopify");

} // namespace

QCoro::Task<QList<ShopifyCustomer>> ShopifyCustomersApi::getCustomers()
{
    QList<ShopifyCustomer> customers;
    QJsonValue cursor = QJsonValue::Null;
    // Holds every cursor followed so far. Comparing with the previous one alone would miss a store
    // that alternates between two cursors, and the loop would never end.
    QSet<QString> cursorsSeen;
    for (;;) {
        const QJsonObject variables =
            jsonObject("first", kCustomersPerPage, "after", cursor, "query", QJsonValue(QJsonValue::Null));
        // Pages wait on the budget and retry when throttled: three pages in a row
        // spend more than the whole budget of 2,000 points.
        const QJsonObject data = co_await client_->graphqlWithThrottleRetry(getCustomersDocument(), variables);
        const QJsonObject connection = data.value(QLatin1String("customers")).toObject();
        const QJsonValue nodes = connection.value(QLatin1String("nodes"));
        const QJsonValue pageInfo = connection.value(QLatin1String("pageInfo"));
        if (!nodes.isArray() || !pageInfo.isObject())
            throw ShopifyException(kUnexpected + QStringLiteral(": the customer list is missing from the answer"));
        for (const QJsonValue& node : nodes.toArray())
            customers.append(ShopifyCustomer::fromJson(node.toObject()));
        const QJsonObject info = pageInfo.toObject();
        // A missing hasNextPage reads as false and ends the list. The cursor is looked at only
        // after this, so the last page may leave endCursor null.
        if (!info.value(QLatin1String("hasNextPage")).toBool())
            co_return customers;
        const QString next = info.value(QLatin1String("endCursor")).toString();
        if (next.isEmpty() || cursorsSeen.contains(next))
            throw ShopifyException(QStringLiteral("The customer list does not end: the store announced a further "
                                                  "page without a new cursor"));
        cursorsSeen.insert(next);
        cursor = next;
    }
}

QCoro::Task<ShopifyCustomer> ShopifyCustomersApi::createCustomer(NewCustomer customer)
{
    QJsonObject input;
    const std::pair<const char*, const std::optional<QString>*> fields[] = {{"firstName", &customer.firstName},
        {"lastName", &customer.lastName}, {"email", &customer.email}, {"phone", &customer.phone}};
    // Each value points to an optional: the first star reaches the optional, the second its text.
    // An unset field is left out of the input, while one set to an empty string is still sent.
    for (const auto& [key, value] : fields) {
        if (*value)
            input.insert(QLatin1String(key), **value);
    }
    const QJsonObject data = co_await client_->graphql(createCustomerDocument(), jsonObject("input", input));
    const QJsonValue payload = data.value(QLatin1String("customerCreate"));
    if (!payload.isObject())
        throw ShopifyException(kUnexpected + QStringLiteral(": no customerCreate in the answer"));
    // User errors are checked before the customer object, so a refusal is reported with the
    // store's own reason and not as the vaguer "Customer was not created."
    ShopifyClient::checkUserErrors(payload.toObject().value(QLatin1String("userErrors")), QStringLiteral("Could not create customer"));
    const QJsonValue created = payload.toObject().value(QLatin1String("customer"));
    if (!created.isObject())
        throw ShopifyException(QStringLiteral("Customer was not created."));
    co_return ShopifyCustomer::fromJson(created.toObject());
}

QCoro::Task<> ShopifyCustomersApi::deleteCustomer(QString customerId)
{
    const QJsonObject input = jsonObject("id", customerId);
    // A throttled deletion was not carried out, so retrying it deletes nothing twice.
    const QJsonObject data =
        co_await client_->graphqlWithThrottleRetry(QString::fromLatin1(kDeleteCustomer), jsonObject("input", input));
    const QJsonValue payload = data.value(QLatin1String("customerDelete"));
    if (!payload.isObject())
        throw Error(kUnexpected);
    // All messages are gathered before failing, so two refusals "A" and "B" give "A, B". An absent
    // or empty userErrors list leaves this empty, and the deletion counts as done.
    QStringList messages;
    for (const QJsonValue& error : payload.toObject().value(QLatin1String("userErrors")).toArray())
        messages.append(error.toObject().value(QLatin1String("message")).toString());
    if (!messages.isEmpty())
        throw Error(messages.join(QStringLiteral(", ")));
}

} // namespace ravelin
