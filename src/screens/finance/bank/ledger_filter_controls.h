#pragma once

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace ravelin::payables {

// A date of the ledger filters: its label, the date as "dd/MM/yyyy" or "Any"; a tap asks
// the owner for a date, and with a date the trailing clear button clears it (without
// one a calendar mark stands there, doing nothing).
class FilterDateField : public QWidget {
    Q_OBJECT
public:
    FilterDateField(const QString& label, std::optional<QDate> date, std::function<void()> onTap, std::function<void()> onClear,
        QWidget* parent = nullptr);

    void setDate(std::optional<QDate> date);
    QPushButton* dateButton() const { return date_; }
    // The clear button; hidden without a date.
    QToolButton* clearButton() const { return clear_; }

private:
    QPushButton* date_ = nullptr;
    QToolButton* clear_ = nullptr;
    QLabel* calendar_ = nullptr;
};

// A compact chip of a filter preset ("This month"); pressing it runs the action.
class FilterPresetChip : public QPushButton {
    Q_OBJECT
public:
    FilterPresetChip(const QString& label, std::function<void()> onPress, QWidget* parent = nullptr);
};

// A compact chip naming a filter in force; it cannot be pressed.
class FilterActiveChip : public QLabel {
    Q_OBJECT
public:
    explicit FilterActiveChip(const QString& label, QWidget* parent = nullptr);
};

} // namespace ravelin::payables
