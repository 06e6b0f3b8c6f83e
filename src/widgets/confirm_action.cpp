#include "widgets/confirm_action.h"

#include <QMessageBox>
#include <QPushButton>

namespace ravelin::ui {

void confirmAction(QWidget* parent, const QString& title, const QString& question, const QString& confirmLabel,
    std::function<void()> onConfirm)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, question, QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("confirmAction"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* confirm = box->addButton(confirmLabel, QMessageBox::AcceptRole);
    QObject::connect(confirm, &QPushButton::clicked, box, std::move(onConfirm));
    box->open();
}

} // namespace ravelin::ui
