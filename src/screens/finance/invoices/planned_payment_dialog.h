#pragma once

#include <QDateTime>
#include <QDialog>

#include <functional>

namespace ravelin::ui {
class FormField;
}

namespace ravelin::payables {

class InvoiceDateField;

// "Schedule Payment": a planned date and an amount. "Schedule" with an amount above £0
// hands both to the handler and answers yes; anything else does nothing.
class PlannedPaymentDialog : public QDialog {
    Q_OBJECT
public:
    using Schedule = std::function<void(QDateTime date, double amount)>;

    PlannedPaymentDialog(QDateTime date, double amount, Schedule onSchedule, QWidget* parent = nullptr);

    InvoiceDateField* dateField() const { return date_; }
    ui::FormField* amountField() const { return amount_; }
    void schedule();

private:
    Schedule onSchedule_;
    InvoiceDateField* date_ = nullptr;
    ui::FormField* amount_ = nullptr;
};

} // namespace ravelin::payables
