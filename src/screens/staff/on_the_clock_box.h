#pragma once

#include "models/people/time_entry.h"
#include "screens/staff/staff_look.h"
#include "state/provider_container.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ravelin::staff {

// "On the clock now": one line per open entry of a person the user may see, with the
// time they clocked in, the time running since and "Clock out"; hidden while nobody is
// listed. Running times are drawn again on every redraw, without reading the store.
class OnTheClockBox : public ToneBox {
    Q_OBJECT
public:
    struct Line {
        QString employeeId;
        QWidget* row = nullptr;
        QLabel* name = nullptr;
        QLabel* since = nullptr;
        QPushButton* clockOut = nullptr;
    };

    // Messages go over the screen given, and only while it is shown.
    OnTheClockBox(state::ProviderContainer& container, QWidget* screen, QWidget* parent = nullptr);

    const QList<Line>& lines() const { return lines_; }
    // Draws the running times again as of the time now.
    void redraw();
    // Clocks the person out through the one clocking road, recording the staff user
    // selected at the till, and says what was recorded or what failed.
    void clockOut(const QString& employeeId);

private:
    void rebuild();
    static QCoro::Task<> clockOutAndSay(QPointer<OnTheClockBox> box, QPointer<QWidget> screen,
        state::ProviderContainer* container, QString employeeId);

    state::ProviderContainer& container_;
    QPointer<QWidget> screen_;
    QVBoxLayout* linesLayout_ = nullptr;
    QList<TimeEntry> entries_;
    QStringList names_;
    QList<Line> lines_;
    QSet<QString> busy_;
};

} // namespace ravelin::staff
