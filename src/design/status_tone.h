#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace ravelin {

// Semantic tones of chips, banners, pills and badges.
enum class StatusTone { neutral, good, warning, bad, info };

// The colours of the current theme that the tones are drawn from.
struct StatusTheme {
    bool dark = false;
    QColor surface = Qt::white;
    QColor onSurface = Qt::black;
    std::optional<QColor> secondaryText; // the secondary text colour on surfaces, when the theme has one
};

QColor statusBase(const StatusTheme& theme, StatusTone tone);
// The tone's base at 0.12 opacity (0.14 in a dark theme) × strength, over the surface: opaque.
QColor statusTint(const StatusTheme& theme, StatusTone tone, double strength = 1.0);
// The base at 0.6 opacity (0.5 in a dark theme).
QColor statusBorder(const StatusTheme& theme, StatusTone tone);
QColor statusForeground(const StatusTheme& theme, StatusTone tone);

// The stock status of a purchase-order line.
struct StockStatus {
    QColor color;
    QString label;
    bool belowThreshold = false;
    std::optional<qint64> shortfall;

    bool operator==(const StockStatus&) const = default;
};
StockStatus stockStatus(std::optional<qint64> quantity, std::optional<qint64> threshold);

} // namespace ravelin
