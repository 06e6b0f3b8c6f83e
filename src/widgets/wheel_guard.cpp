#include "widgets/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>

namespace ravelin::ui {

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    const auto* box = qobject_cast<QWidget*>(watched);
    if (!box || box->hasFocus() || !(qobject_cast<const QComboBox*>(box) || qobject_cast<const QAbstractSpinBox*>(box)))
        return false;
    // Ignored and kept from the box: the application passes it to the box's parents.
    event->ignore();
    return true;
}

} // namespace ravelin::ui
