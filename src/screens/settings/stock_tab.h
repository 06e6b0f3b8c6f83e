#pragma once

#include "state/provider_container.h"

#include <QWidget>

namespace ravelin::ui {
class FormField;
}

namespace ravelin::settings {

class ChoiceField;
class SegmentedChoice;

// The fourth tab: the location roles, stock take, the daily spot check and the
// defaults of receiving supplier orders.
class StockTab : public QWidget {
    Q_OBJECT
public:
    explicit StockTab(state::ProviderContainer& container, QWidget* parent = nullptr);

    ui::FormField* notificationEmails() const { return emails_; }
    ChoiceField* receivingLocation() const { return receivingLocation_; }
    SegmentedChoice* receiptMode() const { return receiptMode_; }

private:
    void showReceivingLocations();

    state::ProviderContainer& container_;
    ui::FormField* emails_ = nullptr;
    ChoiceField* receivingLocation_ = nullptr;
    SegmentedChoice* receiptMode_ = nullptr;
};

} // namespace ravelin::settings
