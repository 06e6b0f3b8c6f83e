/*
 * Finds the date of a tasting in the free text of an order's lines. Tasting lines are taken in
 * order, and each text is tried against fixed formats from its start, then against a date-like
 * stretch inside it. A small pattern reader does the parsing and accepts loose input, and the
 * first date found ends the search.
 */
#include "utils/orders/tasting_date.h"

#include <QRegularExpression>

#include <array>

namespace ravelin {

namespace {

constexpr std::array<const char*, 12> kMonths{"January", "February", "March", "April", "May", "June", "July", "August",
    "September", "October", "November", "December"};

// The tasting formats in the order they are tried, and those for a stretch found inside
// a longer text.
const std::array<const char*, 7> kWholeFormats{
    "dd/MM/yyyy", "d/MM/yyyy", "dd MMMM yyyy", "d MMMM yyyy", "dd MMM yyyy", "d MMM yyyy", "MMMM yyyy"};
const std::array<const char*, 3> kFoundFormats{"dd/MM/yyyy", "d MMMM yyyy", "d MMM yyyy"};

// The digits at the position, read on; none when there is no digit.
std::optional<int> readNumber(const QString& text, qsizetype& at)
{
    // On success the position is left just past the last digit. The cap stops a long digit run
    // before it could overflow and keeps the result within an int.
    const qsizetype start = at;
    qint64 value = 0;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
        value = value * 10 + (text[at].unicode() - u'0');
        if (value > 1'000'000)
            return std::nullopt;
        ++at;
    }
    if (at == start)
        return std::nullopt;
    return int(value);
}

// The month whose full or short name stands at the position, 1 to 12.
std::optional<int> readMonthName(const QString& text, qsizetype& at, bool full)
{
    for (int m = 0; m < int(kMonths.size()); ++m) {
        const QString name = QString::fromLatin1(kMonths[size_t(m)]);
        // The short form is the first three letters, and case counts. With MMM, "March" is read as
        // "Mar" and the following "c" then fails the expected blank, so full names need an MMMM
        // format.
        const QString wanted = full ? name : name.left(3);
        if (QStringView(text).mid(at).startsWith(wanted)) {
            at += wanted.size();
            return m + 1;
        }
    }
    return std::nullopt;
}

} // namespace

// Walks the pattern in runs of equal letters. The run length matters for M alone: one or two mean
// digits, three a short name, four a full one. So "dd/MM/yyyy" also reads "4/6/2025". Text after
// the end of the pattern is ignored.
std::optional<QDate> readDateLeniently(const QString& text, const QString& pattern)
{
    qsizetype at = 0;
    int day = 1;
    int month = 1;
    std::optional<int> year;
    for (qsizetype p = 0; p < pattern.size();) {
        const QChar letter = pattern[p];
        qsizetype run = 1;
        while (p + run < pattern.size() && pattern[p + run] == letter)
            ++run;
        std::optional<int> value;
        if (letter == u'd') {
            value = readNumber(text, at);
            if (value)
                day = *value;
        } else if (letter == u'M') {
            value = run >= 3 ? readMonthName(text, at, run >= 4) : readNumber(text, at);
            if (value)
                month = *value;
        } else if (letter == u'y') {
            value = readNumber(text, at);
            year = value;
        } else {
            for (qsizetype i = 0; i < run; ++i, ++at) {
                if (at >= text.size() || text[at] != letter)
                    return std::nullopt;
            }
            p += run;
            continue;
        }
        if (!value)
            return std::nullopt;
        p += run;
    }
    // Day and month default to 1, so "June 2025" under "MMMM yyyy" gives 1 June 2025, but a year
    // is required.
    if (!year)
        return std::nullopt;
    // Rolled over as a calendar does: month 13 is January of the next year, day 31 of
    // February runs into March.
    const QDate date = QDate(*year, 1, 1).addMonths(month - 1).addDays(day - 1);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> tastingDateOf(const ShopifyOrder& order)
{
    static const QRegularExpression inside(QStringLiteral("[0-9]{1,2}[/ ][A-Za-z0-9_]+[/ ][0-9]{4}"));
    for (const OrderLineItem& line : order.lineItems) {
        if (!line.productType || !line.productType->toLower().startsWith(QLatin1String("tasting")))
            continue;
        // The variant title is tried in full before the product title.
        for (const std::optional<QString>& text : {line.variantTitle, std::optional<QString>(line.title)}) {
            if (!text)
                continue;
            for (const char* format : kWholeFormats) {
                if (const std::optional<QDate> date = readDateLeniently(*text, QLatin1String(format)))
                    return date;
            }
            // For "Gin tasting 14 June 2025" the whole-text formats fail at the "G"; the
            // expression then picks out "14 June 2025", which "d MMMM yyyy" reads. Only the first
            // such stretch is examined.
            const QRegularExpressionMatch found = inside.match(*text);
            if (!found.hasMatch())
                continue;
            for (const char* format : kFoundFormats) {
                if (const std::optional<QDate> date = readDateLeniently(found.captured(), QLatin1String(format)))
                    return date;
            }
        }
    }
    return std::nullopt;
}

} // namespace ravelin
