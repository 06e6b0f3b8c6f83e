#pragma once

#include <qcoro/qcorotask.h>

class QDialog;

namespace ravelin::ui {

// Opens the dialog window-modal, deleting itself once closed, and ends with its result
// code once it has gone (QDialog::Rejected when it goes with its parent unanswered).
// Nothing waits in a nested event loop meanwhile. What the dialog holds is read by its
// caller from its finished signal, before it goes.
QCoro::Task<int> awaitDialog(QDialog* dialog);

} // namespace ravelin::ui
