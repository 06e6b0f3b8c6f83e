#include "widgets/icon_pixmaps.h"

#include "design/widgets/material_icon.h"

namespace ravelin::ui {

const QPixmap& IconPixmaps::pixmap(const QString& name, const QColor& colour, int side, qreal ratio)
{
    const QString key = QStringLiteral("%1 %2 %3@%4").arg(name).arg(colour.rgba()).arg(side).arg(ratio);
    auto found = drawn_.find(key);
    if (found == drawn_.end())
        found = drawn_.insert(key, materialPixmap(name, side, colour, ratio));
    return *found;
}

} // namespace ravelin::ui
