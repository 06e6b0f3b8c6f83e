#pragma once

#include <QWidget>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::finance {

class AccountingSettingsBody;

// "Accounting Settings": the accounting settings form under a title bar with help.
class AccountingSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AccountingSettingsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    AccountingSettingsBody* body() const { return body_; }

private:
    AccountingSettingsBody* body_ = nullptr;
};

} // namespace ravelin::finance
