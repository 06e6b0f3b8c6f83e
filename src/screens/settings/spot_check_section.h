#pragma once

#include "models/stock/spot_check_config.h"
#include "state/provider_container.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ravelin::settings {

class SwitchRow;

// The daily spot check's store-wide settings: a switch per online-store location, the
// number of items per check (saved with its own button) and the weekdays. Everything is
// disabled until the settings have been read, so that no change is made from defaults
// over what the store holds. Each change is sent without waiting; the controls show the
// stored settings once the write is done, and again the last ones when it failed.
class SpotCheckSection : public QWidget {
    Q_OBJECT
public:
    static const QStringList& dayLabels();

    explicit SpotCheckSection(state::ProviderContainer& container, QWidget* parent = nullptr);

    QLabel* noLocations() const { return noLocations_; }
    QList<SwitchRow*> locationRows() const { return locationRows_; }
    QLineEdit* itemCount() const { return itemCount_; }
    QPushButton* saveButton() const { return save_; }
    // The chip of day 1 (Mon) to 7 (Sun).
    QAbstractButton* dayChip(int day) const { return days_.value(day - 1); }

private:
    void showLocations();
    void showConfig();
    void setLoaded(bool loaded);
    void toggleLocation(const QString& id, bool on);
    void saveItemCount();
    void toggleDay(int day, bool on);
    void send(QCoro::Task<> write, const QString& source);
    QCoro::Task<> runWrite(QCoro::Task<> write);

    state::ProviderContainer& container_;
    QVBoxLayout* locations_ = nullptr;
    QLabel* noLocations_ = nullptr;
    QList<SwitchRow*> locationRows_;
    QList<QString> locationIds_;
    QLineEdit* itemCount_ = nullptr;
    QPushButton* save_ = nullptr;
    QList<QAbstractButton*> days_;
    bool dirty_ = false;
};

} // namespace ravelin::settings
