#pragma once

#include <QWidget>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::pos {

// The till header's clock-in button. Staff time keeps no employee records yet, and
// the button shows nothing for a user without one.
QWidget* clockInButtonStandIn(QWidget* parent);

// Marks this till as driving a customer display, then opens the pairing, which says
// that pairing is not available yet.
void showPairCustomerDisplayDialog(state::ProviderContainer& container, QWidget* parent);

} // namespace ravelin::pos
