#include "widgets/email_address_dialog.h"

#include "widgets/dialog_title.h"
#include "widgets/plain_label.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::ui {

EmailAddressDialog::EmailAddressDialog(const QString& prefill, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("emailAddressDialog"));
    setWindowTitle(QStringLiteral("Email the receipt to"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dialogTitle(QStringLiteral("Email the receipt to"), this));
    layout->addWidget(plainLabel(QStringLiteral("Email address"), this));
    field_ = new QLineEdit(prefill, this);
    field_->setObjectName(QStringLiteral("emailAddressField"));
    field_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    field_->setMinimumWidth(320);
    layout->addWidget(field_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    send_ = buttons->addButton(QStringLiteral("Send"), QDialogButtonBox::AcceptRole);
    send_->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(send_, &QPushButton::clicked, this, &QDialog::accept);
    connect(field_, &QLineEdit::returnPressed, this, &QDialog::accept);
    layout->addWidget(buttons);
    field_->setFocus();
}

QString EmailAddressDialog::address() const { return field_->text().trimmed(); }

} // namespace ravelin::ui
