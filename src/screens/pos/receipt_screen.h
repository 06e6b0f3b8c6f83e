#pragma once

#include "models/pos/pos_payment.h"
#include "services/shell/keep_screen_awake.h"
#include "widgets/transient_message.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace ravelin {
struct GiftCardDocument;
struct PosReceipt;
struct PrintResult;
struct EmailRequest;
} // namespace ravelin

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

// Asks for the one address a receipt or gift card goes to. Send (or Enter) gives the
// field's text trimmed; Cancel gives nothing.
class EmailAddressDialog : public QDialog {
    Q_OBJECT
public:
    EmailAddressDialog(const QString& prefill, QWidget* parent);

    QLineEdit* field() const { return field_; }
    QPushButton* sendButton() const { return send_; }
    QString address() const;

private:
    QLineEdit* field_ = nullptr;
    QPushButton* send_ = nullptr;
};

// The last screen of a till sale, over the shell: the payment confirmed, the receipt's
// figures with the VAT breakdown, a gift card sold handed over, the loyalty balance,
// and the receipt on the receipt printer (or as a PDF through the print dialog), by
// e-mail through the outbox, or saved to attach by hand. Nothing here changes the
// sale. Every action runs detached and drops what arrives after the screen has gone.
class PosReceiptScreen : public QWidget, private KeepScreenAwake {
    Q_OBJECT
public:
    PosReceiptScreen(state::ProviderContainer& container, navigation::Router& router, PosReceiptArgs args,
        QWidget* parent = nullptr);

    const PosReceiptArgs& args() const { return args_; }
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
    EmailAddressDialog* addressDialog() const { return addressDialog_; }
    // The notice of a failed e-mail with its "Share" action, shown for 8 seconds.
    QWidget* emailFailure() const { return failure_; }

    void printReceipt();
    // Asks for the address when told to or when the customer has none; a resend
    // number above 0 makes a send of its own under the receipt's id.
    void emailReceipt(bool alwaysAsk, int resendNumber);
    void shareReceipt();
    void printGiftCard();
    void emailGiftCard();
    void shareGiftCard();

    // "receipt_" + the order name without "#" + ".pdf".
    static QString receiptFileName(const QString& orderName);
    // The line under "Payment successful" for the payment method (its receipt line
    // is posPaymentMethodLabel).
    static QString methodSubtitle(PosPaymentMethod method);

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum Flag { printing, emailing, printingGiftCard, emailingGiftCard };
    struct Notice {
        QString text;
        ui::MessageTone tone = ui::MessageTone::Normal;
        int durationMs = 4000;
        bool offerShare = false;
    };
    using PdfBuilder = std::function<QCoro::Task<QByteArray>()>;

    void build();
    void showVat(const QString& vatNumber);
    void setFlag(Flag flag, bool on);
    void refresh();
    void finish(Flag flag, std::optional<Notice> notice);
    void showEmailFailure(const QString& text, Flag flag);
    void askAddress(const QString& prefill, std::function<void(const QString&)> send);
    void sendReceipt(const QString& to, int resendNumber);
    void sendGiftCard(const QString& to);
    void startEmail(Flag flag, EmailRequest request, PdfBuilder pdf, QString fileName);
    void startPrint(Flag flag, std::function<QCoro::Task<PrintResult>()> onPrinter, PdfBuilder pdf,
        QString failurePrefix);
    void startShare(Flag flag, PdfBuilder pdf, QString fileName, QString savedPrefix, QString failurePrefix);

    PosReceipt receiptDocument() const;
    GiftCardDocument giftCardDocument() const;
    PdfBuilder receiptPdf() const;
    PdfBuilder giftCardPdf() const;
    std::optional<QString> customerEmail() const;
    std::optional<QString> staffName() const;
    QString shopName() const;

    static QCoro::Task<> printTask(QPointer<PosReceiptScreen> screen, Flag flag,
        std::function<QCoro::Task<PrintResult>()> onPrinter, PdfBuilder pdf, QString failurePrefix);
    static QCoro::Task<> emailTask(QPointer<PosReceiptScreen> screen, state::ProviderContainer& container, Flag flag,
        EmailRequest request, PdfBuilder pdf, QString fileName);
    static QCoro::Task<> shareTask(QPointer<PosReceiptScreen> screen, state::ProviderContainer& container, Flag flag,
        PdfBuilder pdf, QString fileName, QString savedPrefix, QString failurePrefix);

    state::ProviderContainer& container_;
    QPointer<navigation::Router> router_;
    PosReceiptArgs args_;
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
    QPointer<EmailAddressDialog> addressDialog_;
    QWidget* failure_ = nullptr;
    QLabel* failureText_ = nullptr;
    QPushButton* failureShare_ = nullptr;
    std::function<void()> failureAction_;
    QTimer failureTimer_;
};

// The page of "/pos/receipt": the receipt screen for the navigation's PosReceiptArgs,
// or, reached without one (a typed route, a redirect run again), a page that says so
// and leads back to the till.
QWidget* buildReceiptPage(const navigation::PageContext& context);

} // namespace ravelin::pos
