#include "design/status_tone.h"

#include <algorithm>
#include <cmath>

namespace ravelin {

namespace {

QColor hex(const char* rgb) { return QColor(QLatin1String(rgb)); }

QColor over(const QColor& colour, double opacity, const QColor& surface)
{
    const double a = std::clamp(opacity, 0.0, 1.0);
    const auto mix = [a](int c, int s) { return int(std::lround(c * a + s * (1 - a))); };
    return QColor(mix(colour.red(), surface.red()), mix(colour.green(), surface.green()), mix(colour.blue(), surface.blue()));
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

} // namespace ravelin
