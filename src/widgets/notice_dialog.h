#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace ravelin::ui {

// A message the user acknowledges with "OK", shown as plain text over the parent (or
// on its own without one). Returns at once; the dialog deletes itself when closed.
QMessageBox* showNotice(QWidget* parent, const QString& title, const QString& text);

} // namespace ravelin::ui
