#include "models/pos/sale_journal.h"

#include "platform/error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <array>
#include <cmath>

namespace ravelin {

namespace {

constexpr std::array<const char*, 3> kStepNames = {"notStarted", "unknown", "done"};
// Whole pence beyond this are not a till amount, and doubles lose whole numbers past 2^53.
constexpr double kMostPence = 9'007'199'254'740'991.0;

[[noreturn]] void unreadable(const QString& what)
{
    throw Error(QStringLiteral("The sale journal cannot be read: ") + what + QStringLiteral("."));
}

QJsonValue optionalText(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }

// Reads the fields of one JSON object, failing on a field of the wrong kind.
class Reader {
public:
    explicit Reader(QJsonObject object, QString where) : object_(std::move(object)), where_(std::move(where)) {}

    QString text(const QString& key) const
    {
        const QJsonValue value = object_.value(key);
        if (value.isUndefined() || value.isNull())
            return {};
        if (!value.isString())
            unreadable(where_ + QStringLiteral(" \"") + key + QStringLiteral("\" is not a text"));
        return value.toString();
    }
    std::optional<QString> optionalText(const QString& key) const
    {
        const QJsonValue value = object_.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return text(key);
    }
    qint64 pence(const QString& key) const
    {
        const QJsonValue value = object_.value(key);
        if (value.isUndefined())
            return 0;
        const double number = value.toDouble(std::nan(""));
        if (!value.isDouble() || !std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > kMostPence)
            unreadable(where_ + QStringLiteral(" \"") + key + QStringLiteral("\" is not a whole number"));
        return qint64(number);
    }
    bool flag(const QString& key) const
    {
        const QJsonValue value = object_.value(key);
        if (value.isUndefined())
            return false;
        if (!value.isBool())
            unreadable(where_ + QStringLiteral(" \"") + key + QStringLiteral("\" is not true or false"));
        return value.toBool();
    }
    std::optional<QJsonObject> object(const QString& key) const
    {
        const QJsonValue value = object_.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isObject())
            unreadable(where_ + QStringLiteral(" \"") + key + QStringLiteral("\" is not an object"));
        return value.toObject();
    }
    QJsonArray array(const QString& key) const
    {
        const QJsonValue value = object_.value(key);
        if (!value.isArray())
            unreadable(where_ + QStringLiteral(" \"") + key + QStringLiteral("\" is not a list"));
        return value.toArray();
    }
    template <std::size_t N>
    int named(const QString& key, const std::array<const char*, N>& names) const
    {
        const QString name = text(key);
        for (std::size_t i = 0; i < N; ++i) {
            if (name == QLatin1String(names[i]))
                return int(i);
        }
        unreadable(where_ + QStringLiteral(" \"") + key + QStringLiteral("\" is not known: ") + name.left(40));
    }

private:
    QJsonObject object_;
    QString where_;
};

QJsonObject argsToJson(const PosPaymentArgs& args)
{
    QJsonObject json{{"clearCart", args.clearCart}, {"subtotalPence", double(args.subtotalPence)},
        {"tipPence", double(args.tipPence)}, {"customerId", optionalText(args.customerId)},
        {"customerName", optionalText(args.customerName)}, {"customerEmail", optionalText(args.customerEmail)},
        {"reductionPence", double(args.reductionPence)}, {"reductionLabel", optionalText(args.reductionLabel)},
        {"redeemPointsSpent", double(args.redeemPointsSpent)}, {"giftCardId", optionalText(args.giftCardId)},
        {"giftCardPence", double(args.giftCardPence)}, {"giftCardLast4", optionalText(args.giftCardLast4)},
        {"giftCardSalePence", double(args.giftCardSalePence)}};
    if (args.draftOrder)
        json.insert("draftOrder", args.draftOrder->toJson());
    if (args.lineItems) {
        QJsonArray lines;
        for (const DraftOrderLineItem& line : *args.lineItems)
            lines.append(line.toJson());
        json.insert("lineItems", lines);
    }
    return json;
}

PosPaymentArgs argsFromJson(const QJsonObject& json)
{
    const Reader read(json, QStringLiteral("the payment's"));
    PosPaymentArgs args;
    if (const auto draft = read.object("draftOrder"))
        args.draftOrder = DraftOrder::fromJson(*draft);
    if (json.contains("lineItems")) {
        QList<DraftOrderLineItem> lines;
        for (const QJsonValue& line : read.array("lineItems")) {
            if (!line.isObject())
                unreadable(QStringLiteral("a line of the sale is not an object"));
            lines.append(DraftOrderLineItem::fromJson(line.toObject()));
        }
        args.lineItems = lines;
    }
    args.clearCart = read.flag("clearCart");
    args.subtotalPence = read.pence("subtotalPence");
    args.tipPence = read.pence("tipPence");
    args.customerId = read.optionalText("customerId");
    args.customerName = read.optionalText("customerName");
    args.customerEmail = read.optionalText("customerEmail");
    args.reductionPence = read.pence("reductionPence");
    args.reductionLabel = read.optionalText("reductionLabel");
    args.redeemPointsSpent = read.pence("redeemPointsSpent");
    args.giftCardId = read.optionalText("giftCardId");
    args.giftCardPence = read.pence("giftCardPence");
    args.giftCardLast4 = read.optionalText("giftCardLast4");
    args.giftCardSalePence = read.pence("giftCardSalePence");
    return args;
}

QJsonValue stepName(SaleJournal::Step step) { return QLatin1String(kStepNames[std::size_t(step)]); }

} // namespace

QByteArray SaleJournal::toBytes() const
{
    QJsonObject json{{"saleKey", saleKey}, {"startedAt", startedAt.toUTC().toString(Qt::ISODateWithMs)},
        {"args", argsToJson(args)}, {"method", QLatin1String(kPosPaymentMethodNames[std::size_t(method)])},
        {"tenderedPence", double(tenderedPence)}, {"draftCreationTried", order.draftCreationTried},
        {"draftOrderId", optionalText(order.draftOrderId)}, {"completionTried", order.completionTried},
        {"orderId", optionalText(order.orderId)}, {"orderName", order.orderName},
        {"statusPageUrl", optionalText(order.statusPageUrl)}, {"fulfilled", order.fulfilled},
        {"debit", stepName(debit)}, {"settlement", stepName(settlement)}, {"redemption", stepName(redemption)},
        {"award", stepName(award)}, {"issue", stepName(issue)}, {"giftCardCode", giftCardCode},
        {"giftCardReported", giftCardReported}};
    if (accountAfterAward)
        json.insert("accountAfterAward", QJsonObject::fromVariantMap(accountAfterAward->toMap()));
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

SaleJournal SaleJournal::fromBytes(QByteArrayView bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        unreadable(error.errorString());
    if (!document.isObject())
        unreadable(QStringLiteral("it is not an object"));
    const QJsonObject json = document.object();
    const Reader read(json, QStringLiteral("the sale's"));
    SaleJournal journal;
    journal.saleKey = read.text("saleKey");
    if (journal.saleKey.isEmpty())
        unreadable(QStringLiteral("it names no sale"));
    journal.startedAt = QDateTime::fromString(read.text("startedAt"), Qt::ISODateWithMs);
    if (!journal.startedAt.isValid())
        unreadable(QStringLiteral("its start is not a time"));
    const std::optional<QJsonObject> args = read.object("args");
    if (!args)
        unreadable(QStringLiteral("it holds no payment"));
    try {
        journal.args = argsFromJson(*args);
    } catch (const Error& e) {
        unreadable(e.message());
    }
    journal.method = PosPaymentMethod(read.named("method", kPosPaymentMethodNames));
    journal.tenderedPence = read.pence("tenderedPence");
    journal.order.draftCreationTried = read.flag("draftCreationTried");
    journal.order.draftOrderId = read.optionalText("draftOrderId");
    journal.order.completionTried = read.flag("completionTried");
    journal.order.orderId = read.optionalText("orderId");
    journal.order.orderName = read.text("orderName");
    journal.order.statusPageUrl = read.optionalText("statusPageUrl");
    journal.order.fulfilled = read.flag("fulfilled");
    journal.debit = Step(read.named("debit", kStepNames));
    journal.settlement = Step(read.named("settlement", kStepNames));
    journal.redemption = Step(read.named("redemption", kStepNames));
    journal.award = Step(read.named("award", kStepNames));
    journal.issue = Step(read.named("issue", kStepNames));
    journal.giftCardCode = read.text("giftCardCode");
    journal.giftCardReported = read.flag("giftCardReported");
    if (const auto account = read.object("accountAfterAward")) {
        try {
            journal.accountAfterAward = LoyaltyAccount::fromMap(account->toVariantMap());
        } catch (const Error& e) {
            unreadable(e.message());
        }
    }
    return journal;
}

} // namespace ravelin
