#pragma once

#include "models/pos/gift_card_info.h"
#include "screens/pos/till_dialog_parts.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ravelin {
class ShopifyGiftCardsApi;
}

namespace ravelin::ui {
class CodeCaptureField;
}

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::pos {

// "Redeem gift card": finds an online-store gift card by its whole code and puts part
// of its balance against the cart, as much as the card holds or the sale is worth,
// whichever is lower. The tender is given to the cart notifier when "Redeem" is
// pressed, checked against the cart as it is then.
class GiftCardRedeemDialog : public TillFormDialog {
    Q_OBJECT
public:
    GiftCardRedeemDialog(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The card's balance in whole pence or the sale's total, whichever is lower.
    static qint64 maximumPence(double balancePounds, qint64 saleTotalPence);

    ui::CodeCaptureField* codeCapture() const { return code_; }
    QLineEdit* codeField() const;
    QPushButton* lookUpButton() const;
    bool isLookingUp() const { return lookingUp_; }
    QListWidget* matchList() const { return matchList_; }
    const QList<GiftCardInfo>& matches() const { return matches_; }
    const std::optional<GiftCardInfo>& selected() const { return selected_; }
    QLabel* cardLine() const { return cardLine_; }
    QLineEdit* amountField() const { return amount_; }
    QLabel* maximumLine() const { return maxLine_; }
    QPushButton* redeemButton() const { return redeem_; }

    void lookUp();
    void select(const GiftCardInfo& card);
    void redeem();

private:
    QCoro::Task<> search(std::shared_ptr<ShopifyGiftCardsApi> giftCards, QString code, int generation);
    void showFound(const QString& code, const QList<GiftCardInfo>& found);
    void setLookingUp(bool on);

    state::ProviderContainer& container_;
    QStackedWidget* pages_ = nullptr;
    ui::CodeCaptureField* code_ = nullptr;
    QWidget* progress_ = nullptr;
    QLabel* matchesTitle_ = nullptr;
    QListWidget* matchList_ = nullptr;
    QLabel* cardLine_ = nullptr;
    QLabel* balanceLine_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLabel* maxLine_ = nullptr;
    QPushButton* redeem_ = nullptr;
    bool lookingUp_ = false;
    int generation_ = 0;
    qint64 maximum_ = 0;
    QList<GiftCardInfo> matches_;
    std::optional<GiftCardInfo> selected_;
};

} // namespace ravelin::pos
