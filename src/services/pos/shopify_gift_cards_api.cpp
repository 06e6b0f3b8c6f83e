/*
 * Issues, debits, finds and totals gift cards through GraphQL requests sent by the shared
 * ShopifyClient. Issuing reads the raw reply itself to tell a refused card from one that may
 * exist, while debiting leaves the error handling to the client's mutate. The note sent with a
 * card or a debit is what findIssuedByNote and hasDebit later match, so it has to be unique to the
 * sale, and after an unknown outcome the lookup belongs before a second attempt. Issuing takes
 * pence; debits and balances are in pounds. Nothing is kept between calls but the client.
 */
#include "services/pos/shopify_gift_cards_api.h"


#include "models/online_store/shopify_order.h"
#include "services/online_store/page_cursors.h"
#include "services/online_store/shopify_client.h"
#include "services/online_store/shopify_exception.h"
#include "services/online_store/store_outcome_unknown.h"
#include "services/pos/gift_card_maybe_issued.h"
#include "utils/json_builders.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include <algorithm>
#include <limits>

namespace ravelin {

namespace {

// Neither mutation carries an idempotency key: the store documents none for gift
// cards in this API version.
const char* const kIssueGiftCard = "mutation IssueGiftCard($input: GiftCardCreateInput!) {"
                                   " giftCardCreate(input: $input) {"
                                   " giftCard { id lastCharacters } giftCardCode userErrors { field message } } }";

// The debit payload holds the transaction, and the card (with its new balance) under
// it; it has no card or transaction of its own.
const char* const kDebitGiftCard =
    "mutation DebitGiftCard($id: ID!, $input: GiftCardDebitInput!) {"
    " giftCardDebit(id: $id, debitInput: $input) {"
    " giftCardDebitTransaction { id amount { amount currencyCode } giftCard { id balance { amount currencyCode } } }"
    " userErrors { field message } } }";

// Despite its name, $last fills "first": with the order reversed, the first transactions are the
// newest. __typename is asked for because the list also holds transactions that are not debits.
const char* const kGiftCardDebits = "query GiftCardDebits($id: ID!, $last: Int!) { giftCard(id: $id) { id"
                                    " transactions(first: $last, reverse: true) { nodes { __typename note } } } }";

// Sorted by creation and reversed, so a card issued moments ago is near the front and within the
// limit.
const char* const kRecentGiftCards = "query RecentGiftCards($first: Int!) {"
                                     " giftCards(first: $first, sortKey: CREATED_AT, reverse: true) { nodes { id lastCharacters note } } }";

// One page only, with no cursor: at most 250 matches are looked at.
const char* const kFindGiftCards = "query FindGiftCards($q: String!) { giftCards(first: 250, query: $q) {"
                                   " nodes { id lastCharacters enabled balance { amount currencyCode } } } }";

const char* const kOutstandingGiftCards =
    "query OutstandingGiftCards($after: String) {"
    " giftCards(first: 250, after: $after, query: \"status:enabled\") {"
    " nodes { enabled balance { amount } } pageInfo { hasNextPage endCursor } } }";

// The store's codes are 8 to 20 letters and digits, compared without case.
constexpr qsizetype kShortestCode = 8;
constexpr qsizetype kLongestCode = 20;
// How many characters at the end of a code are compared with a card's lastCharacters, and stand in
// for them when an answer leaves them out.
constexpr qsizetype kClearCharacters = 4;

// Drops dashes, blanks and anything outside ASCII, since isLetterOrNumber alone would also accept
// accented letters and other scripts' digits. "ABCD-efgh 1234" gives "ABCDefgh1234"; the case is
// kept.
QString lettersAndDigits(const QString& typed)
{
    QString kept;
    for (const QChar c : typed) {
        if (c.unicode() < 0x80 && c.isLetterOrNumber())
            kept.append(c);
    }
    return kept;
}

// The store sends amounts as text. A missing or null money object, or an amount of another kind,
// is handed on as no amount instead of failing.
double amountOf(const QJsonValue& money)
{
    const QJsonValue amount = money.toObject().value(QLatin1String("amount"));
    return poundsOf(amount.isString() ? std::optional<QString>(amount.toString()) : std::nullopt);
}

// The card list of a giftCards answer; an answer without one fails rather than
// passing for a store with no cards.
QJsonObject cardList(const QJsonObject& data)
{
    const QJsonValue connection = data.value(QLatin1String("giftCards"));
    if (!connection.isObject() || !connection.toObject().value(QLatin1String("nodes")).isArray())
        throw ShopifyException(QStringLiteral("The online store's answer has no gift-card list"));
    return connection.toObject();
}

// Anything but a list of errors gives an empty text, which issueGiftCard treats as having no
// message.
QString errorMessages(const QJsonValue& errors)
{
    QStringList messages;
    for (const QJsonValue& error : errors.toArray())
        messages.append(error.toObject().value(QLatin1String("message")).toString());
    return messages.join(QStringLiteral(", "));
}

} // namespace

QString ShopifyGiftCardsApi::newCode()
{
    // Whoever knows the code can spend the card, so it is drawn from the system's secure generator
    // and not from a seeded one. The upper bound is excluded, which keeps the index within the 36
    // characters.
    static const QLatin1String kAlphabet("abcdefghijklmnopqrstuvwxyz0123456789");
    QString code;
    for (int i = 0; i < 16; ++i)
        code += kAlphabet.at(int(QRandomGenerator::system()->bounded(quint32(kAlphabet.size()))));
    return code;
}

QCoro::Task<IssuedGiftCard> ShopifyGiftCardsApi::issueGiftCard(
    std::optional<QString> customerId, QString note, qint64 valuePence, std::optional<QString> code)
{
    // Pence become the decimal text the store expects: 2550 gives "25.50".
    QJsonObject input = jsonObject("initialValue", ShopifyClient::decimalText(double(valuePence) / 100.0, 2), "note", note);
    if (code)
        input.insert(QLatin1String("code"), *code);
    // An id of any other form is left out without an error, and the card is issued unregistered.
    if (customerId && customerId->contains(QLatin1String("gid://shopify/Customer")))
        input.insert(QLatin1String("customerId"), *customerId);
    // Straight to the transport: top-level errors beside no card are read here, as
    // they may mean that the card was created anyway.
    const QJsonObject reply = co_await client_->postGraphql(
        QString::fromLatin1(kIssueGiftCard), jsonObject("input", input), QStringLiteral("Creating the gift card"));
    // A missing or null step gives an empty object, so a reply holding only errors passes through
    // here and is sorted out below.
    const QJsonObject payload =
        reply.value(QLatin1String("data")).toObject().value(QLatin1String("giftCardCreate")).toObject();
    ShopifyClient::checkUserErrors(payload.value(QLatin1String("userErrors")), QStringLiteral("Gift card creation failed: "));
    const QJsonObject card = payload.value(QLatin1String("giftCard")).toObject();
    IssuedGiftCard issued;
    issued.id = card.value(QLatin1String("id")).toString();
    issued.code = payload.value(QLatin1String("giftCardCode")).toString();
    issued.lastCharacters = card.value(QLatin1String("lastCharacters")).toString();
    // Takes the ending from the full code when the store sends none, so that the receipt of the
    // call still identifies the card.
    if (issued.lastCharacters.isEmpty())
        issued.lastCharacters = issued.code.right(kClearCharacters);
    // The id is the proof that the card exists: with one, the call succeeds even if errors stand
    // beside it.
    if (!issued.id.isEmpty())
        co_return issued;
    const QString messages = errorMessages(reply.value(QLatin1String("errors")));
    // The order of these checks matters. Wording about gift cards comes first, in any of three
    // spellings: "Access denied for giftCardCreate" contains "giftcard" once lowered, so it counts
    // as perhaps issued. Next comes a failure inside the store, whose outcome is unknown. Only
    // what is left is reported as a plain failure, which a caller may take to mean that no card
    // was made.
    const QString lower = messages.toLower();
    if (lower.contains(QLatin1String("gift_card")) || lower.contains(QLatin1String("gift card"))
        || lower.contains(QLatin1String("giftcard")))
        throw GiftCardMaybeIssuedException(messages);
    if (ShopifyClient::failedInside(reply))
        throw StoreOutcomeUnknown(QStringLiteral("Creating the gift card"), messages);
    if (messages.isEmpty())
        throw ShopifyException(QStringLiteral("Gift card creation returned no result."));
    throw ShopifyException(messages);
}

QCoro::Task<double> ShopifyGiftCardsApi::debitGiftCard(QString giftCardId, QString note, double amountPounds)
{
    const QJsonObject input = jsonObject("debitAmount",
        jsonObject("amount", ShopifyClient::decimalText(amountPounds, 2), "currencyCode", QStringLiteral("GBP")), "note", note);
    // The third argument names the payload to take out of the answer, so what comes back is the
    // content of giftCardDebit itself.
    const QJsonObject payload = co_await client_->mutate(QString::fromLatin1(kDebitGiftCard),
        jsonObject("id", giftCardId, "input", input), QStringLiteral("giftCardDebit"),
        QStringLiteral("Gift card debit failed: "), QStringLiteral("The gift card debit"));
    // The balance sits two levels down, under the transaction and its card. A missing level ends
    // as 0, so a result of 0 can mean an emptied card or an answer without a balance.
    const QJsonObject card = payload.value(QLatin1String("giftCardDebitTransaction"))
                                 .toObject()
                                 .value(QLatin1String("giftCard"))
                                 .toObject();
    co_return amountOf(card.value(QLatin1String("balance")));
}

QCoro::Task<bool> ShopifyGiftCardsApi::hasDebit(QString giftCardId, QString note)
{
    const QJsonObject data = co_await client_->graphqlWithThrottleRetry(
        QString::fromLatin1(kGiftCardDebits), jsonObject("id", giftCardId, "last", kTransactionsSearched));
    const QJsonValue card = data.value(QLatin1String("giftCard"));
    // An unknown card must not come back as false: that would read as "not debited yet" and invite
    // a second debit.
    if (!card.isObject())
        throw ShopifyException(QStringLiteral("The online store has no gift card %1").arg(giftCardId));
    const QJsonArray transactions =
        card.toObject().value(QLatin1String("transactions")).toObject().value(QLatin1String("nodes")).toArray();
    // Both tests are needed, as a transaction of another type could carry the same note. The note
    // must match in full, including case. False speaks only for the transactions that were read.
    co_return std::any_of(transactions.begin(), transactions.end(), [&](const QJsonValue& value) {
        const QJsonObject transaction = value.toObject();
        return transaction.value(QLatin1String("__typename")).toString() == QLatin1String("GiftCardDebitTransaction")
            && transaction.value(QLatin1String("note")).toString() == note;
    });
}

QCoro::Task<std::optional<IssuedGiftCard>> ShopifyGiftCardsApi::findIssuedByNote(QString note)
{
    const QJsonObject data =
        co_await client_->graphqlWithThrottleRetry(QString::fromLatin1(kRecentGiftCards), jsonObject("first", kCardsSearched));
    // The newest card comes first, so if two share the note the later one is returned. An answer
    // without a list throws in cardList, so an empty result means that a list was read and held no
    // match.
    for (const QJsonValue& node : cardList(data).value(QLatin1String("nodes")).toArray()) {
        const QJsonObject card = node.toObject();
        if (card.value(QLatin1String("note")).toString() != note)
            continue;
        IssuedGiftCard issued;
        issued.id = card.value(QLatin1String("id")).toString();
        issued.lastCharacters = card.value(QLatin1String("lastCharacters")).toString();
        co_return issued;
    }
    co_return std::nullopt;
}

QCoro::Task<QList<GiftCardInfo>> ShopifyGiftCardsApi::searchGiftCardsByCode(QString typedCode)
{
    const QString code = lettersAndDigits(typedCode);
    // Checked after the clean-up: "ABCD-1234" counts as 8 characters and is searched, "ABC-1234"
    // as 7 and is not.
    if (code.size() < kShortestCode || code.size() > kLongestCode)
        co_return QList<GiftCardInfo>();
    // The whole code is the store's default search term; the last characters, which
    // the store prints in the clear, only pick among what it found.
    const QJsonObject data = co_await client_->graphql(QString::fromLatin1(kFindGiftCards), jsonObject("q", code));
    const QString ending = code.right(kClearCharacters).toLower();
    QList<GiftCardInfo> cards;
    for (const QJsonValue& node : cardList(data).value(QLatin1String("nodes")).toArray()) {
        GiftCardInfo card = GiftCardInfo::fromJson(node.toObject());
        // Disabled and empty cards are dropped because neither can pay. Both endings are lowered
        // first, so "WXYZ" typed matches "wxyz" on the card.
        if (card.enabled && card.balance > 0 && card.lastCharacters.toLower() == ending)
            cards.append(std::move(card));
    }
    co_return cards;
}

QCoro::Task<double> ShopifyGiftCardsApi::outstandingGiftCardBalance()
{
    double total = 0;
    // The largest int as the limit means that the number of pages is in effect not capped; a cap
    // would cut the total short.
    PageCursors pages(QStringLiteral("the gift cards"), std::numeric_limits<int>::max());
    QJsonValue after = QJsonValue::Null;
    for (;;) {
        // A page asks for about 500 points; the budget wait keeps a long list of
        // cards from being throttled half-way.
        const QJsonObject data =
            co_await client_->graphqlWithThrottleRetry(QString::fromLatin1(kOutstandingGiftCards), jsonObject("after", after));
        const QJsonObject connection = cardList(data);
        for (const QJsonValue& node : connection.value(QLatin1String("nodes")).toArray()) {
            // Tested again on each card although the query already filters by status, so a
            // disabled card in the answer adds nothing.
            if (node.toObject().value(QLatin1String("enabled")).toBool())
                total += amountOf(node.toObject().value(QLatin1String("balance")));
        }
        // Gives the cursor of the following page, or nothing after the last one: 600 cards take
        // pages of 250, 250 and 100. An error on any page leaves the function, so a partial sum is
        // never returned as the total.
        const std::optional<QJsonValue> next = pages.next(connection);
        if (!next)
            co_return total;
        after = *next;
    }
}

} // namespace ravelin
