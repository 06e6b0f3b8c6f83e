/*
 * Builds a flat tool button, tinting its icon from the parent's palette once at creation, so
 * parent must not be null.
 */
#include "widgets/toolbar_button.h"

#include "design/widgets/material_icon.h"

#include <QToolButton>

namespace ravelin::ui {

QToolButton* toolbarButton(const QString& icon, const QString& tooltip, QWidget* parent, int pixelSize)
{
    auto* button = new QToolButton(parent);
    button->setIcon(materialIcon(icon, parent->palette().color(QPalette::ButtonText), pixelSize));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    return button;
}

} // namespace ravelin::ui
