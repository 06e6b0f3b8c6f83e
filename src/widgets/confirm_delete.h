#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ravelin::ui {

// Asks whether to delete, with "Cancel" and a red "Delete"; onDelete runs only when the
// user confirms. Returns at once.
void confirmDelete(QWidget* parent, const QString& title, const QString& question, std::function<void()> onDelete);

} // namespace ravelin::ui
