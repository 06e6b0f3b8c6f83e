/*
 * Asks the same question in two styles over a window-modal message box: one hands the answer to a
 * callback, the other to a coroutine that resumes after awaitDialog. Both take a yes from the
 * confirming button's own click, so other ways of closing need no handling.
 */
#include "widgets/confirm_action.h"

#include "widgets/await_dialog.h"
#include "widgets/literal_text.h"

#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace ravelin::ui {

void confirmAction(QWidget* parent, const QString& title, const QString& question, const QString& confirmLabel,
    std::function<void()> onConfirm)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, question, QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("confirmAction"));
    // The function returns while the box is still open, so the box has to delete itself on
    // closing.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* confirm = box->addButton(literalText(confirmLabel), QMessageBox::AcceptRole);
    // With the box as context the connection ends with it, so a parent destroyed meanwhile takes
    // the callback along.
    QObject::connect(confirm, &QPushButton::clicked, box, std::move(onConfirm));
    box->open();
}

QCoro::Task<bool> askToConfirm(QWidget* parent, QString title, QString question, QString confirmLabel, QString cancelLabel)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, question, QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("confirmAction"));
    box->setTextFormat(Qt::PlainText);
    box->addButton(literalText(cancelLabel), QMessageBox::RejectRole);
    QPushButton* confirm = box->addButton(literalText(confirmLabel), QMessageBox::AcceptRole);
    // Shared with the click handler because the box may be gone by the time the coroutine resumes;
    // the answer is read from here and not from the box.
    auto confirmed = std::make_shared<bool>(false);
    QObject::connect(confirm, &QPushButton::clicked, box, [confirmed] { *confirmed = true; });
    co_await awaitDialog(box);
    co_return *confirmed;
}

} // namespace ravelin::ui
