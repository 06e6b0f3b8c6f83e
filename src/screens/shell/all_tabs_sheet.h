#pragma once

#include "state/subscription.h"

#include <QDialog>

class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::shell {

// Every visible tab as a row, rising from the bottom of the window and following the
// tabs and the permissions live: a row activates its tab and closes the sheet; an
// unpinned tab's cross closes that tab and leaves the sheet open.
class AllTabsSheet : public QDialog {
    Q_OBJECT
public:
    AllTabsSheet(state::ProviderContainer& container, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    state::ProviderContainer& container_;
    QWidget* list_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    std::vector<state::Subscription> watches_;
};

} // namespace ravelin::shell
