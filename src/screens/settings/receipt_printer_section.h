#pragma once

#include "models/print_result.h"

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace ravelin {
class ReceiptPrinter;
}

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::settings {

// This device's network receipt printer in the settings: its address, the paper width,
// automatic printing, and three checks that talk to the printer at once.
class ReceiptPrinterSection : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptPrinterSection(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~ReceiptPrinterSection() override;

    using Action = QCoro::Task<PrintResult> (ReceiptPrinter::*)() const;

    QLineEdit* addressField() const { return address_; }
    bool isBusy() const { return busy_; }
    // The line under the buttons; none before the first check.
    const std::optional<QString>& message() const { return message_; }
    bool lastSucceeded() const { return lastSuccess_; }

private:
    void save();
    void run(Action action);
    void finish(const PrintResult& result);
    void refresh();

    state::ProviderContainer& container_;
    QLineEdit* address_ = nullptr;
    QList<QPushButton*> checks_;
    QProgressBar* progress_ = nullptr;
    QWidget* outcome_ = nullptr;
    QLabel* outcomeIcon_ = nullptr;
    QLabel* outcomeText_ = nullptr;
    bool busy_ = false;
    bool lastSuccess_ = false;
    std::optional<QString> message_;
};

} // namespace ravelin::settings
