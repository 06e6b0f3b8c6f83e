#pragma once

class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::stock_take {

// Reads the store's session list again each time the page is shown and whenever the
// engine makes, opens into another, applies or closes a session, so that a page that
// lists sessions never shows a closed one as in progress.
void refreshSessionsWhileShown(QWidget* page, state::ProviderContainer& container);

} // namespace ravelin::stock_take
