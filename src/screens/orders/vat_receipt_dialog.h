#pragma once

#include "models/online_store/shopify_order.h"
#include "widgets/email_address_dialog.h"
#include "widgets/transient_message.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
} // namespace ravelin::ui

namespace ravelin::orders {

// The VAT receipt of one online-store order on screen, every line and the postage
// taken as including VAT at 20 %: printed, e-mailed through the store's outbox, or
// saved to attach by hand in the user's own mail program. The figures are the
// document's own (VatReceiptFigures); the dialog keeps nothing once closed, and an
// operation still running when it closes ends without showing anything.
class VatReceiptDialog : public QDialog {
    Q_OBJECT
public:
    VatReceiptDialog(state::ProviderContainer& container, ShopifyOrder order, QString shopName, QString vatNumber,
        QString businessAddress, QWidget* parent);

    const ShopifyOrder& order() const { return order_; }
    bool isPrinting() const { return printing_; }
    bool isSending() const { return sending_; }

    ui::BusyButton* printButton() const { return print_; }
    ui::BusyButton* sendButton() const { return send_; }
    QToolButton* moreButton() const { return more_; }
    QMenu* moreMenu() const { return moreMenu_; }
    ui::EmailAddressDialog* addressDialog() const { return addressDialog_; }
    // The notice of a failed e-mail with its "Share" action.
    QWidget* emailFailure() const { return failure_; }

    void print();
    // To the order's e-mail, asking for an address when it has none; another address
    // is always asked for and sent as a record of its own.
    void sendEmail(bool anotherAddress = false);
    void shareEmail();

    // "VAT Receipt — " + order name + " (" + order date + ")".
    static QString subject(const ShopifyOrder& order);
    static QString body(const ShopifyOrder& order, const QString& shopName);
    // The order's date as the receipt shows it: "05 March 2025", local time.
    static QString orderDate(const ShopifyOrder& order);

private:
    void build();
    void addHeading(QVBoxLayout* column, QWidget* host);
    void addCustomer(QVBoxLayout* column, QWidget* host);
    void addRows(QVBoxLayout* column, QWidget* host);
    void addFailureNotice(QVBoxLayout* column);
    void refresh();
    void send(QString address, bool anotherAddress);
    void showFailure(const QString& text);
    // Builds the receipt afresh from what the dialog was opened with.
    std::function<QCoro::Task<QByteArray>()> pdf() const;

    static QCoro::Task<> printing(QPointer<VatReceiptDialog> dialog);
    static QCoro::Task<> sending(QPointer<VatReceiptDialog> dialog, QString address, bool anotherAddress);
    static QCoro::Task<> sharing(QPointer<VatReceiptDialog> dialog);

    state::ProviderContainer& container_;
    ShopifyOrder order_;
    QString shopName_;
    QString vatNumber_;
    QString businessAddress_;
    bool printing_ = false;
    bool sending_ = false;
    ui::BusyButton* print_ = nullptr;
    ui::BusyButton* send_ = nullptr;
    QToolButton* more_ = nullptr;
    QMenu* moreMenu_ = nullptr;
    QWidget* failure_ = nullptr;
    QLabel* failureText_ = nullptr;
    QTimer failureTimer_;
    QPointer<ui::EmailAddressDialog> addressDialog_;
};

// Opens the order's VAT receipt over the parent with the VAT number, business address
// and shop name as they are now; without a VAT number it says so and opens nothing.
// Gives the dialog, which deletes itself when closed, or null.
VatReceiptDialog* showVatReceiptDialog(QWidget* parent, state::ProviderContainer& container, const ShopifyOrder& order);

} // namespace ravelin::orders
