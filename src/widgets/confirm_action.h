#pragma once

#include <functional>

class QString;
class QWidget;

namespace ravelin::ui {

// Asks a question with "Cancel" and a button of the given label; onConfirm runs only
// when that button is pressed (never on dismissal, nor once the parent has gone).
// Returns at once.
void confirmAction(QWidget* parent, const QString& title, const QString& question, const QString& confirmLabel,
    std::function<void()> onConfirm);

} // namespace ravelin::ui
