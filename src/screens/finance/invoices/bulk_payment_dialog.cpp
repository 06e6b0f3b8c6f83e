/*
 * Asks once for the date, method and reference that a payment of several invoices shall carry. The
 * dialog stores no payment itself: the pay button emits paymentChosen with the result of details()
 * and then closes, while Cancel closes without emitting. The date lives in paymentDate_, and the
 * read-only field merely shows it, so both change together in setPaymentDate().
 */
#include "screens/finance/invoices/bulk_payment_dialog.h"

#include "design/widgets/material_icon.h"
#include "screens/finance/invoices/add_payment_dialog.h"
#include "screens/finance/invoices/invoice_form_widgets.h"
#include "widgets/plain_label.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::payables {

namespace {

// Serves as window title, heading and button text alike: 1 gives "Pay 1 invoice", 3 gives "Pay 3
// invoices".
QString payInvoicesText(int count)
{
    return QStringLiteral("Pay ") + QString::number(count) + (count == 1 ? QStringLiteral(" invoice") : QStringLiteral(" invoices"));
}

} // namespace

BulkPaymentDialog::BulkPaymentDialog(int count, const QDateTime& now, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(payInvoicesText(count));
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::boldPlainLabel(windowTitle(), this));
    column->addWidget(ui::plainLabel(QStringLiteral("Payment details will be recorded against all ") + QString::number(count)
            + (count == 1 ? QStringLiteral(" selected invoice.") : QStringLiteral(" selected invoices.")),
        this));
    auto* form = new QFormLayout;
    auto* dateRow = new QHBoxLayout;
    date_ = new QLineEdit(this);
    // Typing is shut off because paymentDate_ is never read back from this text.
    date_->setReadOnly(true);
    dateRow->addWidget(date_, 1);
    pick_ = new QToolButton(this);
    pick_->setIcon(ui::materialIcon(QStringLiteral("calendar_today"), palette().color(QPalette::ButtonText), 18));
    pick_->setToolTip(QStringLiteral("Pick date"));
    connect(pick_, &QToolButton::clicked, this, [this] {
        // A picked day starts at midnight, whereas the initial value keeps the time of now. Opened
        // on 5 March at 14:30, the dialog returns that time if left alone, but picking 3 March
        // returns 3 March 00:00. The two limits bind the picker only, not setPaymentDate().
        pickDay(this, paymentDate_.date(), [this](QDate day) { setPaymentDate(QDateTime(day, QTime(0, 0))); },
            QDate(2000, 1, 1), QDate(2100, 1, 1));
    });
    dateRow->addWidget(pick_);
    form->addRow(QStringLiteral("Payment date"), dateRow);
    method_ = new QComboBox(this);
    // Each entry carries its enum value as data, which details() turns back into a PaymentMethod,
    // so labels and order can change freely. The first entry added becomes the current one, which
    // makes BACS the default.
    for (const PaymentMethod method : {PaymentMethod::bacs, PaymentMethod::card, PaymentMethod::cheque, PaymentMethod::other})
        method_->addItem(paymentMethodLabel(method), int(method));
    form->addRow(QStringLiteral("Payment method"), method_);
    reference_ = new QLineEdit(this);
    form->addRow(QStringLiteral("Reference (optional)"), reference_);
    column->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    pay_ = buttons->addButton(payInvoicesText(count), QDialogButtonBox::AcceptRole);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(pay_, &QPushButton::clicked, this, [this] {
        // Emitted before accept(), so listeners get the details while the dialog is still open.
        emit paymentChosen(details());
        accept();
    });
    // Needs date_ to exist, as it writes the text as well as the value.
    setPaymentDate(now);
}

void BulkPaymentDialog::setPaymentDate(const QDateTime& date)
{
    paymentDate_ = date;
    date_->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
}

BulkPaymentDetails BulkPaymentDialog::details() const
{
    // A reference of blanks only trims to nothing and is returned as nullopt, not as an empty
    // string.
    const QString reference = reference_->text().trimmed();
    return {paymentDate_, PaymentMethod(method_->currentData().toInt()),
        reference.isEmpty() ? std::nullopt : std::optional<QString>(reference)};
}

} // namespace ravelin::payables
