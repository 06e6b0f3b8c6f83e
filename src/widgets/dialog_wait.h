#pragma once

#include <QPointer>

#include <qcoro/qcorotask.h>

class QDialog;

namespace ravelin::ui {

// Opens the dialog (window-modal) and ends once it has closed, or has gone with its
// parent; nothing waits in a nested event loop meanwhile. The dialog stays for the
// caller to read, and to delete.
QCoro::Task<> awaitDialog(QPointer<QDialog> dialog);

} // namespace ravelin::ui
