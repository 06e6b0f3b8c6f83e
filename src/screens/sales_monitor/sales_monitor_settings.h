#pragma once

#include "screens/sales_monitor/alert_texts.h"
#include "state/subscription.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::sales {

// A labelled choice of a settings list: the label fills the row, the 150-wide
// drop-down of the list's labels stands at its end showing the value given.
class IntervalRow : public QWidget {
    Q_OBJECT
public:
    IntervalRow(const QString& label, const QList<SettingChoice>& choices, qint64 shown, std::function<void(qint64)> onChange,
        QWidget* parent = nullptr);

    QComboBox* box() const { return box_; }

private:
    QComboBox* box_ = nullptr;
};

// "Sales Monitor Settings": every setting of the monitor, each applied at once.
class SalesMonitorSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SalesMonitorSettingsDialog(state::ProviderContainer& container, QWidget* parent = nullptr);

    QCheckBox* enabledSwitch() const { return enabled_; }
    QCheckBox* remindersSwitch() const { return reminders_; }
    QComboBox* shopLocationBox() const { return shopBox_; }
    QComboBox* barLocationBox() const { return barBox_; }
    // The choice row of a label ("Show Sales Back", "During shop hours", "Max reminders" …).
    IntervalRow* row(const QString& label) const;
    QLabel* shopLocationFailure() const { return shopFailure_; }

private:
    void showLocations();
    void showReminderRows();

    state::ProviderContainer& container_;
    QCheckBox* enabled_ = nullptr;
    QCheckBox* reminders_ = nullptr;
    QWidget* shopSlot_ = nullptr;
    QWidget* barSlot_ = nullptr;
    QComboBox* shopBox_ = nullptr;
    QComboBox* barBox_ = nullptr;
    QLabel* shopFailure_ = nullptr;
    QWidget* reminderRows_ = nullptr;
    std::vector<state::Subscription> watches_;
};

// The monitor's help: fourteen sections under "Sales Monitor".
void showSalesMonitorHelp(QWidget* context);

} // namespace ravelin::sales
