#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

class QDialog;

namespace ravelin::ui {

class BusyButton;

// Runs an edit sheet's write to the store (its save or its delete) as a detached task
// labelled with the action, and settles the sheet by the outcome. Done: the sheet
// closes. Failed: the sheet stays open with what was typed, its busy button (if any)
// released, and shows "<failedText>: <reason>" so the write can be tried again. A
// failure once the sheet has closed is logged under the action and shown over the
// window (backgroundFailuresProvider of the sheet's container). A failure that
// `ownFailure` takes (it returns true) while the sheet is open is the sheet's to show:
// the busy button is released and no message is added.
using SheetFailure = std::function<bool(const std::exception_ptr& failure)>;
void startSheetWrite(
    QDialog* sheet, BusyButton* busy, QCoro::Task<> write, QString failedText, QString action, SheetFailure ownFailure = {});

} // namespace ravelin::ui
