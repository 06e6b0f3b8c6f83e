#pragma once

class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::pos {

// Opens "Transfer bottle to Bar" over the till, with the till's cart lines as its
// shortcuts to the bottle.
void openTransferToBar(state::ProviderContainer& container, QWidget* parent);

} // namespace ravelin::pos
