#pragma once

#include "models/pos/paid_sale.h"
#include "providers/pos/receipt_actions.h"
#include "services/shell/keep_screen_awake.h"
#include "widgets/email_address_dialog.h"
#include "widgets/transient_message.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::navigation {
class Router;
struct PageContext;
} // namespace ravelin::navigation

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::pos {

// The last screen of a till sale, over the shell: the payment confirmed, the receipt's
// figures with the VAT breakdown, a gift card sold handed over, the loyalty balance,
// and the receipt's actions (ReceiptActions) on the printer, by e-mail or saved to
// attach by hand. It only shows the paid sale and what its actions report; nothing here
// changes the sale, and a result arriving after the screen has gone is dropped.
class PosReceiptScreen : public QWidget, private KeepScreenAwake {
    Q_OBJECT
public:
    PosReceiptScreen(state::ProviderContainer& container, navigation::Router& router, PaidSale sale,
        QWidget* parent = nullptr);

    const PaidSale& sale() const { return sale_; }
    // An action is under way; every action control is disabled meanwhile.
    bool isBusy() const;

    ui::BusyButton* printButton() const { return print_; }
    ui::BusyButton* emailButton() const { return email_; }
    QToolButton* moreButton() const { return more_; }
    QMenu* moreMenu() const { return moreMenu_; }
    ui::BusyButton* printGiftCardButton() const { return printGiftCard_; }
    ui::BusyButton* emailGiftCardButton() const { return emailGiftCard_; }
    QPushButton* doneButton() const { return done_; }
    // The address dialog open over this screen, or null.
    ui::EmailAddressDialog* addressDialog() const { return addressDialog_; }
    // The notice of a failed e-mail with its "Share" action, shown for 8 seconds.
    QWidget* emailFailure() const { return failure_; }

    void printReceipt();
    // Asks for the address for another address, or when the customer has none; another
    // address is a send of its own.
    void emailReceipt(bool anotherAddress);
    void shareReceipt();
    void printGiftCard();
    void emailGiftCard();
    void shareGiftCard();

    // The line under "Payment successful" for the payment method (its receipt line
    // is posPaymentMethodLabel).
    static QString methodSubtitle(PosPaymentMethod method);

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum Flag { printing, emailing, printingGiftCard, emailingGiftCard };

    void addBadge(QVBoxLayout* column, QWidget* host);
    void addReceiptCard(QVBoxLayout* column, QWidget* host);
    void addGiftCardCard(QVBoxLayout* column, QWidget* host);
    void addLoyaltyCard(QVBoxLayout* column, QWidget* host);
    void addActions(QVBoxLayout* column, QWidget* host);
    void addFailureNotice(QVBoxLayout* column, QWidget* host);
    void showVat(const QString& vatNumber);
    void setFlag(Flag flag, bool on);
    void refresh();
    void showNotice(const ReceiptNotice& notice);
    void askAddress(const QString& prefill, std::function<void(const QString&)> send);
    // Runs one action with its flag set, showing its notice while the screen lives.
    void run(Flag flag, QCoro::Task<std::optional<ReceiptNotice>> action);
    PdfPrintDialog printDialog();
    std::shared_ptr<ReceiptActions> actions() const;

    static QCoro::Task<> follow(QPointer<PosReceiptScreen> screen, Flag flag, QCoro::Task<std::optional<ReceiptNotice>> action);

    state::ProviderContainer& container_;
    QPointer<navigation::Router> router_;
    PaidSale sale_;
    std::array<bool, 4> flags_ {};
    bool shownOnce_ = false;

    QWidget* vat_ = nullptr;
    QLabel* vatNet_ = nullptr;
    QLabel* vatAmount_ = nullptr;
    QLabel* vatTotal_ = nullptr;
    QLabel* vatNumber_ = nullptr;
    ui::BusyButton* print_ = nullptr;
    ui::BusyButton* email_ = nullptr;
    QToolButton* more_ = nullptr;
    QMenu* moreMenu_ = nullptr;
    ui::BusyButton* printGiftCard_ = nullptr;
    ui::BusyButton* emailGiftCard_ = nullptr;
    QPushButton* done_ = nullptr;
    QPointer<ui::EmailAddressDialog> addressDialog_;
    QWidget* failure_ = nullptr;
    QLabel* failureText_ = nullptr;
    QPushButton* failureShare_ = nullptr;
    ReceiptNotice::Share failureShareKind_ = ReceiptNotice::Share::none;
    QTimer failureTimer_;
};

// The page of "/pos/receipt": the receipt screen for the navigation's PaidSale,
// or, reached without one (a typed route, a redirect run again), a page that says so
// and leads back to the till.
QWidget* buildReceiptPage(const navigation::PageContext& context);

} // namespace ravelin::pos
