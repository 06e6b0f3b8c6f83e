#pragma once

#include "models/pos/pos_payment.h"
#include "services/shell/keep_screen_awake.h"
#include "utils/pos/typed_money.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace ravelin {
class PosPaymentBusyNotifier;
}

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::navigation {
class Router;
struct PageContext;
} // namespace ravelin::navigation

namespace ravelin::pos {

// The "Amount tendered" field's text read as a till amount (typed_money::read), also
// refused above 100 × the amount to charge: a slip of the keys, not cash in hand.
typed_money::Reading parseTenderedPence(const QString& text, qint64 amountToChargePence);

// The full-window page "/pos/payment": takes the amount to charge of one sale, in cash
// with the change worked out or as a card taken on the separate terminal, and hands
// the sale to the sale road, which completes it and brings the receipt in this page's
// place. While the road runs the page is busy: nothing can be paid again and the page
// cannot be left. A failure shows its error here, and paying again resumes the sale.
class PosPaymentScreen : public QWidget, private KeepScreenAwake {
    Q_OBJECT
public:
    PosPaymentScreen(
        state::ProviderContainer& container, navigation::Router& router, PosPaymentArgs args, QWidget* parent = nullptr);
    ~PosPaymentScreen() override;

    const PosPaymentArgs& args() const { return args_; }
    bool isBusy() const { return busy_; }
    const std::optional<QString>& errorText() const { return error_; }

    QToolButton* backButton() const { return back_; }
    QLineEdit* tenderedField() const { return tendered_; }
    QLabel* changeLine() const { return change_; }
    // Why the tendered field's text is refused; hidden while it is not.
    QLabel* tenderedMessage() const { return tenderedMessage_; }
    QPushButton* cashButton() const { return cash_; }
    // What the sale road says of this payment before any money is taken (another sale
    // to finish first, a sale this finishes, a sale that may be in the store already);
    // hidden while it says nothing.
    QLabel* journalNotice() const { return journalNotice_; }
    QPushButton* cardButton() const { return card_; }

    // "Accept cash payment": the field's amount, or the exact amount while it is empty;
    // nothing while the field's text is refused.
    void payWithCash();
    // "Record card payment (external terminal)": the terminal has taken the amount to charge.
    void payExternalCard();

private:
    QWidget* buildSummary(QWidget* parent);
    QWidget* buildErrorCard(QWidget* parent);
    QWidget* buildCardSection(QWidget* parent);
    QWidget* buildCashSection(QWidget* parent);
    QWidget* buildOverlay(QWidget* parent);
    QWidget* buildJournalNotice(QWidget* parent);
    void finalise(PosPaymentMethod method, qint64 tenderedPence);
    void setBusy(bool busy);
    void showError(std::optional<QString> error);
    void refresh();

    state::ProviderContainer& container_;
    QPointer<navigation::Router> router_;
    QPointer<PosPaymentBusyNotifier> busyFlag_;
    PosPaymentArgs args_;
    bool busy_ = false;
    std::optional<QString> error_;

    QToolButton* back_ = nullptr;
    QWidget* testMode_ = nullptr;
    QWidget* errorCard_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QLineEdit* tendered_ = nullptr;
    QLabel* tenderedMessage_ = nullptr;
    QLabel* change_ = nullptr;
    QPushButton* cash_ = nullptr;
    QPushButton* card_ = nullptr;
    QWidget* overlay_ = nullptr;
    QWidget* journalCard_ = nullptr;
    QLabel* journalNotice_ = nullptr;
    bool blocked_ = false;
};

// The page of "/pos/payment": the payment screen for the navigation's PosPaymentArgs,
// or, reached without them, a page that says so and leads back to the till.
QWidget* buildPaymentPage(const navigation::PageContext& context);

} // namespace ravelin::pos
