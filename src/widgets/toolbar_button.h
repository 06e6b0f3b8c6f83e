#pragma once

class QString;
class QToolButton;
class QWidget;

namespace ravelin::ui {

// A flat icon button of a screen's title bar, in the parent's button text colour, with
// its tooltip.
QToolButton* toolbarButton(const QString& icon, const QString& tooltip, QWidget* parent, int pixelSize = 24);

} // namespace ravelin::ui
