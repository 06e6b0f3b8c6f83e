#include "utils/sales/daily_sales_cache.h"

#include "platform/error.h"
#include "utils/json_text_writer.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>

namespace ravelin {

namespace {

const QString kStampFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// The number the digits at [from, from + count) spell; -1 when one is not a digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The kept form read field by field, much faster than the general ISO reader that a
// history of a thousand days would otherwise spend most of its decoding in; none for
// text of another form.
std::optional<QDateTime> keptForm(QStringView text)
{
    if (text.size() != 23 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':'
        || text[16] != u':' || text[19] != u'.')
        return std::nullopt;
    const int fields[] = {digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2), digitsAt(text, 11, 2),
        digitsAt(text, 14, 2), digitsAt(text, 17, 2), digitsAt(text, 20, 3)};
    if (std::find(std::begin(fields), std::end(fields), -1) != std::end(fields))
        return std::nullopt;
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5], fields[6]);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::LocalTime);
}

[[noreturn]] void unreadable(const char* what)
{
    throw Error(QStringLiteral("The kept %1 cannot be read.").arg(QLatin1String(what)));
}

// The object's members in turn (in key order, which for the kept form is the days'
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
        const QDateTime day = localStampFrom(it.key());
        if (!day.isValid())
            unreadable(what);
        visit(day, it.value());
    }
}

} // namespace

QString localStampText(const QDateTime& value) { return value.toLocalTime().toString(kStampFormat); }

QDateTime localStampFrom(QStringView text)
{
    if (const std::optional<QDateTime> kept = keptForm(text))
        return *kept;
    return QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
}

QByteArray encodeDailySales(const QMap<QDateTime, double>& days)
{
    JsonTextWriter out(days.size() * 36);
    out.beginObject();
    for (auto day = days.cbegin(); day != days.cend(); ++day) {
        out.key(localStampText(day.key()));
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
        out.key(localStampText(day.key()));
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
