#pragma once

#include "state/provider_container.h"

#include <QDateTime>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace ravelin::staff {

// The week the hours and the rota show (weekStartProvider, shared by both): "Previous
// week", the Monday and the Sunday as "7 Apr – 13 Apr", "Next week", and "This week"
// while another week is shown. Each step is seven calendar days, whatever the clocks do.
class StaffWeekBar : public QWidget {
    Q_OBJECT
public:
    // Whether the label adds the Sunday's year when it is not the current year.
    enum class Year { WhenNotCurrent, Never };

    StaffWeekBar(state::ProviderContainer& container, Year year, QWidget* parent = nullptr);

    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QPushButton* thisWeekButton() const { return thisWeek_; }
    QString label() const;

    // The label of the week of that Monday as of the time now.
    static QString weekLabel(const QDateTime& monday, const QDateTime& now, Year year);

private:
    void show(const QDateTime& monday);
    void step(int days);

    state::ProviderContainer& container_;
    Year year_;
    QToolButton* previous_ = nullptr;
    QLabel* label_ = nullptr;
    QToolButton* next_ = nullptr;
    QPushButton* thisWeek_ = nullptr;
};

} // namespace ravelin::staff
