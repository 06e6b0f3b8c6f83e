#pragma once

class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {

// The state container a widget belongs to: the one attached to the nearest ancestor
// (the main window carries the application's). Null outside the application.
state::ProviderContainer* containerOf(const QWidget* widget);
void attachContainer(QWidget* widget, state::ProviderContainer* container);

} // namespace ravelin::ui
