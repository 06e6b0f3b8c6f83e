#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ravelin::pos {

// A custom line: its description trimmed, its price in pounds each and its quantity.
struct CustomSale {
    QString description;
    double price = 0;
    qint64 qty = 1;

    bool operator==(const CustomSale&) const = default;
};

// "Custom sale": a line of the staff's own description and price.
class CustomSaleDialog : public QDialog {
    Q_OBJECT
public:
    explicit CustomSaleDialog(QWidget* parent = nullptr);

    QLineEdit* descriptionField() const { return description_; }
    QLineEdit* priceField() const { return price_; }
    QLineEdit* qtyField() const { return qty_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString errorText() const;
    const std::optional<CustomSale>& sale() const { return sale_; }

    void submit();

private:
    QLineEdit* description_ = nullptr;
    QLineEdit* price_ = nullptr;
    QLineEdit* qty_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* add_ = nullptr;
    std::optional<CustomSale> sale_;
};

} // namespace ravelin::pos
