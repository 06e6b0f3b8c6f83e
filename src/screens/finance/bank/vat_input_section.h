#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace ravelin::payables {

// "Input VAT reclaimable", based on the gross amount, and while ticked the VAT amount
// field, whose text its owner works out and reads (typedPence). Ticking calls the change
// action; the field keeps its text while hidden.
class VatInputSection : public QWidget {
    Q_OBJECT
public:
    VatInputSection(double gross, bool reclaimable, std::function<void(bool)> onChange, QWidget* parent = nullptr);

    void setReclaimable(bool reclaimable);
    bool reclaimable() const;
    QCheckBox* reclaimableBox() const { return box_; }
    QLabel* basis() const { return basis_; }
    QLineEdit* amountField() const { return amount_; }
    // Whether the amount field is shown (it is while the box is ticked).
    bool showsAmount() const;

private:
    QCheckBox* box_ = nullptr;
    QLabel* basis_ = nullptr;
    QWidget* amountRow_ = nullptr;
    QLineEdit* amount_ = nullptr;
    std::function<void(bool)> onChange_;
};

} // namespace ravelin::payables
