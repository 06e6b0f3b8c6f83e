#include "utils/sales/daily_sales_cache.h"

#include "models/stored_fields.h"
#include "platform/error.h"
#include "utils/json_text_writer.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace ravelin {

namespace {

[[noreturn]] void unreadable(const char* what)
{
    throw Error(QStringLiteral("The kept %1 cannot be read.").arg(QLatin1String(what)));
}

// The object's members in turn (in key order, which for the stored form is the days'
// order), each key read as a day; fails on text that is not an object or on a key
// that is not a date-time.
template <typename Visit>
void forEachDay(const QByteArray& text, const char* what, Visit visit)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject())
        unreadable(what);
    const QJsonObject object = doc.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const std::optional<QDateTime> day = stored::isoTime(it.key());
        if (!day)
            unreadable(what);
        visit(*day, it.value());
    }
}

} // namespace

QByteArray encodeDailySales(const QMap<QDateTime, double>& days)
{
    JsonTextWriter out(days.size() * 36);
    out.beginObject();
    for (auto day = days.cbegin(); day != days.cend(); ++day) {
        out.key(stored::isoText(day.key()));
        out.number(day.value());
    }
    out.endObject();
    return out.take();
}

QMap<QDateTime, double> decodeDailySales(const QByteArray& text)
{
    QMap<QDateTime, double> days;
    forEachDay(text, "sales history", [&](const QDateTime& day, const QJsonValue& value) {
        if (!value.isDouble())
            unreadable("sales history");
        days.insert(days.cend(), day, value.toDouble());
    });
    return days;
}

QByteArray encodeDailyChannelSales(const QMap<QDateTime, DailyChannelSales>& days)
{
    JsonTextWriter out(days.size() * 260);
    out.beginObject();
    for (auto day = days.cbegin(); day != days.cend(); ++day) {
        out.key(stored::isoText(day.key()));
        day.value().writeJson(out);
    }
    out.endObject();
    return out.take();
}

QMap<QDateTime, DailyChannelSales> decodeDailyChannelSales(const QByteArray& text)
{
    QMap<QDateTime, DailyChannelSales> days;
    forEachDay(text, "sales by channel", [&](const QDateTime& day, const QJsonValue& value) {
        if (!value.isObject())
            unreadable("sales by channel");
        days.insert(days.cend(), day, DailyChannelSales::fromJson(value.toObject()));
    });
    return days;
}

} // namespace ravelin
