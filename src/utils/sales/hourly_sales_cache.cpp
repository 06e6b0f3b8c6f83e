#include "utils/sales/hourly_sales_cache.h"

#include "platform/error.h"
#include "utils/json_text_writer.h"


#include <simdjson.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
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

// Whether the day is on the Gregorian calendar (which has no year 0).
bool hourlyIsDate(int year, int month, int day)
{
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[std::size_t(month - 1)] + (month == 2 && leap ? 1 : 0);
}

// The days from 1 January 1970 to the date, worked out rather than through Qt's
// calendar: two years of sales are tens of thousands of dates. The year is taken to
// start in March, so the leap day falls last.
qint64 hourlyDaysSinceEpoch(int year, int month, int day)
{
    const qint64 y = month <= 2 ? year - 1 : year;
    const qint64 era = y / 400; // years from 1, so never negative
    const qint64 yearOfEra = y - era * 400;
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Reads the form this cache writes, "yyyy-MM-ddTHH:mm:ss.zzzZ" inside its quotes, straight
// from the token (its quotes and any spaces after it included) without unescaping it: two
// years of sales are tens of thousands of times, in time order, so most share the day
// before them, whose start is kept.
class HourlyWrittenTimes {
public:
    // The UTC time as milliseconds since 1970, or none for a token of any other form.
    std::optional<qint64> msOf(std::string_view token)
    {
        constexpr std::size_t kLength = 26;
        if (token.size() < kLength)
            return std::nullopt;
        const char* c = token.data();
        if (c[0] != '"' || c[5] != '-' || c[8] != '-' || c[11] != 'T' || c[14] != ':' || c[17] != ':' || c[20] != '.'
            || c[24] != 'Z' || c[25] != '"')
            return std::nullopt;
        for (std::size_t i = kLength; i < token.size(); ++i)
            if (c[i] != ' ' && c[i] != '\t' && c[i] != '\n' && c[i] != '\r')
                return std::nullopt;
        bool notDigits = false;
        const auto number = [&](std::size_t at, std::size_t width) {
            unsigned value = 0;
            for (std::size_t i = at; i < at + width; ++i) {
                const unsigned digit = unsigned(static_cast<unsigned char>(c[i])) - unsigned('0');
                notDigits |= digit > 9;
                value = value * 10 + digit;
            }
            return int(value);
        };
        // "yyyy-MM-dd" taken as eight bytes and two, to be compared whole.
        std::uint64_t dayHead = 0;
        std::uint16_t dayTail = 0;
        std::memcpy(&dayHead, c + 1, sizeof dayHead);
        std::memcpy(&dayTail, c + 1 + sizeof dayHead, sizeof dayTail);
        if (!dayStartMs_ || dayHead != dayHead_ || dayTail != dayTail_) {
            const int year = number(1, 4);
            const int month = number(6, 2);
            const int date = number(9, 2);
            if (notDigits || !hourlyIsDate(year, month, date))
                return std::nullopt;
            dayHead_ = dayHead;
            dayTail_ = dayTail;
            dayStartMs_ = hourlyDaysSinceEpoch(year, month, date) * 86'400'000;
        }
        const int hour = number(12, 2);
        const int minute = number(15, 2);
        const int second = number(18, 2);
        const int millis = number(21, 3);
        if (notDigits || hour >= 24 || minute >= 60 || second >= 60)
            return std::nullopt;
        return *dayStartMs_ + ((hour * 60 + minute) * 60 + second) * 1000 + millis;
    }

private:
    // The last day read, as the bytes of "yyyy-MM-dd", and the milliseconds from 1970 to
    // its start.
    std::uint64_t dayHead_ = 0;
    std::uint16_t dayTail_ = 0;
    std::optional<qint64> dayStartMs_;
};

// "yyyy-MM-ddTHH:mm:ss", with optional fractions, ending in "Z", read field by field;
// any other form goes through Qt's reading of ISO-8601.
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
        if (at == text.size() - 1 && hourlyIsDate(*year, *month, *day) && *hour < 24 && *minute < 60 && *second < 60) {
            const qint64 ms = ((hourlyDaysSinceEpoch(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second) * 1000) + millis;
            return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        }
    }
    QDateTime parsed = QDateTime::fromString(QString::fromUtf8(text.data(), qsizetype(text.size())), Qt::ISODateWithMs);
    if (!parsed.isValid())
        hourlyUnreadable();
    return parsed.toUTC();
}

enum class HourlyField { at, amount, online, other };

// Which field the key names: as written, else (for a key with escapes) as read.
HourlyField hourlyFieldOf(simdjson::ondemand::field& field)
{
    const auto named = [](auto key) {
        return key == "at" ? HourlyField::at
            : key == "amount" ? HourlyField::amount
            : key == "online" ? HourlyField::online
                              : HourlyField::other;
    };
    // The raw key runs to its closing quote, which the parser has seen.
    const char* raw = field.key().raw();
    const auto is = [raw](std::string_view name) { return std::memcmp(raw, name.data(), name.size()) == 0; };
    if (raw[0] == 'a' && raw[1] == 't' && raw[2] == '"')
        return HourlyField::at;
    if (raw[0] == 'a' && is("amount\""))
        return HourlyField::amount;
    if (raw[0] == 'o' && is("online\""))
        return HourlyField::online;
    std::string_view key;
    if (field.unescaped_key().get(key) != simdjson::SUCCESS)
        hourlyUnreadable();
    return named(key);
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
    // Read in place where the text has the parser's padding to spare past its end (as
    // text converted from a string has), else from a padded copy.
    const auto size = std::size_t(text.size());
    const bool padded = std::size_t(text.capacity()) >= size + simdjson::SIMDJSON_PADDING;
    const simdjson::padded_string copy = padded ? simdjson::padded_string() : simdjson::padded_string(text.constData(), size);
    const simdjson::padded_string_view view = padded
        ? simdjson::padded_string_view(text.constData(), size, std::size_t(text.capacity()))
        : simdjson::padded_string_view(copy);
    // Each sale taken as the parser comes to it, rather than through a whole tree.
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    simdjson::ondemand::array list;
    if (parser.iterate(view).get(document) != simdjson::SUCCESS || document.get_array().get(list) != simdjson::SUCCESS)
        hourlyUnreadable();
    QList<HourlySale> sales;
    sales.reserve(text.size() / 56);
    HourlyWrittenTimes written;
    for (auto item : list) {
        simdjson::ondemand::object fields;
        if (item.get_object().get(fields) != simdjson::SUCCESS)
            hourlyUnreadable();
        std::optional<qint64> writtenMs;
        std::optional<std::string_view> at;
        std::optional<double> amount;
        bool online = false;
        // The fields in turn, rather than each looked up by name.
        for (auto item : fields) {
            simdjson::ondemand::field field;
            if (std::move(item).get(field) != simdjson::SUCCESS)
                hourlyUnreadable();
            const HourlyField key = hourlyFieldOf(field);
            if (key == HourlyField::at) {
                // The written form is read where it lies; any other is unescaped first.
                if ((writtenMs = written.msOf(field.value().raw_json_token()))) {
                    at.reset();
                    continue;
                }
                std::string_view value;
                if (field.value().get_string().get(value) != simdjson::SUCCESS)
                    hourlyUnreadable();
                at = value;
            } else if (key == HourlyField::amount) {
                double number = 0;
                if (field.value().get_double().get(number) != simdjson::SUCCESS)
                    hourlyUnreadable();
                amount = number;
            } else if (key == HourlyField::online && field.value().get_bool().get(online) != simdjson::SUCCESS) {
                hourlyUnreadable();
            }
        }
        if ((!at && !writtenMs) || !amount)
            hourlyUnreadable();
        sales.append(HourlySale{*amount, at ? hourlyTimeOf(*at) : QDateTime::fromMSecsSinceEpoch(*writtenMs, Qt::UTC), online});
    }
    // Nothing may follow the list.
    const char* after = nullptr;
    if (document.current_location().get(after) != simdjson::OUT_OF_BOUNDS)
        hourlyUnreadable();
    return sales;
}

} // namespace ravelin
