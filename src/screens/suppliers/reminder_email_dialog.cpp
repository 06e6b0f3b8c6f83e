#include "screens/suppliers/reminder_email_dialog.h"

#include "design/status_tone.h"
#include "repositories/suppliers/firestore_due_diligence_repository.h"
#include "widgets/dialog_title.h"
#include "widgets/plain_label.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::suppliers {

ReminderEmailDialog::ReminderEmailDialog(const QString& stored, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("reminderEmailDialog"));
    setWindowTitle(QStringLiteral("Weekly reminder email"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui::dialogTitle(QStringLiteral("Weekly reminder email"), this));
    QLabel* text = ui::plainLabel(QStringLiteral("Every Monday morning, a summary of suppliers needing attention is emailed "
                                                 "to this address. Leave it blank to turn the email off \u2014 the badge on "
                                                 "the Suppliers menu still shows the same count."),
        this);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addWidget(ui::plainLabel(QStringLiteral("Email address"), this));
    field_ = new QLineEdit(stored, this);
    field_->setObjectName(QStringLiteral("reminderEmailField"));
    field_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    field_->setMinimumWidth(360);
    layout->addWidget(field_);
    problem_ = ui::plainLabel(QString(), this);
    problem_->setObjectName(QStringLiteral("reminderEmailProblem"));
    problem_->setStyleSheet(QStringLiteral("color: %1;").arg(statusForeground(StatusTheme{}, StatusTone::bad).name()));
    problem_->hide();
    layout->addWidget(problem_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    save_ = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    save_->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &ReminderEmailDialog::save);
    connect(field_, &QLineEdit::returnPressed, this, &ReminderEmailDialog::save);
    layout->addWidget(buttons);
    field_->setFocus();
}

QString ReminderEmailDialog::address() const { return field_->text().trimmed(); }

void ReminderEmailDialog::save()
{
    const QString typed = address();
    if (!typed.isEmpty() && !FirestoreDueDiligenceRepository::isOneEmailAddress(typed)) {
        problem_->setText(FirestoreDueDiligenceRepository::kReminderAddressError);
        problem_->show();
        return;
    }
    accept();
}

} // namespace ravelin::suppliers
