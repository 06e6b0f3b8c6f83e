#pragma once

#include <QList>

class QWidget;

namespace ravelin::ui {

// A page that shows the parts one under another in its middle: a label of text (not a
// picture) takes the whole width with its text centred, so a text that wraps is laid out at that width and never
// squeezed to a narrow guess of its own (where its second line would be cut off); any
// other part keeps its own size, centred. The parts become the page's children.
QWidget* centredColumn(const QList<QWidget*>& parts, QWidget* parent = nullptr);

} // namespace ravelin::ui
