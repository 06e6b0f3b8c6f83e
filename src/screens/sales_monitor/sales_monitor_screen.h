#pragma once

#include "state/subscription.h"

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::sales {
class AlertCard;

// "/sales-monitor": whether the monitor runs and when it last looked, its alerts as
// cards, "Check now", the dismissed sales shown or hidden, the settings and the help.
class SalesMonitorScreen : public QWidget {
    Q_OBJECT
public:
    explicit SalesMonitorScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    QLabel* statusLine() const { return status_; }
    QToolButton* checkNowButton() const { return checkNow_; }
    QToolButton* showHiddenButton() const { return showHidden_; }
    QToolButton* settingsButton() const { return settings_; }
    QToolButton* helpButton() const { return help_; }
    // What the body shows now: its message texts, its cards and buttons.
    QWidget* body() const { return body_; }
    const std::vector<AlertCard*>& cards() const { return cards_; }
    QPushButton* dismissAllButton() const { return dismissAll_; }
    QPushButton* retryButton() const { return retry_; }

private:
    void rebuild();
    void showBody();
    void poll();

    state::ProviderContainer& container_;
    QLabel* status_ = nullptr;
    QToolButton* checkNow_ = nullptr;
    QToolButton* showHidden_ = nullptr;
    QToolButton* settings_ = nullptr;
    QToolButton* help_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
    std::vector<AlertCard*> cards_;
    QPushButton* dismissAll_ = nullptr;
    QPushButton* retry_ = nullptr;
    std::vector<state::Subscription> watches_;
};

} // namespace ravelin::sales
