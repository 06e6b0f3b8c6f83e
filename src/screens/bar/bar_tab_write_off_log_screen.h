#pragma once

#include "models/bar/bar_tab_write_off.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::bar {

// "Write-off Log": every write-off, those still written off first (each with
// "Reinstate"), then those reinstated. Loaded again each time the screen opens.
class BarTabWriteOffLogScreen : public QWidget {
    Q_OBJECT
public:
    explicit BarTabWriteOffLogScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    // Asks, then reinstates the write-off and says how it went.
    void askToReinstate(const BarTabWriteOff& writeOff);
    QCoro::Task<> reinstate(BarTabWriteOff writeOff);

    QStackedWidget* body() const { return body_; }
    QLabel* errorText() const { return error_; }
    QPushButton* retryButton() const { return retry_; }
    QWidget* listPage() const { return listPage_; }

    // The reason's label, with " — " and the note when there is one.
    static QString reasonText(const BarTabWriteOff& writeOff);

private:
    void redraw();
    QWidget* card(const BarTabWriteOff& writeOff, QWidget* parent);

    state::ProviderContainer& container_;
    QStackedWidget* body_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* retry_ = nullptr;
    QWidget* listPage_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
};

} // namespace ravelin::bar
