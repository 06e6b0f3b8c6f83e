#include "utils/strict_json_fields.h"

#include "platform/error.h"

#include <QJsonDocument>

#include <cmath>

namespace ravelin {

namespace {
// Doubles lose whole numbers past 2^53.
constexpr double kLargestWhole = 9'007'199'254'740'991.0;
}

StrictJsonFields StrictJsonFields::ofDocument(QByteArrayView bytes, QString prefix, QString where)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    StrictJsonFields fields(document.object(), std::move(prefix), std::move(where));
    if (error.error != QJsonParseError::NoError)
        fields.fail(error.errorString());
    if (!document.isObject())
        fields.fail(QStringLiteral("it is not an object"));
    return fields;
}

void StrictJsonFields::fail(const QString& what) const { throw Error(prefix_ + what + QStringLiteral(".")); }

void StrictJsonFields::failField(const QString& key, const QString& what) const
{
    fail(where_ + QStringLiteral(" \"") + key + QStringLiteral("\" ") + what);
}

QString StrictJsonFields::text(const QString& key) const
{
    const QJsonValue value = object_.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        failField(key, QStringLiteral("is not a text"));
    return value.toString();
}

std::optional<QString> StrictJsonFields::optionalText(const QString& key) const
{
    const QJsonValue value = object_.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return text(key);
}

qint64 StrictJsonFields::whole(const QString& key) const
{
    const QJsonValue value = object_.value(key);
    if (value.isUndefined())
        return 0;
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || !std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > kLargestWhole)
        failField(key, QStringLiteral("is not a whole number"));
    return qint64(number);
}

bool StrictJsonFields::flag(const QString& key) const
{
    const QJsonValue value = object_.value(key);
    if (value.isUndefined())
        return false;
    if (!value.isBool())
        failField(key, QStringLiteral("is not true or false"));
    return value.toBool();
}

std::optional<QJsonObject> StrictJsonFields::object(const QString& key) const
{
    const QJsonValue value = object_.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        failField(key, QStringLiteral("is not an object"));
    return value.toObject();
}

QJsonArray StrictJsonFields::array(const QString& key) const
{
    const QJsonValue value = object_.value(key);
    if (!value.isArray())
        failField(key, QStringLiteral("is not a list"));
    return value.toArray();
}

std::optional<QDateTime> StrictJsonFields::time(const QString& key) const
{
    const std::optional<QString> stamp = optionalText(key);
    if (!stamp)
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(*stamp, Qt::ISODateWithMs);
    if (!at.isValid())
        failField(key, QStringLiteral("is not a time"));
    return at;
}

} // namespace ravelin
