/*
 * Multiplies the base style's pixel metrics by the zoom factor and rounds to the nearest pixel: 5
 * at 1.25 becomes 6.
 */
#include "design/widgets/zoom_style.h"

#include <cmath>

namespace ravelin::design {

int ZoomStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    return factor_ == 1.0 ? base : int(std::lround(base * factor_));
}

} // namespace ravelin::design
