/*
 * Shows a window-modal question whose callback hangs on the click of the Delete button alone; the
 * box deletes itself once closed.
 */
#include "widgets/confirm_delete.h"

#include "design/widgets/theme.h"

#include <QMessageBox>
#include <QPushButton>

namespace ravelin::ui {

void confirmDelete(QWidget* parent, const QString& title, const QString& question, std::function<void()> onDelete)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, question, QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("confirmDelete"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    // As the box's single button with the reject role, Cancel is also what Escape triggers.
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* confirm = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    // name() writes each colour as "#rrggbb"; the error colour fills the button and its
    // counterpart colours the text.
    confirm->setStyleSheet(QStringLiteral("background:%1;color:%2;")
            .arg(design::errorColour(confirm->palette()).name(), design::onErrorColour(confirm->palette()).name()));
    QObject::connect(confirm, &QPushButton::clicked, box, std::move(onDelete));
    box->open();
}

} // namespace ravelin::ui
