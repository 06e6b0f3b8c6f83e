#pragma once

#include "state/subscription.h"

#include <QLabel>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {

// "TEST BUILD" on dark amber while the running build is a test build; hidden
// otherwise.
class TestBuildBadge : public QLabel {
    Q_OBJECT
public:
    explicit TestBuildBadge(state::ProviderContainer& container, QWidget* parent = nullptr);

private:
    state::Subscription watch_;
};

} // namespace ravelin::ui
