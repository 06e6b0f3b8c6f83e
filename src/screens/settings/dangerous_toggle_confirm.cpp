/*
 * Makes the user type a word before a risky switch goes on, then reports yes or no through a
 * callback. The static confirms test decides both when the confirming button is enabled and
 * whether its click is accepted. confirmDangerousPosToggle creates the dialog, connects the answer
 * and opens it without blocking, so its caller carries on before the user has decided.
 */
#include "screens/settings/dangerous_toggle_confirm.h"

#include "screens/settings/settings_controls.h"
#include "design/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::settings {

DangerousToggleDialog::DangerousToggleDialog(
    const QString& title, const QString& body, const QString& word, QWidget* parent)
    : QDialog(parent), word_(word)
{
    setObjectName(QStringLiteral("dangerousToggleDialog"));
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("warning_amber"), 40, errorColour()));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* heading = settings::heading(title, this);
    heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading);
    auto* text = new QLabel(body, this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addSpacing(16);
    auto* prompt = new QLabel(QStringLiteral("Type ") + word + QStringLiteral(" to confirm:"), this);
    prompt->setTextFormat(Qt::PlainText);
    QFont medium = prompt->font();
    medium.setWeight(QFont::Medium);
    prompt->setFont(medium);
    layout->addWidget(prompt);
    layout->addSpacing(6);
    typed_ = new QLineEdit(this);
    typed_->setPlaceholderText(word);
    typed_->setInputMethodHints(Qt::ImhPreferUppercase);
    layout->addWidget(typed_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // With auto-default left on, Enter in the text field could press Cancel and close the dialog
    // half-typed.
    cancel_->setAutoDefault(false);
    turnOn_ = new QPushButton(QStringLiteral("Turn on"), this);
    turnOn_->setAutoDefault(false);
    turnOn_->setEnabled(false);
    QPalette palette = turnOn_->palette();
    palette.setColor(QPalette::Button, errorColour());
    palette.setColor(QPalette::ButtonText, Qt::white);
    turnOn_->setPalette(palette);
    buttons->addWidget(cancel_);
    buttons->addWidget(turnOn_);
    layout->addLayout(buttons);

    connect(typed_, &QLineEdit::textChanged, this,
        [this](const QString& text) { turnOn_->setEnabled(confirms(text, word_)); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(turnOn_, &QPushButton::clicked, this, [this] {
        if (confirms(typed_->text(), word_))
            accept();
    });
    typed_->setFocus();
}

// The word itself must be in capitals with no outer spaces, or nothing typed can match: " demo "
// becomes "DEMO", which equals the word "DEMO" but not "Demo".
bool DangerousToggleDialog::confirms(const QString& typed, const QString& word)
{
    return typed.trimmed().toUpper() == word;
}

DangerousToggleDialog* confirmDangerousPosToggle(QWidget* context, const QString& body, const QString& word,
    const QString& title, std::function<void(bool)> answered)
{
    auto* dialog = new DangerousToggleDialog(title, body, word, context);
    // The dialog frees itself on closing, so the returned pointer must not be used after the
    // answer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // finished covers accept, Cancel, Escape and the window's close button, and only accept gives
    // true. With context as the receiver, answered is not called once context is gone.
    QObject::connect(dialog, &QDialog::finished, context,
        [answered = std::move(answered)](int result) { answered(result == QDialog::Accepted); });
    dialog->open();
    dialog->typed()->setFocus();
    return dialog;
}

} // namespace ravelin::settings
