/*
 * Collects one address in a modal dialog and leaves it in address() for the caller to read after
 * closing. The button and Enter both lead to send(), which runs the wording's check, if there is
 * one, on the trimmed text. A message from the check appears under the field and keeps the dialog
 * open; otherwise the dialog is accepted. The shorter constructor delegates to the full one with a
 * fixed title, no intro and no check.
 */
#include "widgets/email_address_dialog.h"

#include "widgets/dialog_title.h"
#include "widgets/plain_label.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::ui {

EmailAddressDialog::EmailAddressDialog(const QString& prefill, QWidget* parent)
    : EmailAddressDialog(prefill, parent, Wording{QStringLiteral("Email the receipt to"), QString(), nullptr})
{
}

EmailAddressDialog::EmailAddressDialog(const QString& prefill, QWidget* parent, Wording wording)
    : QDialog(parent), wording_(std::move(wording))
{
    setObjectName(QStringLiteral("emailAddressDialog"));
    // Read from the member, because the parameter was moved from in the initialiser list.
    setWindowTitle(wording_.title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dialogTitle(wording_.title, this));
    if (!wording_.intro.isEmpty()) {
        QLabel* intro = plainLabel(wording_.intro, this);
        intro->setWordWrap(true);
        layout->addWidget(intro);
    }
    layout->addWidget(plainLabel(QStringLiteral("Email address"), this));
    field_ = new QLineEdit(prefill, this);
    field_->setObjectName(QStringLiteral("emailAddressField"));
    // These hints only steer the input method; judging the address is left to the wording's check.
    field_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    field_->setMinimumWidth(320);
    layout->addWidget(field_);
    problem_ = plainLabel(QString(), this);
    problem_->setObjectName(QStringLiteral("emailAddressProblem"));
    QPalette red = problem_->palette();
    red.setColor(QPalette::WindowText, QColor(0xD3, 0x2F, 0x2F));
    problem_->setPalette(red);
    // While hidden it takes no room in the layout; send() shows it with the first message.
    problem_->hide();
    layout->addWidget(problem_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    send_ = buttons->addButton(QStringLiteral("Send"), QDialogButtonBox::AcceptRole);
    send_->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(send_, &QPushButton::clicked, this, &EmailAddressDialog::send);
    connect(field_, &QLineEdit::returnPressed, this, &EmailAddressDialog::send);
    layout->addWidget(buttons);
    field_->setFocus();
}

// A field holding only spaces gives an empty string, which send() treats like an untouched field.
QString EmailAddressDialog::address() const { return field_->text().trimmed(); }

void EmailAddressDialog::send()
{
    // An empty field is no address: the caller treats it as cancelled.
    const QString typed = address();
    // An empty address skips the check, and the dialog still ends as accepted, so a caller has to
    // look at address() as well as the result.
    if (wording_.check && !typed.isEmpty()) {
        if (const std::optional<QString> problem = wording_.check(typed)) {
            // The message stays while the user types, until another refusal replaces it or the
            // dialog closes.
            problem_->setText(*problem);
            problem_->show();
            return;
        }
    }
    accept();
}

} // namespace ravelin::ui
