#pragma once

#include <QDialog>
#include <QStackedWidget>
#include <QString>
#include <QWidget>

#include <initializer_list>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace ravelin::pos {

// The till's amount fields keep only digits (at most seven before the point), at most
// one decimal point and at most two digits after it; anything else typed is dropped.
// They offer the numeric keyboard.
void applyAmountRule(QLineEdit* edit);
// A line for beside an amount field: while the field's text is refused as an amount
// (typed_money::read) it says why and the confirming button is disabled; an empty field
// is left to the dialog.
QLabel* amountFieldMessage(QLineEdit* edit, QPushButton* confirm, QWidget* parent);

// A dialog's one error line: plain text in the error colour, hidden while empty.
QLabel* errorLine(QWidget* parent);
void setErrorLine(QLabel* line, const QString& message);
// The text an error line shows, empty while hidden.
QString errorLineText(const QLabel* line);

// A dialog button that Enter in a field never presses.
QPushButton* dialogButton(const QString& text, QWidget* parent, bool flat = false);

// A label that shows its text as plain text (a name or title never reads as markup),
// named when a name is given; the wrapped one breaks its text across lines.
QLabel* plainTextLabel(const QString& text, QWidget* parent, const char* name = nullptr);
QLabel* wrappedTextLabel(const QString& text, QWidget* parent, const char* name = nullptr);
// Makes the label's font bold, its size scaled by that much.
void setBold(QLabel* label, qreal scale = 1);

// A thin horizontal rule, its start indented by that much.
QFrame* divider(QWidget* parent, int indent = 0);

// A full-window page's scrolling body: a column at most `maxWidth` wide in the middle
// of a wider page, filling a narrower one. Gives the scroll area; `column` is set to the
// column's layout.
QScrollArea* centredScrollColumn(QWidget* parent, int maxWidth, QVBoxLayout*& column);

// A dialog's title row: the title and, at the end, a close control that rejects it.
QHBoxLayout* closableTitle(QDialog* dialog, const QString& title);

// A rule and a row with a flat "Cancel" at the end that rejects the dialog, added under
// what the column holds; gives the button.
QPushButton* addCancelRow(QVBoxLayout* column, QDialog* dialog);

// Adds a row of widgets to a list as one entry of the row's size.
void addRowWidget(QListWidget* list, QWidget* row);

// A dialog's list of entries, or in its place a centred text while it has none.
class PickList : public QStackedWidget {
    Q_OBJECT
public:
    PickList(const QString& listName, const QString& noneText, QWidget* parent);

    QListWidget* list() const { return list_; }
    QLabel* none() const { return none_; }
    // Shows the list while it has entries, else the text.
    void showEntries();

private:
    QListWidget* list_ = nullptr;
    QLabel* none_ = nullptr;
};

// The frame of the till's form dialogs: the title over the dialog's own fields, one
// error line and a row of buttons whose Cancel rejects the dialog.
class TillFormDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton* cancelButton() const { return cancel_; }
    // The error shown, empty while none is.
    QString errorText() const;

protected:
    TillFormDialog(const QString& objectName, const QString& title, QWidget* parent);

    QVBoxLayout* column() const { return column_; }
    // Adds the error line under the fields added so far.
    void addErrorLine();
    // Shows the message on the error line; an empty one hides it.
    void setError(const QString& message);
    // Adds the button row: the button at the start when given, then the cancel button
    // (flat when told) and the actions at the end.
    void addButtons(QPushButton* start, const QString& cancelText, bool flatCancel,
        std::initializer_list<QPushButton*> actions);

private:
    QVBoxLayout* column_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// A labelled text field with optional texts before and after it ("£", "%").
class AffixedField : public QWidget {
    Q_OBJECT
public:
    AffixedField(const QString& label, const QString& prefix, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QLabel* prefix() const { return prefix_; }
    QLabel* suffix() const { return suffix_; }

private:
    QLineEdit* edit_ = nullptr;
    QLabel* prefix_ = nullptr;
    QLabel* suffix_ = nullptr;
};

} // namespace ravelin::pos
