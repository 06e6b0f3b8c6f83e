#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace ravelin {

// The shop's name, optional logo file and two colours (six hex digits, no "#").
struct BrandingConfig {
    QString shopName = QStringLiteral("Kestrel Spirits");
    std::optional<QString> logoPath;
    QString primaryColorHex = QStringLiteral("001A4D");
    QString secondaryColorHex = QStringLiteral("1F75CE");

    bool operator==(const BrandingConfig&) const = default;

    QColor primaryColor() const { return colorFromHex(primaryColorHex); }
    QColor secondaryColor() const { return colorFromHex(secondaryColorHex); }

    // Every "#" removed, padded to six digits, read as hex (unreadable: 005C91); only
    // the last six digits count; always opaque.
    static QColor colorFromHex(const QString& text);
};

} // namespace ravelin
