#include "screens/suppliers/status_colours.h"

#include "design/status_tone.h"
#include "design/widgets/theme.h"

namespace ravelin::suppliers {

QColor goodColour(const QPalette& palette) { return statusBase(design::statusThemeOf(palette), StatusTone::good); }
QColor badColour(const QPalette& palette) { return statusBase(design::statusThemeOf(palette), StatusTone::bad); }
QColor warningColour(const QPalette& palette)
{
    return statusBase(design::statusThemeOf(palette), StatusTone::warning);
}
QColor neutralColour(const QPalette& palette)
{
    return statusBase(design::statusThemeOf(palette), StatusTone::neutral);
}

QColor orangeColour() { return QColor(0xEF, 0x6C, 0x00); }

QColor tintOf(const QPalette& palette, const QColor& colour)
{
    const QColor surface = palette.color(QPalette::Base);
    constexpr double kShare = 0.14;
    return QColor::fromRgbF(float(surface.redF() * (1 - kShare) + colour.redF() * kShare),
        float(surface.greenF() * (1 - kShare) + colour.greenF() * kShare),
        float(surface.blueF() * (1 - kShare) + colour.blueF() * kShare));
}

} // namespace ravelin::suppliers
