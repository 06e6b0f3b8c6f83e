#include "utils/status_tone.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace ravelin {

namespace {

QColor hex(const char* rgb) { return QColor(QLatin1String(rgb)); }

QColor over(const QColor& colour, double opacity, const QColor& surface)
{
    const double a = std::clamp(opacity, 0.0, 1.0);
    const auto mix = [a](int c, int s) { return int(std::lround(c * a + s * (1 - a))); };
    return QColor(mix(colour.red(), surface.red()), mix(colour.green(), surface.green()), mix(colour.blue(), surface.blue()));
}

bool isAllCapitals(const QString& text)
{
    bool cased = false;
    for (const uint c : text.toUcs4()) {
        const uint lower = QChar::toLower(c);
        const uint upper = QChar::toUpper(c);
        if (lower != upper)
            cased = true;
        if (c == lower && c != upper)
            return false;
    }
    return cased;
}

QString tidyWord(const QString& word, bool first)
{
    static const QStringList acronyms{"XO", "VS", "VSOP", "PX", "IPA", "NAS", "BIB", "GB", "PET", "NV"};
    static const QStringList small{"the", "of", "and", "a", "an", "in", "on", "de", "du", "la", "le"};
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    static const QRegularExpression notLetter(QStringLiteral("[^A-Z]"));
    if (word.isEmpty())
        return word;
    if (word.contains(digit))
        return word.toLower();
    if (acronyms.contains(word.toUpper().remove(notLetter)))
        return word.toUpper();
    const QString lower = word.toLower();
    if (!first && small.contains(lower))
        return lower;
    QString out;
    bool capitalise = true;
    for (const uint c : lower.toUcs4()) {
        const bool apostrophe = c == u'\'' || c == 0x2019;
        const uint next = capitalise && !apostrophe ? QChar::toUpper(c) : c;
        out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&next), 1);
        capitalise = c == u'-';
    }
    return out;
}

} // namespace

QColor statusBase(const StatusTheme& theme, StatusTone tone)
{
    switch (tone) {
    case StatusTone::neutral:
        return theme.secondaryText.value_or(theme.onSurface);
    case StatusTone::good:
        return theme.dark ? hex("#81C784") : hex("#43A047");
    case StatusTone::warning:
        return theme.dark ? hex("#FFD54F") : hex("#FFA000");
    case StatusTone::bad:
        return theme.dark ? hex("#E57373") : hex("#E53935");
    case StatusTone::info:
        return theme.dark ? hex("#64B5F6") : hex("#1E88E5");
    }
    return theme.onSurface;
}

QColor statusForeground(const StatusTheme& theme, StatusTone tone)
{
    switch (tone) {
    case StatusTone::neutral:
        return theme.onSurface;
    case StatusTone::good:
        return theme.dark ? hex("#A5D6A7") : hex("#2E7D32");
    case StatusTone::warning:
        return theme.dark ? hex("#FFE082") : hex("#FF6F00");
    case StatusTone::bad:
        return theme.dark ? hex("#EF9A9A") : hex("#C62828");
    case StatusTone::info:
        return theme.dark ? hex("#90CAF9") : hex("#1565C0");
    }
    return theme.onSurface;
}

QColor statusTint(const StatusTheme& theme, StatusTone tone, double strength)
{
    return over(statusBase(theme, tone), (theme.dark ? 0.14 : 0.12) * strength, theme.surface);
}

QColor statusBorder(const StatusTheme& theme, StatusTone tone)
{
    QColor colour = statusBase(theme, tone);
    colour.setAlphaF(theme.dark ? 0.5f : 0.6f);
    return colour;
}

StockStatus stockStatus(std::optional<qint64> quantity, std::optional<qint64> threshold)
{
    if (!quantity)
        return {hex("#9E9E9E"), QStringLiteral("No stock data"), false, std::nullopt};
    if (*quantity < 1)
        return {hex("#F44336"), QStringLiteral("Out of stock"), false, std::nullopt};
    if (threshold && *quantity < *threshold)
        return {hex("#FF9800"), QString::number(*quantity), true, *threshold - *quantity};
    return {hex("#4CAF50"), QString::number(*quantity), false, std::nullopt};
}

QString tidyProductName(const QString& title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty() || !isAllCapitals(trimmed))
        return title;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = trimmed.split(blanks, Qt::SkipEmptyParts);
    QStringList out;
    for (qsizetype i = 0; i < words.size(); ++i)
        out.append(tidyWord(words[i], i == 0));
    return out.join(u' ');
}

} // namespace ravelin
