#pragma once

#include "models/sales/sale_alert.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}
namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::sales {

// Sets the true shop-floor stock of an item a sale alert reports: the dialog asks for
// the figure and checks it; the sales monitor writes it to the online store and shows
// it on the alert.
class StockCorrectionDialog : public QDialog {
    Q_OBJECT
public:
    StockCorrectionDialog(state::ProviderContainer& container, QString alertId, SaleAlertItem item,
        QWidget* parent = nullptr);

    QCoro::Task<> save();

    QLineEdit* box() const { return box_; }
    QLabel* errorText() const { return error_; }
    ui::BusyButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    bool isSaving() const { return saving_; }

private:
    void showState();

    state::ProviderContainer& container_;
    QString alertId_;
    SaleAlertItem item_;
    bool saving_ = false;
    QLineEdit* box_ = nullptr;
    QLabel* error_ = nullptr;
    ui::BusyButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Shows the dialog over the context; completes once it has closed.
QCoro::Task<> showStockCorrectionDialog(
    state::ProviderContainer& container, QWidget* context, QString alertId, SaleAlertItem item);

} // namespace ravelin::sales
