#pragma once

#include <QObject>

namespace ravelin::ui {

// Keeps a turn of the mouse wheel over a combo box or a spin box (dates and times
// included) that does not have the keyboard focus from changing its value: the turn goes
// on to what holds it, so a form scrolls under the pointer as the user expects. Once
// clicked or tabbed into, the box takes the wheel again. Installed once on the
// application, it guards every screen.
class WheelGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace ravelin::ui
