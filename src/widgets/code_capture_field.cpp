/*
 * Builds a code entry from stock Qt widgets: the caption on top, the edit beside its button below
 * it, and an error line that starts hidden. Enter in the edit and a click on the button are both
 * forwarded to the submitted signal, which carries no text, so a listener reads text() and may
 * answer through setError. An error then stays until setError is called again, since typing does
 * not clear it.
 */
#include "widgets/code_capture_field.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::ui {

CodeCaptureField::CodeCaptureField(
    const QString& label, const QString& hint, const QString& buttonIcon, const QString& buttonLabel, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("codeCaptureField"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* caption = new QLabel(label, this);
    caption->setTextFormat(Qt::PlainText);
    layout->addWidget(caption);

    auto* row = new QHBoxLayout;
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("codeEdit"));
    edit_->setPlaceholderText(hint);
    edit_->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    edit_->addAction(materialIcon(QStringLiteral("confirmation_num"), palette().color(QPalette::PlaceholderText), 20),
        QLineEdit::LeadingPosition);
    // With a buddy set, an ampersand in the caption becomes a shortcut to the edit: a label
    // "&Code" shows as "Code" and Alt+C focuses the field.
    caption->setBuddy(edit_);
    // The stretch of 1 gives the edit the spare width; the button keeps its own size.
    row->addWidget(edit_, 1);
    button_ = new QPushButton(materialIcon(buttonIcon, palette().color(QPalette::HighlightedText), 20), buttonLabel, this);
    button_->setObjectName(QStringLiteral("codeSubmitButton"));
    button_->setDefault(true);
    row->addWidget(button_);
    layout->addLayout(row);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("codeError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setStyleSheet(design::errorTextStyle(palette()));
    error_->hide();
    layout->addWidget(error_);

    connect(edit_, &QLineEdit::returnPressed, this, &CodeCaptureField::submitted);
    connect(button_, &QPushButton::clicked, this, &CodeCaptureField::submitted);
}

QString CodeCaptureField::text() const { return edit_->text(); }

void CodeCaptureField::setText(const QString& text) { edit_->setText(text); }

void CodeCaptureField::setError(const std::optional<QString>& error)
{
    // Visibility follows the optional and not the text: none empties and hides the label, while a
    // present but empty string still shows a blank line.
    error_->setText(error.value_or(QString()));
    error_->setVisible(error.has_value());
}

} // namespace ravelin::ui
