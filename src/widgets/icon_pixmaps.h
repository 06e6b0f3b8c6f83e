#pragma once

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QString>

namespace ravelin::ui {

// Material icons drawn once for each name, colour, side and pixel ratio, then handed
// out again: a delegate draws the same few icons on every row of every scroll step.
class IconPixmaps {
public:
    const QPixmap& pixmap(const QString& name, const QColor& colour, int side, qreal ratio);

private:
    QHash<QString, QPixmap> drawn_;
};

} // namespace ravelin::ui
