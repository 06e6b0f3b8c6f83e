// The store's gift cards: the GiftCard object, the giftCards connection with its
// search text, and the issue and debit mutations, checked as the store checks them.
#include "fakes/fake_shopify_schema.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ravelin::fakes {

// Keeps the gift cards in the shared data and answers the GraphQL fields that search, read, issue
// and debit them. Amounts are whole pence inside: penceOf reads them from JSON on the way in and
// money writes them as decimal text on the way out. Both mutations collect errors first, change
// the data only when there are none, and then resolve their payload from the changed card. The
// balance is stored beside the transactions, not summed from them, so a debit has to change both
// together.
QString FakeShopifyData::addGiftCard(GiftCard card)
{
    if (card.id.isEmpty())
        card.id = nextId(QStringLiteral("GiftCard"));
    // The derived code is the first 16 hex digits of the id's hash, so one id gives the same code
    // on each run and the code fits the shape giftCardCreate accepts. The id must be settled
    // before this step.
    if (card.code.isEmpty())
        card.code = QString::fromLatin1(QCryptographicHash::hash(card.id.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    // giftCardCreate compares codes with a plain ==, so a card stored in capitals would not be
    // seen as taken.
    card.code = card.code.toLower();
    giftCards.append(card);
    return card.id;
}

// Returns a pointer into the list, or null for an unknown id. giftCardDebit changes the card
// through it; it must not be kept across addGiftCard, whose append may move the cards.
FakeShopifyData::GiftCard* FakeShopifyData::findGiftCard(const QString& id)
{
    const auto it = std::find_if(giftCards.begin(), giftCards.end(), [&](const GiftCard& c) { return c.id == id; });
    return it == giftCards.end() ? nullptr : &*it;
}

namespace shopify_schema {

namespace {

using Resolver = FakeShopifyResolver;
using Selection = gql::Selection;
using GiftCard = Data::GiftCard;

QString poundsText(qint64 pence)
{
    // The sign is written apart from the digits: -5 / 100 is 0 and would lose its minus, while
    // -1250 % 100 is -50 and would put one after the point. So -5 gives -0.05 and -1250 gives
    // -12.50.
    const qint64 whole = std::abs(pence);
    return QStringLiteral("%1%2.%3")
        .arg(pence < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

// A Decimal as the store reads it: text or a number, at most two decimals.
std::optional<qint64> penceOf(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double pence = value.toDouble() * 100;
        // A double such as 19.99 can scale to just beside 1999, so a tiny gap is allowed and
        // rounded away; 12.345 scales to 1234.5 and is refused. Below 1e15 a double still holds
        // whole pence exactly and the cast to qint64 cannot overflow.
        if (std::isfinite(pence) && std::abs(pence - std::round(pence)) < 1e-6 && std::abs(pence) < 1e15)
            return qint64(std::round(pence));
        return std::nullopt;
    }
    // Thirteen digits before the point keep the pence below 1e15, as in the number branch. A
    // missing value reads as empty text, fails the match and gives nullopt.
    static const QRegularExpression decimal(QStringLiteral("^(-?)(\\d{1,13})(?:\\.(\\d{1,2}))?$"));
    const QRegularExpressionMatch m = decimal.match(value.toString());
    if (!m.hasMatch())
        return std::nullopt;
    // The fraction is padded on the right before it is read: 12.5 gives 1200 + 50, where the bare
    // 5 would give 1205. Without a fraction the padding yields 00.
    const qint64 pence = m.captured(2).toLongLong() * 100 + m.captured(3).leftJustified(2, u'0').toLongLong();
    return m.captured(1).isEmpty() ? pence : -pence;
}

QJsonValue money(qint64 pence, const Selection& s)
{
    return projectJson(QJsonObject{{QStringLiteral("amount"), poundsText(pence)}, {QStringLiteral("currencyCode"), QStringLiteral("GBP")}},
        s.selections);
}

QString lastCharacters(const GiftCard& c) { return c.code.right(4); }

using Transaction = GiftCard::Transaction;

// A debit (a negative amount) or a credit, each its own type of the transaction interface.
const ObjectType<Transaction>& cardTransactionType(const Transaction& t)
{
    // Both types share this table and differ only in name. The amount keeps its stored sign, so a
    // debit of 12.50 reads as -12.50 here.
    static const QHash<QString, ObjectType<Transaction>::Field> fields{
        {QStringLiteral("id"), member(&Transaction::id)},
        {QStringLiteral("note"), textOrNull(&Transaction::note)},
        {QStringLiteral("amount"), [](Resolver&, const Transaction& t, const Selection& s) { return money(t.pence, s); }},
    };
    static const ObjectType<Transaction> debit{QStringLiteral("GiftCardDebitTransaction"), fields};
    static const ObjectType<Transaction> credit{QStringLiteral("GiftCardCreditTransaction"), fields};
    // The sign alone decides, so a transaction of zero pence counts as a credit.
    return t.pence < 0 ? debit : credit;
}

// Built once on first use and shared by the queries and both mutations. No field answers the full
// code, only its last four characters; the whole code comes from giftCardCreate's payload.
const ObjectType<GiftCard>& giftCardType()
{
    static const ObjectType<GiftCard> type{QStringLiteral("GiftCard"),
        {
            {QStringLiteral("id"), member(&GiftCard::id)},
            {QStringLiteral("enabled"), member(&GiftCard::enabled)},
            {QStringLiteral("note"), textOrNull(&GiftCard::note)},
            {QStringLiteral("lastCharacters"),
                [](Resolver&, const GiftCard& c, const Selection&) -> QJsonValue { return lastCharacters(c); }},
            {QStringLiteral("maskedCode"),
                [](Resolver&, const GiftCard& c, const Selection&) -> QJsonValue {
                    return QStringLiteral("•••• •••• •••• ") + lastCharacters(c);
                }},
            {QStringLiteral("balance"),
                [](Resolver&, const GiftCard& c, const Selection& s) { return money(c.balancePence, s); }},
            {QStringLiteral("initialValue"),
                [](Resolver&, const GiftCard& c, const Selection& s) { return money(c.initialPence, s); }},
            {QStringLiteral("transactions"),
                [](Resolver& r, const GiftCard& c, const Selection& s) {
                    // Oldest first; newest first when reversed.
                    const bool reverse = r.args(s).value(QLatin1String("reverse")).toBool();
                    // Filtered before the count is taken, so the connection pages over what
                    // listed() lets through and not over the stored list.
                    QList<const Transaction*> seen;
                    for (const Transaction& t : c.transactions) {
                        if (r.data().listed(t.id))
                            seen.append(&t);
                    }
                    const qsizetype count = seen.size();
                    return r.connection(s, count, [&](qsizetype i, const gql::SelectionSet& set) {
                        // With three transactions and reverse set, index 0 reads position 3 - 1 -
                        // 0 = 2, the last one appended.
                        const Transaction& t = *seen[reverse ? count - 1 - i : i];
                        return r.object(cardTransactionType(t), t, set);
                    });
                }},
        }};
    return type;
}

// One term of the card search: status and id filters; any other text is the default
// term, which finds a card by its whole code (without case) or by its note.
bool matchesTerm(const GiftCard& c, const QString& term)
{
    const qsizetype colon = term.indexOf(u':');
    const QString key = colon < 0 ? QString() : term.left(colon).toLower();
    // Without a colon indexOf gives -1, so mid(0) takes the whole term and the key stays empty.
    const QString value = term.mid(colon + 1);
    if (key == QLatin1String("status")) {
        if (value.compare(QLatin1String("enabled"), Qt::CaseInsensitive) == 0)
            return c.enabled;
        if (value.compare(QLatin1String("disabled"), Qt::CaseInsensitive) == 0)
            return !c.enabled;
        return false;
    }
    // Only the part of the card's id after its last slash is compared: id:12 finds an id ending in
    // /12, but a value that holds slashes itself finds nothing.
    if (key == QLatin1String("id"))
        return c.id.section(u'/', -1) == value;
    // The whole term is used, so an unknown prefix such as tag:gift is searched for with its
    // colon. A status with an unknown value never gets this far.
    return c.code.compare(term, Qt::CaseInsensitive) == 0 || c.note.contains(term, Qt::CaseInsensitive);
}

QJsonValue giftCards(Resolver& r, const Selection& f)
{
    // A card must match each term, so "status:enabled birthday" finds enabled cards that also
    // match birthday. With no query the list is empty, all_of is true and each listed card
    // matches.
    const QStringList terms = r.args(f).value(QLatin1String("query")).toString().split(u' ', Qt::SkipEmptyParts);
    QList<const GiftCard*> matching;
    for (const GiftCard& c : r.data().giftCards) {
        if (r.data().listed(c.id) && std::all_of(terms.begin(), terms.end(), [&](const QString& t) { return matchesTerm(c, t); }))
            matching.append(&c);
    }
    // Listed as created; newest first when reversed.
    if (r.args(f).value(QLatin1String("reverse")).toBool())
        std::reverse(matching.begin(), matching.end());
    return r.connection(f, matching.size(),
        [&](qsizetype i, const gql::SelectionSet& set) { return r.object(giftCardType(), *matching[i], set); });
}

QJsonObject cardError(QJsonArray field, const QString& code, const QString& message)
{
    QJsonObject error = userError(field, message);
    error.insert(QStringLiteral("code"), code);
    return error;
}

QJsonValue giftCardCreate(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    const QJsonObject input = r.args(f).value(QLatin1String("input")).toObject();
    const std::optional<qint64> value = penceOf(input.value(QLatin1String("initialValue")));
    const QString code = input.value(QLatin1String("code")).toString().toLower();
    const QString customerId = input.value(QLatin1String("customerId")).toString();
    QJsonArray errors;
    if (!value || *value <= 0)
        errors.append(cardError({QStringLiteral("input"), QStringLiteral("initialValue")}, QStringLiteral("GREATER_THAN"),
            QStringLiteral("Initial value must be greater than 0")));
    static const QRegularExpression codeShape(QStringLiteral("^[a-z0-9]{8,20}$"));
    // A code that was left out is derived later by addGiftCard, but one sent empty is an error.
    // Capitals pass, since the code was lowered above.
    if (input.contains(QLatin1String("code")) && !codeShape.match(code).hasMatch())
        errors.append(cardError({QStringLiteral("input"), QStringLiteral("code")}, QStringLiteral("INVALID"),
            QStringLiteral("Code must be 8-20 letters or numbers")));
    if (!code.isEmpty() && std::any_of(d.giftCards.begin(), d.giftCards.end(), [&](const GiftCard& c) { return c.code == code; }))
        errors.append(cardError({QStringLiteral("input"), QStringLiteral("code")}, QStringLiteral("TAKEN"),
            QStringLiteral("Code has already been taken")));
    if (!customerId.isEmpty()
        && std::none_of(d.customers.begin(), d.customers.end(), [&](const Data::Customer& c) { return c.id == customerId; }))
        errors.append(cardError({QStringLiteral("input"), QStringLiteral("customerId")}, QStringLiteral("CUSTOMER_NOT_FOUND"),
            QStringLiteral("Customer could not be found")));
    const GiftCard* created = nullptr;
    if (errors.isEmpty()) {
        GiftCard card;
        card.code = code;
        // An empty error list proves that value is set and above zero, so it can be dereferenced.
        card.initialPence = *value;
        card.balancePence = *value;
        card.customerId = customerId;
        card.note = input.value(QLatin1String("note")).toString();
        // addGiftCard stores its own copy and fills in the id, and the code if none was given, so
        // the stored card is looked up for the payload.
        created = d.findGiftCard(d.addGiftCard(card));
    }
    return r.payload(f, errors,
        {{QStringLiteral("giftCard"), [&](const Selection& s) { return r.objectOrNull(giftCardType(), created, s.selections); }},
            {QStringLiteral("giftCardCode"), [&](const Selection&) -> QJsonValue {
                 return created ? QJsonValue(created->code) : QJsonValue(QJsonValue::Null);
             }}});
}

// The balance is checked and taken in one step, so two debits of one card can never
// both spend the same money.
QJsonValue giftCardDebit(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    const QJsonObject a = r.args(f);
    const QJsonObject input = a.value(QLatin1String("debitInput")).toObject();
    const QJsonObject amount = input.value(QLatin1String("debitAmount")).toObject();
    const std::optional<qint64> pence = penceOf(amount.value(QLatin1String("amount")));
    GiftCard* card = d.findGiftCard(a.value(QLatin1String("id")).toString());
    const QJsonArray amountField{QStringLiteral("debitInput"), QStringLiteral("debitAmount"), QStringLiteral("amount")};
    QJsonArray errors;
    // The checks form one chain, so at most one error is reported and later tests rely on earlier
    // ones: card is not null from the second on, and pence is set before it is compared with the
    // balance.
    if (!card)
        errors.append(cardError({QStringLiteral("id")}, QStringLiteral("GIFT_CARD_NOT_FOUND"), QStringLiteral("Gift card not found")));
    else if (!card->enabled)
        errors.append(cardError({QStringLiteral("id")}, QStringLiteral("INVALID"), QStringLiteral("Gift card is disabled")));
    else if (!pence || *pence <= 0)
        errors.append(cardError(amountField, QStringLiteral("NEGATIVE_OR_ZERO_AMOUNT"),
            QStringLiteral("Amount must be greater than zero")));
    else if (amount.value(QLatin1String("currencyCode")).toString() != QLatin1String("GBP"))
        errors.append(cardError({QStringLiteral("debitInput"), QStringLiteral("debitAmount"), QStringLiteral("currencyCode")},
            QStringLiteral("MISMATCHING_CURRENCY"), QStringLiteral("Currency must match the gift card's currency")));
    else if (*pence > card->balancePence)
        errors.append(cardError(amountField, QStringLiteral("INSUFFICIENT_FUNDS"),
            QStringLiteral("The gift card does not have sufficient funds")));
    QString transactionId;
    if (errors.isEmpty()) {
        // With 1000 pence on the card a debit of 10.00 passes and leaves 0, while 10.01 has been
        // refused above because 1001 > 1000.
        card->balancePence -= *pence;
        transactionId = d.nextId(QStringLiteral("GiftCardDebitTransaction"));
        // The amount is stored negative, which is what makes cardTransactionType present it as a
        // debit.
        card->transactions.append({transactionId, -*pence, input.value(QLatin1String("note")).toString()});
    }
    // Built for each call and not static, because its fields capture this call's values by
    // reference; they have to be resolved before the function returns. The object behind the type
    // is the card itself, so the giftCard field shows the balance after the debit.
    const ObjectType<GiftCard> transactionType{QStringLiteral("GiftCardDebitTransaction"),
        {
            {QStringLiteral("id"), [&](Resolver&, const GiftCard&, const Selection&) -> QJsonValue { return transactionId; }},
            {QStringLiteral("amount"), [&](Resolver&, const GiftCard&, const Selection& s) { return money(*pence, s); }},
            {QStringLiteral("note"),
                [&](Resolver&, const GiftCard&, const Selection&) { return input.value(QLatin1String("note")); }},
            {QStringLiteral("giftCard"),
                [](Resolver& r, const GiftCard& c, const Selection& s) { return r.object(giftCardType(), c, s.selections); }},
        }};
    return r.payload(f, errors, {{QStringLiteral("giftCardDebitTransaction"), [&](const Selection& s) {
                                     // Passing null after an error keeps the amount field from
                                     // dereferencing a pence that may be unset.
                                     return r.objectOrNull(transactionType, errors.isEmpty() ? card : nullptr, s.selections);
                                 }}});
}

// Answers null for an unknown id. Unlike giftCards it does not ask listed(), so a card held back
// from the search can still be read by its id.
QJsonValue giftCard(Resolver& r, const Selection& f)
{
    return r.objectOrNull(giftCardType(), r.data().findGiftCard(r.args(f).value(QLatin1String("id")).toString()), f.selections);
}

} // namespace

RootFields giftCardQueries()
{
    return {{QStringLiteral("giftCards"), rootField(giftCards)}, {QStringLiteral("giftCard"), rootField(giftCard)}};
}

RootFields giftCardMutations()
{
    return {
        {QStringLiteral("giftCardCreate"), rootField(giftCardCreate)},
        {QStringLiteral("giftCardDebit"), rootField(giftCardDebit)},
    };
}

} // namespace shopify_schema

} // namespace ravelin::fakes
