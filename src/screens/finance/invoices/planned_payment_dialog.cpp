/*
 * Asks for a date and an amount and passes them to a callback, leaving it to the caller to store
 * the payment. Amounts are handled as whole pence between the text field and the callback, which
 * receives pounds.
 */
#include "screens/finance/invoices/planned_payment_dialog.h"

#include "screens/finance/invoices/invoice_form_widgets.h"
#include "utils/money_text.h"
#include "utils/payables/typed_amount.h"
#include "utils/pence.h"
#include "widgets/dialog_title.h"
#include "widgets/form_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::payables {

PlannedPaymentDialog::PlannedPaymentDialog(QDateTime date, double amount, Schedule onSchedule, QWidget* parent)
    : QDialog(parent), onSchedule_(std::move(onSchedule))
{
    setObjectName(QStringLiteral("plannedPaymentDialog"));
    setWindowTitle(QStringLiteral("Schedule Payment"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Schedule Payment"), this));
    date_ = new InvoiceDateField(QStringLiteral("Planned Date"), false, this);
    date_->setDate(date);
    column->addWidget(date_);
    amount_ = new ui::FormField(QStringLiteral("Amount (£)"), ui::FormField::Echo::Normal, this);
    amount_->setText(money::decimals(pence::fromPounds(amount)));
    // Only a hint for on-screen keyboards; other text can still be typed, so schedule parses and
    // checks it.
    amount_->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(amount_);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    auto* confirm = new QPushButton(QStringLiteral("Schedule"), this);
    // Enter in a field schedules the payment, while Cancel has to be chosen.
    confirm->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &PlannedPaymentDialog::schedule);
}

void PlannedPaymentDialog::schedule()
{
    const std::optional<qint64> typed = typedPence(amount_->text());
    // Text that gives no amount, zero or a negative amount leaves the dialog open with the entries
    // intact.
    if (!typed || *typed <= 0)
        return;
    // An entry of 12.50 is 1250 pence and goes out as 12.5. The handler runs before accept, so its
    // work is under way before anyone hears that the dialog finished.
    onSchedule_(*date_->date(), double(*typed) / 100);
    accept();
}

} // namespace ravelin::payables
