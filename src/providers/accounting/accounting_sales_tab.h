#pragma once

class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The accounting screen's "Sales" tab, made by the area that keeps the sales report
// (found in the registry's services).
class AccountingSalesTab {
public:
    virtual ~AccountingSalesTab() = default;
    virtual QWidget* salesTab(state::ProviderContainer& container, QWidget* parent) const = 0;
};

} // namespace ravelin
