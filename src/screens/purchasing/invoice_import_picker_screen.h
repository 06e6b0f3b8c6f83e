#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::purchasing {

// The way into the invoice import without a supplier: up to five suppliers invoices
// were imported for before as one-tap chips, then every supplier in a searchable
// drop-down and "Start Import". Each opens (or focuses) the supplier's import tab. The
// suppliers and the templates are followed live.
class InvoiceImportPickerScreen : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceImportPickerScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    QComboBox* supplierBox() const { return supplierBox_; }
    QPushButton* startButton() const { return start_; }
    QList<QPushButton*> chips() const { return chips_; }
    const std::optional<QString>& selected() const { return selected_; }

private:
    void rebuild();
    void select(const std::optional<QString>& supplierId);
    void open(const QString& supplierId);

    state::ProviderContainer& container_;
    std::optional<QString> selected_;
    QWidget* quick_ = nullptr;
    QWidget* chipBox_ = nullptr;
    QList<QPushButton*> chips_;
    QComboBox* supplierBox_ = nullptr;
    QPushButton* start_ = nullptr;
};

// The screen's help: "Overview", "Quick Select" and "Supported formats".
void showInvoiceImportPickerHelp(QWidget* context);

} // namespace ravelin::purchasing
