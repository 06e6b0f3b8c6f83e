#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

class QMessageBox;
class QWidget;

namespace ravelin::ui {

// A message the user acknowledges with "OK", shown as plain text over the parent (or
// on its own without one). Returns at once; the dialog deletes itself when closed.
QMessageBox* showNotice(QWidget* parent, const QString& title, const QString& text);

// The same notice, as a task that ends once it has closed, or has gone with its parent.
// Nothing waits in a nested event loop meanwhile.
QCoro::Task<> awaitNotice(QWidget* parent, QString title, QString text);

} // namespace ravelin::ui
