#include "models/branding_config.h"

#include <QRegularExpression>

namespace ravelin {

QColor BrandingConfig::colorFromHex(const QString& text)
{
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9a-fA-F]*$"));
    QString digits = text;
    digits.remove(u'#');
    digits = digits.rightJustified(6, u'0');
    // Only the last six digits give the colour, so a longer text cannot overflow.
    const quint32 value = hexDigits.match(digits).hasMatch() ? digits.right(6).toUInt(nullptr, 16) : 0x005C91;
    return QColor::fromRgb((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

} // namespace ravelin
