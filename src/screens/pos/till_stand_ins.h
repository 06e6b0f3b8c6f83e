#pragma once

#include <QWidget>

namespace ravelin::pos {

// The till header's clock-in button. Staff time keeps no employee records yet, and
// the button shows nothing for a user without one.
QWidget* clockInButtonStandIn(QWidget* parent);

} // namespace ravelin::pos
