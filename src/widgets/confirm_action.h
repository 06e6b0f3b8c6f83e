#pragma once

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace ravelin::ui {

// Asks a question with "Cancel" and a button of the given label; onConfirm runs only
// when that button is pressed (never on dismissal, nor once the parent has gone).
// Returns at once.
void confirmAction(QWidget* parent, const QString& title, const QString& question, const QString& confirmLabel,
    std::function<void()> onConfirm);

// The same question as a task that answers true only when the confirming button was
// pressed: "Cancel" (or the label given in its place), closing it any other way or the
// parent going answer false.
QCoro::Task<bool> askToConfirm(QWidget* parent, QString title, QString question, QString confirmLabel,
    QString cancelLabel = QStringLiteral("Cancel"));

} // namespace ravelin::ui
