#pragma once

#include "models/bank_category.h"

#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStringListModel;
class QToolButton;

namespace ravelin::payables {

// A day written as the invoice screens write it: "d MMM yyyy", en_GB.
QString dayText(const QDateTime& date);
// Opens the date picker (1 January 2020 to 1 January 2035, unless told otherwise) over
// the parent, starting on the given day, and calls onPicked with the day chosen.
// Returns at once.
void pickDay(QWidget* parent, const QDate& initial, std::function<void(QDate)> onPicked,
    const QDate& first = QDate(2020, 1, 1), const QDate& last = QDate(2035, 1, 1));

// A labelled date that opens the date picker when tapped: its day as "d MMM yyyy", or
// "—" without one. A clearable field holding a day ends in a clear button, else in a
// calendar icon.
class InvoiceDateField : public QWidget {
    Q_OBJECT
public:
    InvoiceDateField(const QString& label, bool clearable, QWidget* parent = nullptr);

    std::optional<QDateTime> date() const { return date_; }
    void setDate(std::optional<QDateTime> date);
    QString shownText() const;
    QToolButton* dayButton() const { return day_; }
    // The clear button; hidden unless the field is clearable and holds a day.
    QToolButton* clearButton() const { return clear_; }
    // The calendar icon, shown unless the clear button is; it opens the picker too.
    QToolButton* calendarButton() const { return calendar_; }

signals:
    void changed();

private:
    void redraw();

    bool clearable_;
    std::optional<QDateTime> date_;
    QToolButton* day_ = nullptr;
    QToolButton* clear_ = nullptr;
    QToolButton* calendar_ = nullptr;
};

// One suggestion of a name field: a supplier or an expense payee, with the payee's
// default category.
struct NameSuggestion {
    QString id;
    QString name;
    std::optional<BankCategory> category;
};

// The supplier or payee name of an invoice, suggesting the known names: every name
// while the field is empty, else those holding the text, ignoring case. Typing changes
// only the text; choosing a suggestion hands back the first record of that name (and,
// for a payee, its default category).
class InvoiceNameField : public QLineEdit {
    Q_OBJECT
public:
    explicit InvoiceNameField(QWidget* parent = nullptr);

    void setSuggestions(QList<NameSuggestion> suggestions);
    QStringList suggestionsFor(const QString& text) const;
    // As when the suggestion of that name is chosen.
    void choose(const QString& name);

signals:
    void chosen(const QString& id, const QString& name);
    void categoryChosen(BankCategory category);

private:
    void refreshSuggestions();

    QList<NameSuggestion> suggestions_;
    QStringListModel* model_ = nullptr;
};

} // namespace ravelin::payables
