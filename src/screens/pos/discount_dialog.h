#pragma once

#include "screens/pos/till_dialog_parts.h"

#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace ravelin::pos {

// What the discount dialog closes with: clear the discount, or a fixed amount in pence
// (percent 0) or a percentage (fixed pence 0) with the reason trimmed.
struct DiscountChoice {
    bool clear = false;
    qint64 fixedPence = 0;
    QString label;
    double percent = 0;

    bool operator==(const DiscountChoice&) const = default;
};

// "Add discount": an amount in pounds or a percentage with an optional reason. It
// opens on the cart's discount; "Remove" is offered only while one is applied.
class DiscountDialog : public TillFormDialog {
    Q_OBJECT
public:
    DiscountDialog(bool hasDiscount, qint64 fixedPence, double percent, const QString& label, QWidget* parent = nullptr);

    QLineEdit* amountField() const;
    QLineEdit* reasonField() const;
    QToolButton* poundsToggle() const { return pounds_; }
    QToolButton* percentToggle() const { return percent_; }
    bool percentMode() const { return percentMode_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* applyButton() const { return apply_; }
    // Set once the dialog is accepted.
    const std::optional<DiscountChoice>& choice() const { return choice_; }

    void submit();

private:
    void setPercentMode(bool on);

    AffixedField* amount_ = nullptr;
    QLineEdit* reason_ = nullptr;
    QToolButton* pounds_ = nullptr;
    QToolButton* percent_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* apply_ = nullptr;
    bool percentMode_ = false;
    std::optional<DiscountChoice> choice_;
};

} // namespace ravelin::pos
