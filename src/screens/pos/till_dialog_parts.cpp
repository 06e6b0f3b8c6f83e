/*
 * Supplies the pieces that the till's dialogs and pages are put together from, such as amount
 * fields, error lines, buttons and a form dialog frame. Widgets are owned by their Qt parent,
 * while the layout from closableTitle still has to be added by the caller. An error line starts
 * hidden in errorLine, is filled and shown or hidden by setErrorLine, and is read back by
 * errorLineText. TillFormDialog adds to one column, so its rows appear in the order of the calls.
 */
#include "screens/pos/till_dialog_parts.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "utils/pence.h"
#include "utils/pos/typed_money.h"
#include "widgets/dialog_title.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace ravelin::pos {

void applyAmountRule(QLineEdit* edit)
{
    // 12.34 and .5 fit the rule and 12.345 does not; an empty text and a lone point fit too. The
    // validator limits typing only, since setText bypasses it.
    static const QRegularExpression rule(
        QStringLiteral("[0-9]{0,%1}(\\.[0-9]{0,2})?").arg(typed_money::kMostWholeDigits));
    edit->setValidator(new QRegularExpressionValidator(rule, edit));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

QLabel* amountFieldMessage(QLineEdit* edit, QPushButton* confirm, QWidget* parent)
{
    QLabel* message = errorLine(parent);
    message->setObjectName(QStringLiteral("amountMessage"));
    // Runs on each text change, setText included, and once below, so the button is right before
    // anything is typed. It sets the button's enabled state outright, replacing what other code
    // set. The message is the connection's context, so deleting it ends the checks.
    const auto check = [edit, confirm, message] {
        const QString refusal = typed_money::read(edit->text()).refusal;
        setErrorLine(message, refusal);
        confirm->setEnabled(refusal.isEmpty());
    };
    QObject::connect(edit, &QLineEdit::textChanged, message, check);
    check();
    return message;
}

QLabel* errorLine(QWidget* parent)
{
    auto* line = new QLabel(parent);
    line->setObjectName(QStringLiteral("errorLine"));
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setStyleSheet(design::errorTextStyle(parent->palette()));
    line->hide();
    return line;
}

void setErrorLine(QLabel* line, const QString& message)
{
    line->setText(message);
    line->setVisible(!message.isEmpty());
}

// isHidden tells whether the line itself was hidden, so a message set before the dialog is on
// screen is still returned; isVisible would be false then.
QString errorLineText(const QLabel* line) { return line->isHidden() ? QString() : line->text(); }

QPushButton* dialogButton(const QString& text, QWidget* parent, bool flat)
{
    auto* button = new QPushButton(text, parent);
    // In a dialog, push buttons are auto-default from the start, and Enter in a field could press
    // one.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFlat(flat);
    return button;
}

QLabel* plainTextLabel(const QString& text, QWidget* parent, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (name)
        label->setObjectName(QLatin1String(name));
    return label;
}

QLabel* wrappedTextLabel(const QString& text, QWidget* parent, const char* name)
{
    QLabel* label = plainTextLabel(text, parent, name);
    label->setWordWrap(true);
    return label;
}

void setBold(QLabel* label, qreal scale)
{
    QFont font = label->font();
    font.setBold(true);
    // Scales the current size, so repeated calls add up: 10 points at 1.3 becomes 13, then 16.9.
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
}

QFrame* divider(QWidget* parent, int indent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setContentsMargins(indent, 0, 0, 0);
    return line;
}

QScrollArea* centredScrollColumn(QWidget* parent, int maxWidth, QVBoxLayout*& column)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    auto* centring = new QHBoxLayout(page);
    auto* content = new QWidget(page);
    content->setMaximumWidth(maxWidth);
    centring->addStretch(1);
    // The content takes nearly all the width until it reaches maxWidth, then the two stretches
    // share the rest: 1000 pixels with a limit of 720 leave about 140 on each side.
    centring->addWidget(content, 1000);
    centring->addStretch(1);
    column = new QVBoxLayout(content);
    scroll->setWidget(page);
    return scroll;
}

QHBoxLayout* closableTitle(QDialog* dialog, const QString& title)
{
    auto* header = new QHBoxLayout;
    header->addWidget(ui::dialogTitle(title, dialog), 1);
    auto* close = new QToolButton(dialog);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), dialog->palette().color(QPalette::WindowText), 20));
    close->setToolTip(QStringLiteral("Close"));
    header->addWidget(close);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    return header;
}

QPushButton* addCancelRow(QVBoxLayout* column, QDialog* dialog)
{
    column->addWidget(divider(dialog));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton* cancel = dialogButton(QStringLiteral("Cancel"), dialog, true);
    row->addWidget(cancel);
    column->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return cancel;
}

void addRowWidget(QListWidget* list, QWidget* row)
{
    auto* item = new QListWidgetItem(list);
    // An item does not take its size from its widget. The hint is read once here, so the row has
    // to be filled before this call.
    item->setSizeHint(row->sizeHint());
    list->setItemWidget(item, row);
}

PickList::PickList(const QString& listName, const QString& noneText, QWidget* parent) : QStackedWidget(parent)
{
    list_ = new QListWidget(this);
    list_->setObjectName(listName);
    list_->setFrameShape(QFrame::NoFrame);
    addWidget(list_);
    none_ = new QLabel(noneText, this);
    none_->setAlignment(Qt::AlignCenter);
    addWidget(none_);
}

// A stacked widget starts on its first page, here the list, and does not follow the list's
// contents, so this has to be called after filling or emptying it.
void PickList::showEntries() { setCurrentWidget(list_->count() > 0 ? static_cast<QWidget*>(list_) : none_); }

TillFormDialog::TillFormDialog(const QString& objectName, const QString& title, QWidget* parent) : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    column_ = new QVBoxLayout(this);
    column_->addWidget(ui::dialogTitle(title, this));
}

QString TillFormDialog::errorText() const { return error_ ? errorLineText(error_) : QString(); }

void TillFormDialog::addErrorLine()
{
    error_ = errorLine(this);
    column_->addWidget(error_);
}

// Needs addErrorLine first, as error_ is null until then; errorText gives an empty string in that
// case.
void TillFormDialog::setError(const QString& message) { setErrorLine(error_, message); }

void TillFormDialog::addButtons(
    QPushButton* start, const QString& cancelText, bool flatCancel, std::initializer_list<QPushButton*> actions)
{
    auto* row = new QHBoxLayout;
    if (start)
        row->addWidget(start);
    row->addStretch(1);
    cancel_ = dialogButton(cancelText, this, flatCancel);
    row->addWidget(cancel_);
    for (QPushButton* action : actions)
        row->addWidget(action);
    column_->addLayout(row);
    // Only Cancel is connected here; the start and action buttons are just placed.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

AffixedField::AffixedField(const QString& label, const QString& prefix, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(label, this);
    caption->setTextFormat(Qt::PlainText);
    column->addWidget(caption);
    auto* row = new QHBoxLayout;
    prefix_ = new QLabel(prefix, this);
    prefix_->setTextFormat(Qt::PlainText);
    prefix_->setVisible(!prefix.isEmpty());
    edit_ = new QLineEdit(this);
    suffix_ = new QLabel(this);
    suffix_->setTextFormat(Qt::PlainText);
    // The suffix starts hidden and without text; a caller that wants one sets its text and shows
    // it through suffix().
    suffix_->hide();
    row->addWidget(prefix_);
    row->addWidget(edit_, 1);
    row->addWidget(suffix_);
    column->addLayout(row);
    caption->setBuddy(edit_);
}

} // namespace ravelin::pos
