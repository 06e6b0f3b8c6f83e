// The store's customers: the Customer object, the customers connection and the
// customer mutations, checked as the store checks them.
#include "fakes/fake_shopify_schema.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace ravelin::fakes::shopify_schema {

namespace {

using Resolver = FakeShopifyResolver;
using Selection = gql::Selection;
using Customer = Data::Customer;

// The field is given as a path into the mutation's arguments, so an error on the e-mail address
// answers with ["input", "email"].
QJsonObject customerError(const QString& field, const QString& message)
{
    return QJsonObject{{QStringLiteral("field"), QJsonArray{QStringLiteral("input"), field}},
        {QStringLiteral("message"), message}};
}

// The store's own rule: the full name, else the e-mail address, else the phone.
QString displayName(const Customer& c)
{
    // Trimming handles a missing half: with only the last name "Reed" the joined " Reed" becomes
    // "Reed", and with neither name the lone space becomes empty and the e-mail address is tried.
    const QString name = (c.firstName + u' ' + c.lastName).trimmed();
    if (!name.isEmpty())
        return name;
    return c.email.value_or(c.phone.value_or(QString()));
}

const ObjectType<Customer>& spentType()
{
    static const ObjectType<Customer> type{QStringLiteral("MoneyV2"),
        {
            {QStringLiteral("amount"), member(&Customer::amountSpent)},
            {QStringLiteral("currencyCode"),
                [](Resolver&, const Customer&, const Selection&) -> QJsonValue { return QStringLiteral("GBP"); }},
        }};
    return type;
}

const ObjectType<QJsonObject>& mailingAddressType()
{
    // One function serves all three fields by looking up the selected field's name in the address.
    // A key the address lacks reads as undefined, which a QJsonObject drops on insertion, so it is
    // turned into an explicit null.
    static const auto part = [](Resolver&, const QJsonObject& address, const Selection& s) -> QJsonValue {
        const QJsonValue v = address.value(s.name);
        return v.isUndefined() ? QJsonValue(QJsonValue::Null) : v;
    };
    static const ObjectType<QJsonObject> type{QStringLiteral("MailingAddress"),
        {{QStringLiteral("address1"), part}, {QStringLiteral("city"), part}, {QStringLiteral("country"), part}}};
    return type;
}

// An order is held here as nothing but its processing time, so the object resolved is that text
// itself.
const ObjectType<QString>& lastOrderType()
{
    static const ObjectType<QString> type{QStringLiteral("Order"),
        {{QStringLiteral("processedAt"), [](Resolver&, const QString& at, const Selection&) -> QJsonValue { return at; }}}};
    return type;
}

std::optional<QString> givenText(const QJsonObject& input, const char* key)
{
    const QJsonValue v = input.value(QLatin1String(key));
    // A key that is missing, null, not text or only blanks counts as not given. Text that passes
    // keeps its outer spaces, since the trimming is just for the test.
    if (!v.isString() || v.toString().trimmed().isEmpty())
        return std::nullopt;
    return v.toString();
}

// The store keeps a valid phone in E.164 form, taking a national number as British.
QString storedPhone(const QString& typed)
{
    static const QRegularExpression separators(QStringLiteral("[ ()-]"));
    QString digits = typed;
    digits.remove(separators);
    // "00" must be tested before "0": "0044 20 7946 0018" becomes "+442079460018" here, where the
    // national rule below would give "+440442079460018".
    if (digits.startsWith(QLatin1String("00")))
        return u'+' + digits.mid(2);
    if (digits.startsWith(u'0'))
        return QStringLiteral("+44") + digits.mid(1);
    // Digits with neither a plus nor a leading zero are taken to start with the country code
    // already.
    return digits.startsWith(u'+') ? digits : u'+' + digits;
}

// Gathers the failures of all the checks instead of stopping at the first. The customer comes with
// its phone as typed, and must not be in the list yet, or it would clash with itself.
QJsonArray creationErrors(const Data& d, const Customer& c)
{
    QJsonArray errors;
    if (c.firstName.isEmpty() && c.lastName.isEmpty() && !c.email && !c.phone)
        errors.append(customerError(QStringLiteral("email"),
            QStringLiteral("A name, phone number, or email address must be present")));
    static const QRegularExpression emailShape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    // After an optional plus and a first digit, at least five more digits or separators are
    // needed: "012345" just passes and "01234" fails.
    static const QRegularExpression phoneShape(QStringLiteral("^\\+?[0-9][0-9 ()-]{5,}$"));
    if (c.email && !emailShape.match(*c.email).hasMatch())
        errors.append(customerError(QStringLiteral("email"), QStringLiteral("Email is invalid")));
    if (c.phone && !phoneShape.match(*c.phone).hasMatch())
        errors.append(customerError(QStringLiteral("phone"), QStringLiteral("Phone is invalid")));
    for (const Customer& other : d.customers) {
        if (c.email && other.email && other.email->compare(*c.email, Qt::CaseInsensitive) == 0)
            errors.append(customerError(QStringLiteral("email"), QStringLiteral("Email has already been taken")));
        // Phones are compared in stored form, so a typed "020 7946 0018" clashes with a kept
        // "+442079460018". A customer without a phone never matches.
        if (c.phone && other.phone == storedPhone(*c.phone))
            errors.append(customerError(QStringLiteral("phone"), QStringLiteral("Phone has already been taken")));
    }
    return errors;
}

} // namespace

const ObjectType<Customer>& customerType()
{
    static const ObjectType<Customer> type{QStringLiteral("Customer"),
        {
            {QStringLiteral("id"), member(&Customer::id)},
            {QStringLiteral("firstName"), textOrNull(&Customer::firstName)},
            {QStringLiteral("lastName"), textOrNull(&Customer::lastName)},
            {QStringLiteral("displayName"),
                [](Resolver&, const Customer& c, const Selection&) -> QJsonValue { return displayName(c); }},
            {QStringLiteral("email"), textOrNull(&Customer::email)},
            {QStringLiteral("phone"), textOrNull(&Customer::phone)},
            {QStringLiteral("numberOfOrders"),
                [](Resolver&, const Customer& c, const Selection&) -> QJsonValue {
                    return QString::number(c.numberOfOrders); // UnsignedInt64 travels as text
                }},
            {QStringLiteral("createdAt"), member(&Customer::createdAt)},
            {QStringLiteral("tags"),
                [](Resolver&, const Customer& c, const Selection&) -> QJsonValue { return QJsonArray::fromStringList(c.tags); }},
            {QStringLiteral("amountSpent"),
                [](Resolver& r, const Customer& c, const Selection& s) { return r.object(spentType(), c, s.selections); }},
            {QStringLiteral("defaultAddress"),
                [](Resolver& r, const Customer& c, const Selection& s) {
                    // An empty address object means the customer has none, so a null pointer is
                    // passed in its place.
                    return r.objectOrNull(
                        mailingAddressType(), c.defaultAddress.isEmpty() ? nullptr : &c.defaultAddress, s.selections);
                }},
            {QStringLiteral("lastOrder"),
                [](Resolver& r, const Customer& c, const Selection& s) {
                    return r.objectOrNull(lastOrderType(),
                        c.lastOrderProcessedAt ? &*c.lastOrderProcessedAt : nullptr, s.selections);
                }},
        }};
    return type;
}

QJsonValue customersQuery(Resolver& r, const Selection& f)
{
    // The connection gets the count and a callback that resolves one customer by its index, so the
    // list's own order is the order of the answer.
    const QList<Customer>& all = r.data().customers;
    return r.connection(
        f, all.size(), [&](qsizetype i, const gql::SelectionSet& set) { return r.object(customerType(), all[i], set); });
}

QJsonValue customerCreate(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    // A missing input reads as an empty object, so no detail is given and creationErrors refuses
    // the customer.
    const QJsonObject input = r.args(f).value(QLatin1String("input")).toObject();
    Customer c;
    c.firstName = givenText(input, "firstName").value_or(QString());
    c.lastName = givenText(input, "lastName").value_or(QString());
    c.email = givenText(input, "email");
    c.phone = givenText(input, "phone");
    const QJsonArray errors = creationErrors(d, c);
    const Customer* created = nullptr;
    if (errors.isEmpty()) {
        // The phone is converted only once the checks have passed, and before the customer is
        // kept, because later duplicate checks expect kept phones in this form.
        if (c.phone)
            c.phone = storedPhone(*c.phone);
        c.id = d.nextId(QStringLiteral("Customer"));
        c.createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        d.customers.append(c);
        // Points into the list, so it holds only until the list next changes; the payload below
        // uses it within this call. After an error it stays null.
        created = &d.customers.last();
    }
    return r.payload(f, errors,
        {{QStringLiteral("customer"),
            [&](const Selection& s) { return r.objectOrNull(customerType(), created, s.selections); }}});
}

QJsonValue customerDelete(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    const QString id = r.args(f).value(QLatin1String("input")).toObject().value(QLatin1String("id")).toString();
    const auto it = std::find_if(d.customers.begin(), d.customers.end(), [&](const Customer& c) { return c.id == id; });
    QJsonArray errors;
    // The end of the list is ruled out first because the next test reads through the iterator.
    // Only a customer that is found and has no orders reaches the erase.
    if (it == d.customers.end())
        errors.append(customerError(QStringLiteral("id"), QStringLiteral("Customer can't be found")));
    else if (it->numberOfOrders > 0)
        errors.append(customerError(QStringLiteral("id"), QStringLiteral("Customer can’t be deleted because they have orders")));
    else
        d.customers.erase(it);
    // The id comes from the request, as the record it named is gone by now.
    return r.payload(f, errors,
        {{QStringLiteral("deletedCustomerId"),
            [&](const Selection&) { return errors.isEmpty() ? QJsonValue(id) : QJsonValue(QJsonValue::Null); }}});
}

} // namespace ravelin::fakes::shopify_schema
