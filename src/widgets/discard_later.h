#pragma once

#include <QWidget>

namespace ravelin::ui {

// Takes a widget out of its window at once and deletes it once control returns to
// the event loop, so a view may be rebuilt from inside a handler of one of its own
// children.
inline void discardLater(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace ravelin::ui
