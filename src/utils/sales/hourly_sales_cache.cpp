#include "utils/sales/hourly_sales_cache.h"

#include "platform/error.h"
#include "utils/json_text_writer.h"


#include <simdjson.h>

#include <optional>
#include <string_view>

namespace ravelin {

namespace {

[[noreturn]] void hourlyUnreadable()
{
    throw Error(QStringLiteral("The kept sales by hour cannot be read."));
}

// Digits of a fixed width at the position, or none.
std::optional<int> hourlyDigits(std::string_view text, std::size_t at, std::size_t width)
{
    if (at + width > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "yyyy-MM-ddTHH:mm:ss", with optional fractions, ending in "Z": the form this cache
// writes, read field by field since two years of sales are tens of thousands of times.
// Any other form goes through Qt's reading of ISO-8601.
QDateTime hourlyTimeOf(std::string_view text)
{
    const auto year = hourlyDigits(text, 0, 4);
    const auto month = hourlyDigits(text, 5, 2);
    const auto day = hourlyDigits(text, 8, 2);
    const auto hour = hourlyDigits(text, 11, 2);
    const auto minute = hourlyDigits(text, 14, 2);
    const auto second = hourlyDigits(text, 17, 2);
    if (year && month && day && hour && minute && second && text.size() >= 20 && text[4] == '-' && text[7] == '-'
        && text[10] == 'T' && text[13] == ':' && text[16] == ':' && text.back() == 'Z') {
        int millis = 0;
        std::size_t at = 19;
        if (text[at] == '.') {
            int scale = 100;
            for (++at; at < text.size() - 1 && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
                millis += (text[at] - '0') * scale;
        }
        const QDate date(*year, *month, *day);
        if (at == text.size() - 1 && date.isValid() && *hour < 24 && *minute < 60 && *second < 60) {
            // From the date's day number, not through the calendar of Qt's constructor.
            constexpr qint64 kEpochDay = 2440588; // the Julian day of 1 January 1970
            const qint64 ms = ((date.toJulianDay() - kEpochDay) * 86400 + *hour * 3600 + *minute * 60 + *second) * 1000 + millis;
            return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        }
    }
    QDateTime parsed = QDateTime::fromString(QString::fromUtf8(text.data(), qsizetype(text.size())), Qt::ISODateWithMs);
    if (!parsed.isValid())
        hourlyUnreadable();
    return parsed.toUTC();
}

} // namespace

QByteArray encodeHourlySales(const QList<HourlySale>& sales)
{
    JsonTextWriter out(sales.size() * 64);
    out.beginArray();
    for (const HourlySale& sale : sales) {
        out.beginObject();
        out.key("at");
        out.string(sale.at.toUTC().toString(Qt::ISODateWithMs));
        out.key("amount");
        out.number(sale.amount);
        out.key("online");
        out.boolean(sale.isOnline);
        out.endObject();
    }
    out.endArray();
    return out.take();
}

QList<HourlySale> decodeHourlySales(const QByteArray& text)
{
    simdjson::dom::parser parser;
    simdjson::dom::array list;
    if (parser.parse(text.constData(), size_t(text.size())).get(list) != simdjson::SUCCESS)
        hourlyUnreadable();
    QList<HourlySale> sales;
    sales.reserve(qsizetype(list.size()));
    for (const simdjson::dom::element item : list) {
        simdjson::dom::object fields;
        if (item.get_object().get(fields) != simdjson::SUCCESS)
            hourlyUnreadable();
        std::optional<std::string_view> at;
        std::optional<double> amount;
        bool online = false;
        // The fields in turn, rather than each looked up by name.
        for (const simdjson::dom::key_value_pair field : fields) {
            if (field.key == "at") {
                std::string_view text;
                if (field.value.get_string().get(text) != simdjson::SUCCESS)
                    hourlyUnreadable();
                at = text;
            } else if (field.key == "amount") {
                double number = 0;
                if (field.value.get_double().get(number) != simdjson::SUCCESS)
                    hourlyUnreadable();
                amount = number;
            } else if (field.key == "online" && field.value.get_bool().get(online) != simdjson::SUCCESS) {
                hourlyUnreadable();
            }
        }
        if (!at || !amount)
            hourlyUnreadable();
        sales.append(HourlySale{*amount, hourlyTimeOf(*at), online});
    }
    return sales;
}

} // namespace ravelin
