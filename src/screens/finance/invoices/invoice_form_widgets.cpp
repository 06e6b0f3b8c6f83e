/*
 * Holds the invoice form's date and name inputs, with the day format and calendar dialog they use.
 * A date field owns an optional date: a day picked in the dialog comes back through setDate, which
 * stores it, redraws the buttons and emits changed. A name field filters its suggestions itself
 * and hands the result to its completer. Picking a suggestion runs choose, which turns the name
 * back into a record id and, where there is one, a category.
 */
#include "screens/finance/invoices/invoice_form_widgets.h"

#include "design/widgets/material_icon.h"

#include <QCalendarWidget>
#include <QCompleter>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::payables {

// The locale is fixed, so month names don't follow the system language: 5 March 2024 reads "5 Mar
// 2024" everywhere.
QString dayText(const QDateTime& date)
{
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(date.date(), QStringLiteral("d MMM yyyy"));
}

// QCalendarWidget emits activated on a double click or Enter, so a single click only moves the
// selection. Dismissing the dialog never calls onPicked.
void pickDay(QWidget* parent, const QDate& initial, std::function<void(QDate)> onPicked, const QDate& first, const QDate& last)
{
    auto* picker = new QDialog(parent);
    picker->setObjectName(QStringLiteral("invoiceDayPicker"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(picker);
    auto* calendar = new QCalendarWidget(picker);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    column->addWidget(calendar);
    QObject::connect(calendar, &QCalendarWidget::activated, picker, [picker, onPicked = std::move(onPicked)](const QDate& day) {
        onPicked(day);
        picker->accept();
    });
    // open() returns without waiting, so onPicked runs later and must not refer to the caller's
    // locals.
    picker->open();
}

InvoiceDateField::InvoiceDateField(const QString& label, bool clearable, QWidget* parent)
    : QWidget(parent), clearable_(clearable)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(label, this);
    caption->setTextFormat(Qt::PlainText);
    column->addWidget(caption);
    auto* row = new QHBoxLayout;
    day_ = new QToolButton(this);
    day_->setAccessibleName(label);
    day_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    day_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    clear_ = new QToolButton(this);
    clear_->setIcon(ui::materialIcon(QStringLiteral("clear"), palette().color(QPalette::ButtonText)));
    clear_->setToolTip(QStringLiteral("Clear"));
    calendar_ = new QToolButton(this);
    calendar_->setIcon(ui::materialIcon(QStringLiteral("calendar_today"), palette().color(QPalette::ButtonText), 18));
    calendar_->setToolTip(QStringLiteral("Pick date"));
    calendar_->setAutoRaise(true);
    row->addWidget(day_, 1);
    row->addWidget(clear_);
    row->addWidget(calendar_);
    column->addLayout(row);
    // Without a date the picker starts on today.
    const auto pick = [this] {
        pickDay(this, (date_ ? *date_ : QDateTime::currentDateTime()).date(), [self = QPointer(this)](QDate day) {
            // The callback outlives this call, hence the guarded pointer. The stored value is the
            // first moment of the picked day in local time.
            if (self)
                self->setDate(day.startOfDay());
        });
    };
    connect(day_, &QToolButton::clicked, this, pick);
    connect(calendar_, &QToolButton::clicked, this, pick);
    connect(clear_, &QToolButton::clicked, this, [this] { setDate(std::nullopt); });
    redraw();
}

// Clearing a field that isn't clearable is ignored without a signal. Any other call emits changed,
// even from code or with the same date.
void InvoiceDateField::setDate(std::optional<QDateTime> date)
{
    if (!clearable_ && !date)
        return;
    date_ = std::move(date);
    redraw();
    emit changed();
}

QString InvoiceDateField::shownText() const { return date_ ? dayText(*date_) : QStringLiteral("\u2014"); }

void InvoiceDateField::redraw()
{
    day_->setText(shownText());
    // Exactly one of the two buttons is visible, so they share the end of the row.
    const bool clears = clearable_ && date_.has_value();
    clear_->setVisible(clears);
    calendar_->setVisible(!clears);
}

InvoiceNameField::InvoiceNameField(QWidget* parent) : QLineEdit(parent)
{
    model_ = new QStringListModel(this);
    auto* completer = new QCompleter(model_, this);
    // The model already holds only the matches. The completer's default prefix filter would drop
    // "Acme Ltd" when "ltd" is typed.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    setCompleter(completer);
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, &InvoiceNameField::choose);
    // textEdited fires for typing but not for setText, so filling the field from code leaves the
    // list as it was.
    connect(this, &QLineEdit::textEdited, this, &InvoiceNameField::refreshSuggestions);
}

void InvoiceNameField::setSuggestions(QList<NameSuggestion> suggestions)
{
    suggestions_ = std::move(suggestions);
    refreshSuggestions();
}

QStringList InvoiceNameField::suggestionsFor(const QString& text) const
{
    const QString wanted = text.toLower();
    QStringList names;
    for (const NameSuggestion& suggestion : suggestions_) {
        if (wanted.isEmpty() || suggestion.name.toLower().contains(wanted))
            names << suggestion.name;
    }
    return names;
}

// Needs the exact name, case included; an unknown name changes nothing and emits nothing.
void InvoiceNameField::choose(const QString& name)
{
    for (const NameSuggestion& suggestion : suggestions_) {
        if (suggestion.name != name)
            continue;
        setText(suggestion.name);
        emit chosen(suggestion.id, suggestion.name);
        if (suggestion.category)
            emit categoryChosen(*suggestion.category);
        // Stopping here keeps a name shared by two records from being reported twice.
        return;
    }
}

void InvoiceNameField::refreshSuggestions() { model_->setStringList(suggestionsFor(text())); }

} // namespace ravelin::payables
