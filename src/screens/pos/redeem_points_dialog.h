#pragma once

#include "screens/pos/till_dialog_parts.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ravelin::pos {

// What the points dialog closes with: clear the redemption, or the pence the points
// pay and the points that costs.
struct PointsRedemption {
    bool clear = false;
    qint64 pence = 0;
    qint64 points = 0;

    bool operator==(const PointsRedemption&) const = default;
};

// "Redeem points": part of the sale paid with the customer's loyalty points at the
// point value (pounds per point). The most they pay is the payable (subtotal less the
// discount) or what the balance is worth, whichever is lower.
class RedeemPointsDialog : public TillFormDialog {
    Q_OBJECT
public:
    RedeemPointsDialog(qint64 pointsBalance, double pointValue, qint64 payablePence, qint64 currentPence,
        QWidget* parent = nullptr);

    // Null when no point value is set (only the explanation and "Close" show).
    QLineEdit* amountField() const { return amount_; }
    QLabel* balanceLine() const { return balance_; }
    QLabel* usesLine() const { return uses_; }
    QLabel* explanation() const { return explanation_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* redeemButton() const { return redeem_; }
    qint64 maximum() const { return maximum_; }
    const std::optional<PointsRedemption>& redemption() const { return redemption_; }

    void submit();

private:
    void showUses();

    qint64 balancePoints_;
    double pointValue_;
    qint64 maximum_ = 0;
    QLineEdit* amount_ = nullptr;
    QLabel* balance_ = nullptr;
    QLabel* uses_ = nullptr;
    QLabel* explanation_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* redeem_ = nullptr;
    std::optional<PointsRedemption> redemption_;
};

} // namespace ravelin::pos
