/*
 * Stacks a label, a line edit and an error line, and drops the error once the user edits the text.
 * setError alone decides whether the error line is visible, from whether the message is empty.
 * Both hidden kinds start as password fields; the one with a toggle adds a checkable action whose
 * state sets echo mode, icon and tooltip together.
 */
#include "widgets/form_field.h"

#include "design/widgets/theme.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ravelin::ui {

namespace {

// An eye, struck through when what it shows is hidden.
QIcon eyeIcon(bool struck)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.6));
    QPainterPath lid;
    // Two curves join the corners (2,10) and (18,10). A quadratic curve gets halfway to its
    // control point, so the controls at y 2 and 18 make an eye from y 6 to 14.
    lid.moveTo(2, 10);
    lid.quadTo(10, 2, 18, 10);
    lid.quadTo(10, 18, 2, 10);
    painter.drawPath(lid);
    // Set after the lid is drawn, so the lid stays an outline and only the pupil is filled.
    painter.setBrush(QColor(0x55, 0x55, 0x55));
    painter.drawEllipse(QPointF(10, 10), 2.5, 2.5);
    if (struck)
        painter.drawLine(QPointF(3, 17), QPointF(17, 3));
    return QIcon(pixmap);
}

} // namespace

FormField::FormField(const QString& label, Echo echo, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    label_ = new QLabel(label, this);
    label_->setTextFormat(Qt::PlainText);
    edit_ = new QLineEdit(this);
    edit_->setAccessibleName(label);
    label_->setBuddy(edit_);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("fieldError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setStyleSheet(design::errorTextStyle(error_->palette()));
    error_->hide();
    layout->addWidget(label_);
    layout->addWidget(edit_);
    layout->addWidget(error_);
    // A check message describes what was there when it was checked: typing answers it.
    connect(edit_, &QLineEdit::textEdited, this, [this] { setError(QString()); });

    if (echo != Echo::Normal)
        edit_->setEchoMode(QLineEdit::Password);
    if (echo == Echo::HiddenWithToggle) {
        // Starts struck through to match the password mode set above and the action's unchecked
        // state; toggle_ stays null for the other kinds.
        toggle_ = edit_->addAction(eyeIcon(true), QLineEdit::TrailingPosition);
        toggle_->setCheckable(true);
        toggle_->setToolTip(QStringLiteral("Show"));
        connect(toggle_, &QAction::toggled, this, [this](bool shown) {
            // Checked means the text is readable: normal echo, an open eye and the tooltip "Hide",
            // which names what the next click does.
            edit_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
            toggle_->setIcon(eyeIcon(!shown));
            toggle_->setToolTip(shown ? QStringLiteral("Hide") : QStringLiteral("Show"));
        });
    }
}

QString FormField::label() const { return label_->text(); }

QString FormField::text() const { return edit_->text(); }

// Setting the text from code does not emit textEdited, so a message already shown stays; a caller
// that wants it gone calls setError with an empty string.
void FormField::setText(const QString& text) { edit_->setText(text); }

void FormField::setError(const QString& message)
{
    // An empty message also empties the label, so error() returns an empty string whenever no
    // error is shown.
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
}

QString FormField::error() const { return error_->text(); }

} // namespace ravelin::ui
