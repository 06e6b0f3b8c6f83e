/*
 * Records a new payment on an invoice or edits an existing one. A new payment can be linked to a
 * bank line and a card line: pickLine awaits the picker, and applyLine copies the chosen line into
 * the form and stores it in bankLine_ or cardLine_. confirm reads the form, writes through the
 * invoices notifier and closes the dialog on success. While editing, the link areas are not built,
 * so redrawLinks has nothing to draw. Amounts are added and compared in whole pence and turned
 * back into pounds at the edges.
 */
#include "screens/finance/invoices/add_payment_dialog.h"

#include "models/payables/payment_status.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/payables/invoices_provider.h"
#include "screens/finance/invoices/invoice_form_widgets.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/payables/typed_amount.h"
#include "utils/pence.h"
#include "widgets/await_dialog.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_title.h"
#include "widgets/form_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace ravelin::payables {

// The enum's value is the index into the name table, so the two must keep the same order.
QString paymentMethodLabel(PaymentMethod method)
{
    return QString::fromLatin1(kPaymentMethodNames[size_t(method)]).toUpper();
}

namespace {

QString amountText(double pounds) { return money::decimals(pence::fromPounds(pounds)); }

} // namespace

// The payments already made are reduced to two things here: their sum, which outstanding uses, and
// the id for a new payment. Both are fixed for the life of the dialog, so a Record tried again
// after a failure sends the same id.
AddPaymentDialog::AddPaymentDialog(state::ProviderContainer& container, Invoice invoice, QList<InvoicePayment> made,
    std::optional<InvoicePayment> editing, QWidget* parent)
    : QDialog(parent),
      container_(container),
      invoice_(std::move(invoice)),
      paidSoFar_(double(paidPenceOf(made)) / 100),
      editing_(std::move(editing)),
      newId_(InvoicePayment::idWorkedOutFrom(invoice_.id, made))
{
    setObjectName(QStringLiteral("addPaymentDialog"));
    const QString title = editing_ ? QStringLiteral("Edit Payment") : QStringLiteral("Record Payment");
    setWindowTitle(title);
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(title, this));
    if (!editing_) {
        column->addWidget(linkArea(LedgerPickerDialog::Ledger::bank));
        column->addWidget(linkArea(LedgerPickerDialog::Ledger::card));
    }
    amount_ = new ui::FormField(QStringLiteral("Amount (£)"), ui::FormField::Echo::Normal, this);
    amount_->edit()->setPlaceholderText(QStringLiteral("£ "));
    amount_->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(amount_);
    date_ = new InvoiceDateField(QStringLiteral("Payment Date"), false, this);
    column->addWidget(date_);
    auto* methodLabel = new QLabel(QStringLiteral("Method"), this);
    method_ = new QComboBox(this);
    // Each entry carries its enum value as data, which confirm reads back.
    for (PaymentMethod method : {PaymentMethod::bacs, PaymentMethod::card, PaymentMethod::cheque, PaymentMethod::other})
        method_->addItem(paymentMethodLabel(method), int(method));
    methodLabel->setBuddy(method_);
    column->addWidget(methodLabel);
    column->addWidget(method_);
    reference_ = new ui::FormField(QStringLiteral("Reference (optional)"), ui::FormField::Echo::Normal, this);
    column->addWidget(reference_);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("paymentError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setStyleSheet(design::errorTextStyle(error_->palette()));
    error_->hide();
    column->addWidget(error_);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    confirm_ = new ui::BusyButton(editing_ ? QStringLiteral("Save") : QStringLiteral("Record"), this);
    // Enter in a field presses this button; the others give up auto-default so that they do not
    // take its place.
    confirm_->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(confirm_);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, [this] { platform::startDetached(confirm(), QStringLiteral("invoice payment")); });

    // The fields are filled last, once all of them exist. An edit starts from the stored payment,
    // a new one from today and the amount still owed.
    if (editing_) {
        amount_->setText(amountText(editing_->amount));
        reference_->setText(editing_->reference.value_or(QString()));
        date_->setDate(editing_->paymentDate);
        // Selects by the enum's value and not by the entry's data, so the list above must stay in
        // the enum's order.
        method_->setCurrentIndex(int(editing_->method.value_or(PaymentMethod::bacs)));
    } else {
        date_->setDate(QDateTime::currentDateTime());
        resetAmount();
    }
    redrawLinks();
}

// Builds both states of one ledger's link, a button to pick a line and a box showing the line
// picked, and stores their pointers in the bank or the card members. Both are created here, and
// redrawLinks then hides one of them, so it must run after both areas exist.
QWidget* AddPaymentDialog::linkArea(LedgerPickerDialog::Ledger ledger)
{
    const bool bank = ledger == LedgerPickerDialog::Ledger::bank;
    auto* area = new QWidget(this);
    auto* stack = new QVBoxLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    const QColor ink = palette().color(QPalette::ButtonText);
    const QIcon icon = ui::materialIcon(bank ? QStringLiteral("account_balance") : QStringLiteral("credit_card"), ink);
    auto* button = new QPushButton(icon, bank ? QStringLiteral("Link bank transaction") : QStringLiteral("Link CC transaction"), area);
    button->setAutoDefault(false);
    stack->addWidget(button);
    auto* box = new QWidget(area);
    box->setObjectName(bank ? QStringLiteral("linkedBankLine") : QStringLiteral("linkedCardLine"));
    // The style sheet selects the box by its object name, so the name has to be set first. Without
    // the selector the background and rounding would also reach the labels inside.
    box->setStyleSheet(QStringLiteral("#%1 { background: palette(alternate-base); border-radius: 6px; }").arg(box->objectName()));
    auto* row = new QHBoxLayout(box);
    auto* glyph = new QLabel(box);
    glyph->setPixmap(icon.pixmap(18));
    auto* text = new QLabel(box);
    text->setTextFormat(Qt::PlainText);
    auto* unlink = new QToolButton(box);
    unlink->setIcon(ui::materialIcon(QStringLiteral("close"), ink));
    unlink->setToolTip(bank ? QStringLiteral("Unlink bank entry") : QStringLiteral("Unlink CC entry"));
    row->addWidget(glyph);
    row->addWidget(text, 1);
    row->addWidget(unlink);
    stack->addWidget(box);
    connect(button, &QPushButton::clicked, this,
        [this, ledger] { platform::startDetached(pickLine(ledger), QStringLiteral("invoice payment line")); });
    connect(unlink, &QToolButton::clicked, this, bank ? &AddPaymentDialog::clearBankLine : &AddPaymentDialog::clearCardLine);
    (bank ? bankButton_ : cardButton_) = button;
    (bank ? bankBox_ : cardBox_) = box;
    (bank ? bankText_ : cardText_) = text;
    return area;
}

// Subtracts in whole pence to avoid floating-point remainders: 120.00 invoiced with 49.90 paid
// gives 12000 - 4990 = 7010, so 70.10. An overpaid invoice gives a negative result.
double AddPaymentDialog::outstanding() const
{
    return double(pence::add(pence::fromPounds(invoice_.invoiceAmount), -pence::fromPounds(paidSoFar_))) / 100;
}

void AddPaymentDialog::resetAmount()
{
    const double owed = outstanding();
    // A settled or overpaid invoice leaves the field empty instead of offering 0 or a negative
    // amount.
    amount_->setText(owed > 0 ? amountText(owed) : QString());
}

void AddPaymentDialog::redrawLinks()
{
    // The pointers used below are set by linkArea, which is not called when editing.
    if (editing_)
        return;
    const auto draw = [](QPushButton* button, QWidget* box, QLabel* text, const std::optional<PickerLine>& line) {
        // Exactly one of the two is shown: the button without a line, the box with one.
        button->setVisible(!line);
        box->setVisible(line.has_value());
        if (line) {
            // Cut to 260 pixels in the label's own font, so a long description does not widen the
            // dialog.
            const QString description = text->fontMetrics().elidedText(line->description, Qt::ElideRight, 260);
            text->setText(description + QStringLiteral("\n") + dayText(line->date));
        }
    };
    draw(bankButton_, bankBox_, bankText_, bankLine_);
    draw(cardButton_, cardBox_, cardText_, cardLine_);
}

// The target is worked out once from the invoice and the payments made, not from what is typed in
// the amount field, and serves both the choice of candidates and the picker itself.
QCoro::Task<> AddPaymentDialog::pickLine(LedgerPickerDialog::Ledger ledger)
{
    QPointer self(this);
    const double target = outstanding();
    QList<PickerLine> candidates = LedgerPickerDialog::candidatesFor(ledger, container_, invoice_.id, target);
    const std::optional<PickerLine> chosen = co_await LedgerPickerDialog::pick(ledger, std::move(candidates), target, this);
    // The dialog may be gone when the picker returns, and leaving the picker without a choice
    // changes nothing.
    if (!self || !chosen)
        co_return;
    if (ledger == LedgerPickerDialog::Ledger::bank)
        applyBankLine(*chosen);
    else
        applyCardLine(*chosen);
}

// Overwrites the amount and date with those of the line, so with two lines linked the last one
// picked decides them. The reference is replaced only if the line has one.
void AddPaymentDialog::applyLine(PickerLine line, std::optional<PickerLine>& linked)
{
    // The sign is dropped: a line of -45.50 fills in 45.50, as confirm accepts positive amounts
    // only.
    amount_->setText(amountText(std::abs(line.amount)));
    date_->setDate(line.date);
    if (line.reference && !line.reference->isEmpty())
        reference_->setText(*line.reference);
    // The line is moved last, after its fields have been read, and before redrawLinks, which looks
    // at the stored one.
    linked = std::move(line);
    redrawLinks();
}

void AddPaymentDialog::applyBankLine(PickerLine line) { applyLine(std::move(line), bankLine_); }

void AddPaymentDialog::applyCardLine(PickerLine line) { applyLine(std::move(line), cardLine_); }

// Puts amount, reference and date back to those of a fresh form, whether or not a card line is
// still linked.
void AddPaymentDialog::clearBankLine()
{
    bankLine_.reset();
    resetAmount();
    reference_->setText(QString());
    date_->setDate(QDateTime::currentDateTime());
    redrawLinks();
}

void AddPaymentDialog::clearCardLine()
{
    cardLine_.reset();
    // While a bank line is still linked, the amount and date stay as they are. The reference is
    // not cleared in either case.
    if (!bankLine_) {
        resetAmount();
        date_->setDate(QDateTime::currentDateTime());
    }
    redrawLinks();
}

// Everything is read from the form before the await, so later edits to the fields do not reach the
// write. The busy state is set before that point too and stops a second click from sending the
// payment twice.
QCoro::Task<> AddPaymentDialog::confirm()
{
    if (confirm_->isBusy())
        co_return;
    const std::optional<qint64> typed = typedPence(amount_->text());
    // An amount that cannot be read, or is not above 0, ends here without a message and leaves the
    // dialog open.
    if (!typed || *typed <= 0)
        co_return;
    const double amount = double(*typed) / 100;
    const QString typedReference = reference_->text().trimmed();
    // A reference of spaces alone counts as none.
    const std::optional<QString> reference = typedReference.isEmpty() ? std::nullopt : std::optional(typedReference);
    const PaymentMethod method = PaymentMethod(method_->currentData().toInt());
    const QDateTime paymentDate = *date_->date();
    QPointer self(this);
    // Removes the message of an earlier failed try before the new one starts.
    error_->hide();
    confirm_->setBusy(true);
    InvoicesNotifier& invoices = container_.notifier(invoicesProvider);
    try {
        if (editing_) {
            // An emptied reference is passed together with clearReference, so that "none typed" is
            // stated outright and not only by an absent value.
            const InvoicePayment edited = editing_->copyWith({.amount = amount, .paymentDate = paymentDate, .method = method,
                .reference = reference, .clearReference = !reference});
            co_await invoices.updatePayment(invoice_.id, edited);
        } else {
            // Both links may be set at once, since the bank and card lines are kept apart.
            InvoicePayment payment = InvoicePayment::create({.amount = amount, .paymentDate = paymentDate,
                .bankTransactionId = bankLine_ ? std::optional(bankLine_->id) : std::nullopt,
                .ccTransactionId = cardLine_ ? std::optional(cardLine_->id) : std::nullopt,
                .method = method, .reference = reference});
            payment.id = newId_;
            co_await invoices.addPayment(invoice_.id, std::move(payment), invoice_.invoiceAmount);
        }
    } catch (...) {
        const QString message = errorMessage(std::current_exception());
        // Closing the dialog during the write can destroy it, so no member is touched until this
        // check has passed; the message above is a local.
        if (!self)
            co_return;
        // The dialog stays open with its fields untouched, so the user can correct them and try
        // again.
        confirm_->setBusy(false);
        error_->setText(QStringLiteral("Payment failed: ") + message);
        error_->show();
        co_return;
    }
    if (!self)
        co_return;
    confirm_->setBusy(false);
    accept();
}

// The task ends when the dialog has been dealt with and carries no result, so a caller cannot tell
// from it whether a payment was recorded.
QCoro::Task<> AddPaymentDialog::open(state::ProviderContainer& container, Invoice invoice, QList<InvoicePayment> made,
    std::optional<InvoicePayment> editing, QWidget* parent)
{
    co_await ui::awaitDialog(new AddPaymentDialog(container, std::move(invoice), std::move(made), std::move(editing), parent));
}

} // namespace ravelin::payables
