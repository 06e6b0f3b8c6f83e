#include "utils/sales/daily_sales_cache.h"

#include "models/stored_fields.h"
#include "platform/error.h"
#include "utils/json_text_writer.h"

#include <simdjson.h>

#include <optional>

namespace ravelin {

namespace {

[[noreturn]] void unreadable(const char* what)
{
    throw Error(QStringLiteral("The kept %1 cannot be read.").arg(QLatin1String(what)));
}

// The object's members in turn (in key order, which for the stored form is the days'
// order), each key read as a day; fails on text that is not an object or on a key
// that is not a date-time. The text is read by simdjson, which with the walk takes less
// time than Qt's parse alone.
template <typename Visit>
void forEachDay(const QByteArray& text, const char* what, Visit visit)
{
    simdjson::dom::parser parser;
    simdjson::dom::object object;
    if (parser.parse(text.constData(), size_t(text.size())).get(object) != simdjson::SUCCESS)
        unreadable(what);
    for (const simdjson::dom::key_value_pair member : object) {
        const std::optional<QDateTime> day =
            stored::isoTime(QString::fromUtf8(member.key.data(), qsizetype(member.key.size())));
        if (!day)
            unreadable(what);
        visit(*day, member.value);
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
    forEachDay(text, "sales history", [&](const QDateTime& day, simdjson::dom::element value) {
        double amount = 0;
        if (value.get_double().get(amount) != simdjson::SUCCESS)
            unreadable("sales history");
        days.insert(days.cend(), day, amount);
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
    forEachDay(text, "sales by channel", [&](const QDateTime& day, simdjson::dom::element value) {
        simdjson::dom::object figures;
        if (value.get_object().get(figures) != simdjson::SUCCESS)
            unreadable("sales by channel");
        DailyChannelSales sales;
        qsizetype position = 0;
        for (const simdjson::dom::key_value_pair figure : figures) {
            double number = 0;
            if (figure.value.get_double().get(number) == simdjson::SUCCESS)
                sales.setJsonFigure(position, figure.key, number);
            ++position;
        }
        days.insert(days.cend(), day, sales);
    });
    return days;
}

} // namespace ravelin
