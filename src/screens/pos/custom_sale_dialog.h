#pragma once

#include "screens/pos/till_dialog_parts.h"

#include <QString>

#include <optional>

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
class CustomSaleDialog : public TillFormDialog {
    Q_OBJECT
public:
    explicit CustomSaleDialog(QWidget* parent = nullptr);

    QLineEdit* descriptionField() const { return description_; }
    QLineEdit* priceField() const { return price_; }
    QLineEdit* qtyField() const { return qty_; }
    QPushButton* addButton() const { return add_; }
    const std::optional<CustomSale>& sale() const { return sale_; }

    void submit();

private:
    QLineEdit* description_ = nullptr;
    QLineEdit* price_ = nullptr;
    QLineEdit* qty_ = nullptr;
    QPushButton* add_ = nullptr;
    std::optional<CustomSale> sale_;
};

} // namespace ravelin::pos
