/*
 * Shows and edits one invoice or expense receipt, new or stored; an empty record_ means it is new.
 * The constructor builds the form once, while the buttons and the document, planned payment and
 * history boxes are drawn again by the redraw methods when a followed provider changes. Writes go
 * through coroutines that hold a QPointer to the screen, because it may be closed while they wait.
 * save() checks the fields, writes the change or the new invoice and then emits closeRequested,
 * which openSheet() ties to closing its dialog.
 */
#include "screens/finance/invoices/invoice_detail_screen.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "models/payables/planned_payment.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/credit_card_providers.h"
#include "providers/payables/expense_payees_provider.h"
#include "providers/payables/invoice_payments_provider.h"
#include "providers/payables/invoices_provider.h"
#include "providers/payables/payables_repositories.h"
#include "providers/payables/planned_payments_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "repositories/payables/firestore_credit_card_repository.h"
#include "screens/finance/invoices/add_payment_dialog.h"
#include "screens/finance/invoices/help/invoices_help.h"
#include "screens/finance/invoices/invoice_form_widgets.h"
#include "screens/finance/invoices/invoice_pdf_button.h"
#include "screens/finance/invoices/ledger_picker_dialog.h"
#include "screens/finance/invoices/planned_payment_dialog.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/payables/typed_amount.h"
#include "utils/pence.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_action.h"
#include "widgets/confirm_delete.h"
#include "widgets/form_field.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::payables {

const QList<BankCategory>& receiptCategories() { return expenseCategories(); }

namespace {

// Clears a box before it is drawn again. takeAt() hands over the layout item, which is deleted
// here, but not its widget. The widget goes by deleteLater(), since the redraw may have been set
// off by a button inside that very box.
void emptyBox(QWidget* box)
{
    while (QLayoutItem* item = box->layout()->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

double poundsOf(const QList<InvoicePayment>& payments)
{
    // Adds in whole pence so that fractions of a pound do not drift: 0.10 and 0.20 are added as 10
    // and 20, and the 30 is turned back into 0.30.
    qint64 paid = 0;
    for (const InvoicePayment& payment : payments)
        paid = pence::add(paid, pence::fromPounds(payment.amount));
    return double(paid) / 100;
}

QString moneyOf(double pounds) { return money::grouped(pence::fromPounds(pounds)); }

} // namespace

// type_ is taken from record_, not from the argument, which has been moved from by then; record_
// must therefore stay declared before type_ in the class. The default type counts only for a new
// invoice.
FinanceInvoiceDetailScreen::FinanceInvoiceDetailScreen(
    state::ProviderContainer& container, std::optional<Invoice> invoice, InvoiceType defaultType, QWidget* parent)
    : QWidget(parent),
      container_(container),
      record_(std::move(invoice)),
      type_(record_ ? record_->invoiceType : defaultType)
{
    setObjectName(QStringLiteral("financeInvoiceDetailScreen"));
    // These start from the record so that saving without choosing a new name or category keeps the
    // stored ids and category.
    if (record_) {
        supplierId_ = record_->supplierId;
        payeeId_ = record_->payeeId;
        expenseCategory_ = record_->expenseCategory;
    }
    const QColor ink = palette().color(QPalette::ButtonText);
    auto* page = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    close_ = new QToolButton(this);
    close_->setIcon(ui::materialIcon(QStringLiteral("close"), ink));
    close_->setToolTip(QStringLiteral("Close"));
    title_ = ui::boldPlainLabel(title(), this);
    auto* help = new QToolButton(this);
    help->setIcon(ui::materialIcon(QStringLiteral("help_outline"), ink));
    help->setToolTip(QStringLiteral("Help"));
    addPayment_ = new QPushButton(QStringLiteral("Add Payment"), this);
    // In a dialog a push button is auto-default, so without this Enter in a field could press "Add
    // Payment".
    addPayment_->setAutoDefault(false);
    save_ = new ui::BusyButton(QStringLiteral("Save"), this);
    bar->addWidget(close_);
    bar->addWidget(title_, 1);
    bar->addWidget(help);
    bar->addWidget(addPayment_);
    bar->addWidget(save_);
    page->addLayout(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget(scroll);
    auto* column = new QVBoxLayout(form);
    scroll->setWidget(form);
    page->addWidget(scroll, 1);

    // 1. The supplier, or the payee and the category.
    name_ = new InvoiceNameField(form);
    // One field serves both kinds; its accessible name is also used for the placeholder and for
    // the label above it.
    name_->setAccessibleName(isReceipt() ? QStringLiteral("Payee") : QStringLiteral("Supplier"));
    name_->setPlaceholderText(name_->accessibleName());
    column->addWidget(ui::plainLabel(name_->accessibleName(), form));
    column->addWidget(name_);
    if (record_)
        name_->setText(record_->supplierName);
    if (isReceipt()) {
        QList<NameSuggestion> payees;
        // The suggestions are read once, while the form is built; payees added later do not appear
        // in a screen already open.
        for (const ExpensePayee& payee : container_.notifier(expensePayeesProvider).active())
            payees.append({payee.id, payee.name, payee.defaultCategory});
        name_->setSuggestions(payees);
        connect(name_, &InvoiceNameField::chosen, this, [this](const QString& id, const QString&) { payeeId_ = id; });
        category_ = new QComboBox(form);
        category_->setAccessibleName(QStringLiteral("Expense Category"));
        // The blank first row stands for "no category yet", which is why row 0 is treated apart
        // below.
        category_->addItem(QString());
        // The category's number is kept as the row's data, because its place in the box need not
        // equal its enum value.
        for (BankCategory category : receiptCategories())
            category_->addItem(bankCategoryLabel(category), int(category));
        const auto showCategory = [this] {
            // findData() gives -1 for a category that the box does not offer; the blank row is
            // shown then.
            const int at = expenseCategory_ ? category_->findData(int(*expenseCategory_)) : 0;
            category_->setCurrentIndex(at < 0 ? 0 : at);
        };
        connect(name_, &InvoiceNameField::categoryChosen, this, [this, showCategory](BankCategory category) {
            // A payee's default category fills a gap but does not replace a category already
            // chosen or stored.
            if (!expenseCategory_) {
                expenseCategory_ = category;
                showCategory();
            }
        });
        showCategory();
        // activated comes from the user's choice alone, so showCategory() setting the row does not
        // run this.
        connect(category_, &QComboBox::activated, this, [this](int index) {
            if (index > 0)
                expenseCategory_ = BankCategory(category_->itemData(index).toInt());
            categoryError_->hide();
        });
        categoryError_ = ui::plainLabel(QStringLiteral("Required"), form);
        categoryError_->setStyleSheet(design::errorTextStyle(categoryError_->palette()));
        categoryError_->hide();
        column->addWidget(ui::plainLabel(QStringLiteral("Expense Category"), form));
        column->addWidget(category_);
        column->addWidget(categoryError_);
    } else {
        // Suppliers bring no default category, and no category box is built for them;
        // categoryError_ is then not created here, which is why save() tests it before use.
        QList<NameSuggestion> suppliers;
        for (const Supplier& supplier : container_.read(suppliersProvider))
            suppliers.append({supplier.id, supplier.name, std::nullopt});
        name_->setSuggestions(suppliers);
        connect(name_, &InvoiceNameField::chosen, this, [this](const QString& id, const QString&) { supplierId_ = id; });
    }
    // 2.–5. Number, amount, dates, notes.
    number_ = new ui::FormField(isReceipt() ? QStringLiteral("Receipt / Reference Number (optional)")
                                            : QStringLiteral("Invoice Number (optional)"),
        ui::FormField::Echo::Normal, form);
    amount_ = new ui::FormField(QStringLiteral("Invoice Amount (£)"), ui::FormField::Echo::Normal, form);
    amount_->edit()->setPlaceholderText(QStringLiteral("£ "));
    amount_->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(number_);
    column->addWidget(amount_);
    auto* dates = new QHBoxLayout;
    invoiceDate_ = new InvoiceDateField(QStringLiteral("Invoice Date"), false, form);
    dueDate_ = new InvoiceDateField(QStringLiteral("Due Date (optional)"), true, form);
    dates->addWidget(invoiceDate_, 1);
    dates->addWidget(dueDate_, 1);
    column->addLayout(dates);
    column->addWidget(ui::plainLabel(QStringLiteral("Notes (optional)"), form));
    notes_ = new QPlainTextEdit(form);
    notes_->setAccessibleName(QStringLiteral("Notes (optional)"));
    notes_->setTabChangesFocus(true);
    // Two lines of text plus 16 pixels for the frame and margins: with a line spacing of 18 the
    // box is 52 high.
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 2 + 16);
    column->addWidget(notes_);
    // A new invoice starts with the current date and time, a stored one with its own date.
    invoiceDate_->setDate(record_ ? record_->invoiceDate : QDateTime::currentDateTime());
    if (record_) {
        number_->setText(record_->invoiceNumber.value_or(QString()));
        amount_->setText(money::decimals(pence::fromPounds(record_->invoiceAmount)));
        dueDate_->setDate(record_->dueDate);
        notes_->setPlainText(record_->notes.value_or(QString()));
    }
    // 6.–8. The record's document, planned payments and payments.
    const auto section = [&](const QString& heading) {
        // Adds a heading and an empty box under it and returns the box. The redraw methods fill
        // these boxes later, so their layout is made here and kept.
        column->addWidget(ui::boldPlainLabel(heading, form));
        auto* box = new QWidget(form);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        column->addWidget(box);
        return box;
    };
    // A new invoice has no id to attach a document or payments to, so it gets none of these boxes.
    // A receipt gets no planned payment box, and followRecord() then does not follow the planned
    // payments either.
    if (record_) {
        document_ = section(QStringLiteral("Invoice Document"));
        if (!isReceipt())
            planned_ = section(QStringLiteral("Planned Payment"));
        history_ = section(QStringLiteral("Payment History"));
        history_->setObjectName(QStringLiteral("paymentHistory"));
    }
    column->addStretch(1);

    connect(close_, &QToolButton::clicked, this, &FinanceInvoiceDetailScreen::closeRequested);
    connect(help, &QToolButton::clicked, this, [this] { showFinanceInvoicesHelp(this); });
    connect(save_, &QPushButton::clicked, this, [this] { platform::startDetached(save(), QStringLiteral("invoice save")); });
    connect(addPayment_, &QPushButton::clicked, this,
        [this] { platform::startDetached(addPayment(), QStringLiteral("invoice payment")); });
    // This has to come after the boxes and buttons are made, because the followers draw into them.
    followRecord();
    redrawActions();
}

QString FinanceInvoiceDetailScreen::title() const
{
    if (isReceipt())
        return isEdit() ? QStringLiteral("Expense Receipt") : QStringLiteral("New Expense Receipt");
    return isEdit() ? QStringLiteral("Invoice Detail") : QStringLiteral("New Invoice");
}

// The status in the list is newer than the one this screen was opened with, for example after a
// payment has been added. The opened record's status serves while the list does not hold the
// invoice. Call this only with a record, as record_ is read without a test.
InvoiceStatus FinanceInvoiceDetailScreen::liveStatus() const
{
    for (const Invoice& invoice : container_.read(invoicesProvider)) {
        if (invoice.id == record_->id)
            return invoice.status;
    }
    return record_->status;
}

void FinanceInvoiceDetailScreen::followRecord()
{
    // A new invoice has nothing to follow: its id is not in the list and it has no payments yet.
    if (!record_)
        return;
    ui::follow(this, container_, invoicesProvider, [this](const auto&) {
        redrawActions();
        redrawDocument();
    });
    ui::follow(this, container_, invoicePaymentsProvider(record_->id), [this](const state::AsyncValue<QList<InvoicePayment>>& payments) {
        // The payments are stored before the redraws, since both redrawHistory() and
        // redrawActions() read them from payments_.
        payments_ = payments;
        redrawHistory();
        redrawActions();
        // The stored status is brought in line with the payments once they are drawn.
        if (const QList<InvoicePayment>* loaded = payments_.valueOrNull()) {
            // The zero timer puts the recalculation off until the event loop runs again, so the
            // invoices list is not changed from inside this provider's callback. The list is
            // copied because payments_ may be replaced before then, and with this as context the
            // timer does nothing once the screen is gone.
            QTimer::singleShot(0, this, [this, list = *loaded] {
                platform::startDetached(container_.notifier(invoicesProvider).recalculateStatus(record_->id, list),
                    QStringLiteral("invoice status"));
            });
        }
    });
    if (planned_)
        ui::follow(this, container_, plannedPaymentsProvider, [this](const auto&) { redrawPlanned(); });
}

void FinanceInvoiceDetailScreen::redrawActions()
{
    // Call this after each change of saving_, payments_ or the listed status, as the buttons do
    // not follow them by themselves.
    save_->setBusy(saving_);
    // isEdit() comes first so that liveStatus() is not asked about a new invoice. A fully paid
    // invoice hides the button, and it comes back when the listed status changes, for instance
    // after a payment is deleted.
    addPayment_->setVisible(isEdit() && liveStatus() != InvoiceStatus::paid);
    // A payment waits for the payments, so that what is still owed is known.
    addPayment_->setEnabled(!saving_ && payments_.hasValue());
}

void FinanceInvoiceDetailScreen::redrawDocument()
{
    if (!document_)
        return;
    // As with the status, the listed invoice has the newer path; the opened record's path is the
    // fallback. A listed invoice without a PDF sets the path to empty, so a removed document does
    // disappear.
    std::optional<QString> path = record_->pdfStoragePath;
    for (const Invoice& invoice : container_.read(invoicesProvider)) {
        if (invoice.id == record_->id)
            path = invoice.pdfStoragePath;
    }
    // The invoices list also changes for other reasons, and rebuilding the row each time would
    // replace the PDF button while it is in use. The count is tested too because, before the first
    // drawing, an empty path already equals the empty shownPdfPath_.
    if (document_->layout()->count() > 0 && path == shownPdfPath_)
        return;
    shownPdfPath_ = path;
    emptyBox(document_);
    auto* row = new QWidget(document_);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(ui::plainLabel(path ? QStringLiteral("invoice.pdf") : QStringLiteral("No PDF attached"), row), 1);
    line->addWidget(new InvoicePdfButton(container_, record_->id, path, row));
    if (path) {
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("removePdf"));
        remove->setIcon(ui::materialIcon(QStringLiteral("delete_outline"), palette().color(QPalette::ButtonText)));
        remove->setToolTip(QStringLiteral("Remove PDF"));
        connect(remove, &QToolButton::clicked, this, [this] {
            ui::confirmAction(this, QStringLiteral("Remove PDF?"), QStringLiteral("The uploaded PDF will be permanently deleted."),
                QStringLiteral("Remove"), [this] {
                    // Nothing is redrawn here on success; the change reaches the row through the
                    // invoices list that followRecord() follows.
                    platform::startDetached(runRowAction(container_.notifier(invoicesProvider).removePdf(record_->id),
                                                QStringLiteral("Remove failed: ")),
                        QStringLiteral("invoice PDF remove"));
                });
        });
        line->addWidget(remove);
    }
    document_->layout()->addWidget(row);
}

void FinanceInvoiceDetailScreen::redrawPlanned()
{
    emptyBox(planned_);
    int shown = 0;
    for (const PlannedPayment& planned : container_.read(plannedPaymentsProvider)) {
        // The provider holds the planned payments of other invoices too, and those no longer
        // waiting, so both are passed over.
        if (planned.invoiceId != record_->id || planned.status != PlannedPaymentStatus::planned)
            continue;
        ++shown;
        auto* row = new QWidget(planned_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        QString text = moneyOf(planned.plannedAmount) + QStringLiteral(" on ") + dayText(planned.plannedDate);
        if (planned.notes)
            text += QStringLiteral("  ") + *planned.notes;
        line->addWidget(ui::plainLabel(text, row), 1);
        auto* remove = new QToolButton(row);
        remove->setIcon(ui::materialIcon(QStringLiteral("delete_outline"), palette().color(QPalette::ButtonText)));
        remove->setToolTip(QStringLiteral("Delete planned payment"));
        // The id is copied into the lambda, because planned refers to the loop's element and is
        // gone when the button is clicked.
        connect(remove, &QToolButton::clicked, this, [this, id = planned.id] {
            platform::startDetached(runRowAction(container_.notifier(plannedPaymentsProvider).remove(id),
                                        QStringLiteral("Delete failed: ")),
                QStringLiteral("planned payment delete"));
        });
        line->addWidget(remove);
        planned_->layout()->addWidget(row);
    }
    // The button sits below the rows and is rebuilt with them, so its text follows the count:
    // "Schedule Payment" with none, "Add another" from one on.
    auto* schedule = new QPushButton(shown ? QStringLiteral("Add another") : QStringLiteral("Schedule Payment"), planned_);
    schedule->setObjectName(QStringLiteral("schedulePayment"));
    schedule->setAutoDefault(false);
    connect(schedule, &QPushButton::clicked, this, [this] {
        // The record is copied at the click, so the planned payment is made for the invoice as it
        // stood when the dialog opened, even if record_ is replaced before the dialog is
        // confirmed.
        const Invoice record = *record_;
        // The dialog is given the start of the day one week ahead, so on 3 March it gets 10 March,
        // together with the full invoice amount rather than what is still owed.
        auto* dialog = new PlannedPaymentDialog(QDate::currentDate().addDays(7).startOfDay(), record.invoiceAmount,
            [this, record](QDateTime date, double amount) {
                PlannedPayment planned = PlannedPayment::create(
                    record.id, date, record.supplierId.value_or(QString()), record.supplierName, amount);
                platform::startDetached(runRowAction(container_.notifier(plannedPaymentsProvider).create(std::move(planned)),
                                            QStringLiteral("Schedule failed: ")),
                    QStringLiteral("planned payment"));
            },
            this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    planned_->layout()->addWidget(schedule);
}

// Draws one of four states: an error, loading, no payments, or the rows with their total. The
// order of the tests matters, because a failed load has no value either and would otherwise read
// "Loading…".
void FinanceInvoiceDetailScreen::redrawHistory()
{
    if (!history_)
        return;
    emptyBox(history_);
    // An error that comes while earlier payments are still held does not hide them; the error is
    // shown only when there is nothing else to show.
    if (payments_.hasError() && !payments_.hasValue()) {
        history_->layout()->addWidget(ui::plainLabel(QStringLiteral("Error: ") + payments_.error(), history_));
        return;
    }
    const QList<InvoicePayment>* payments = payments_.valueOrNull();
    if (!payments) {
        history_->layout()->addWidget(ui::plainLabel(QStringLiteral("Loading\u2026"), history_));
        return;
    }
    if (payments->isEmpty()) {
        history_->layout()->addWidget(ui::plainLabel(QStringLiteral("No payments recorded."), history_));
        return;
    }
    for (const InvoicePayment& payment : *payments) {
        history_->layout()->addWidget(paymentRow(payment, *payments));
        // The chip goes directly under the payment it speaks of; mismatchChip() returns null when
        // there is nothing to say.
        if (QWidget* chip = mismatchChip(payment))
            history_->layout()->addWidget(chip);
    }
    auto* divider = new QFrame(history_);
    divider->setFrameShape(QFrame::HLine);
    history_->layout()->addWidget(divider);
    auto* total = new QWidget(history_);
    auto* line = new QHBoxLayout(total);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(ui::plainLabel(QStringLiteral("Total paid"), total), 1);
    QLabel* sum = ui::boldPlainLabel(moneyOf(poundsOf(*payments)), total);
    sum->setObjectName(QStringLiteral("totalPaid"));
    line->addWidget(sum);
    history_->layout()->addWidget(total);
}

// Builds one line of the history. The whole list is passed along with the payment because the menu
// hands both to onPaymentAction(), where editing needs the other payments.
QWidget* FinanceInvoiceDetailScreen::paymentRow(const InvoicePayment& payment, const QList<InvoicePayment>& payments)
{
    auto* row = new QWidget(history_);
    row->setObjectName(QStringLiteral("paymentRow"));
    row->setProperty("paymentId", payment.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // A link to either ledger is enough: a payment counts as confirmed once a bank line or a card
    // line stands behind it.
    const bool confirmed = payment.bankTransactionId || payment.ccTransactionId;
    auto* mark = new QLabel(row);
    mark->setObjectName(confirmed ? QStringLiteral("confirmedMark") : QStringLiteral("unconfirmedMark"));
    mark->setPixmap(ui::materialIcon(confirmed ? QStringLiteral("check_circle") : QStringLiteral("warning_amber"),
        confirmed ? QColor(0x2E, 0x7D, 0x32) : QColor(0xF5, 0x7F, 0x17))
                        .pixmap(20));
    if (!confirmed)
        mark->setToolTip(QStringLiteral("Not confirmed \u2014 use menu to link"));
    line->addWidget(mark);
    QString subtitle = dayText(payment.paymentDate);
    if (payment.method)
        subtitle += QStringLiteral("  \u2022  ") + paymentMethodLabel(*payment.method);
    if (payment.reference)
        subtitle += QStringLiteral("  \u2022  Ref: ") + *payment.reference;
    auto* texts = new QVBoxLayout;
    QLabel* amount = ui::boldPlainLabel(moneyOf(payment.amount), row);
    amount->setObjectName(QStringLiteral("paymentAmount"));
    QLabel* details = ui::plainLabel(subtitle, row);
    details->setObjectName(QStringLiteral("paymentDetails"));
    texts->addWidget(amount);
    texts->addWidget(details);
    line->addLayout(texts, 1);
    auto* options = new QToolButton(row);
    options->setObjectName(QStringLiteral("paymentOptions"));
    options->setToolTip(QStringLiteral("Payment options"));
    options->setIcon(ui::materialIcon(QStringLiteral("more_vert"), palette().color(QPalette::ButtonText)));
    options->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(options);
    // The value is the key that onPaymentAction() compares, so a label can be reworded freely, but
    // a key must be changed in both places.
    const auto offer = [&](const QString& label, const QString& value) {
        QAction* action = menu->addAction(label);
        action->setData(value);
    };
    offer(QStringLiteral("Edit payment"), QStringLiteral("edit"));
    offer(QStringLiteral("Delete payment"), QStringLiteral("delete"));
    menu->addSeparator();
    // The two ledgers are handled apart: a payment linked to a bank line alone is offered "Unlink
    // bank transaction" and still "Link CC transaction".
    if (!payment.bankTransactionId)
        offer(QStringLiteral("Link bank transaction"), QStringLiteral("link_bank"));
    if (!payment.ccTransactionId)
        offer(QStringLiteral("Link CC transaction"), QStringLiteral("link_cc"));
    if (payment.bankTransactionId)
        offer(QStringLiteral("Unlink bank transaction"), QStringLiteral("unlink_bank"));
    if (payment.ccTransactionId)
        offer(QStringLiteral("Unlink CC transaction"), QStringLiteral("unlink_cc"));
    // The payment and the list are captured by copy, since the history may be drawn again from new
    // data while an action is under way. The menu belongs to its button and goes with the row.
    connect(menu, &QMenu::triggered, this, [this, payment, payments](QAction* action) {
        platform::startDetached(onPaymentAction(action->data().toString(), payment, payments), QStringLiteral("invoice payment action"));
    });
    options->setMenu(menu);
    line->addWidget(options);
    return row;
}

// Compares the category a service supplier's costs should have with the one on the linked ledger
// line, and returns a chip with a button to correct the line, or null when they agree or cannot be
// compared.
QWidget* FinanceInvoiceDetailScreen::mismatchChip(const InvoicePayment& payment)
{
    if (!supplierId_ || supplierId_->isEmpty())
        return nullptr;
    std::optional<Supplier> supplier;
    for (const Supplier& held : container_.read(suppliersProvider)) {
        if (held.id == *supplierId_)
            supplier = held;
    }
    // Only a service supplier with an expense type says which category to expect, so without one
    // there is nothing to compare.
    if (!supplier || !supplier->isService || !supplier->expenseType)
        return nullptr;
    const BankCategory wanted = *supplier->expenseType;
    std::optional<BankCategory> booked;
    bool bank = false;
    // The bank link goes first: a payment with both links is compared with its bank line, and its
    // card line is not looked at.
    if (payment.bankTransactionId) {
        for (const BankLedgerEntry& line : container_.read(bankLedgerProvider)) {
            if (line.id == *payment.bankTransactionId)
                booked = line.categoryId;
        }
        bank = true;
    } else if (payment.ccTransactionId) {
        for (const CreditCardLedgerEntry& line : container_.read(creditCardLedgerProvider)) {
            if (line.id == *payment.ccTransactionId)
                booked = line.categoryId;
        }
    }
    // booked stays empty when the payment has no link or the loaded ledger does not hold the line;
    // then no mismatch can be claimed.
    if (!booked || *booked == wanted)
        return nullptr;
    auto* chip = new QWidget(history_);
    chip->setObjectName(QStringLiteral("expenseTypeMismatch"));
    auto* line = new QHBoxLayout(chip);
    line->setContentsMargins(24, 0, 0, 0);
    line->addWidget(ui::plainLabel(QStringLiteral("Categorised as ") + bankCategoryLabel(*booked) + QStringLiteral(" \u2014 ")
            + supplier->name + QStringLiteral(" should be ") + bankCategoryLabel(wanted) + QStringLiteral("."),
        chip), 1);
    auto* fix = new QPushButton(QStringLiteral("Fix to ") + bankCategoryLabel(wanted), chip);
    fix->setAutoDefault(false);
    // Reading the link without a test is sound here: booked can only have been set inside the
    // branch that found that link, and bank records which branch it was.
    const QString lineId = bank ? *payment.bankTransactionId : *payment.ccTransactionId;
    connect(fix, &QPushButton::clicked, this, [this, bank, lineId, wanted] {
        // The coroutine lambda captures nothing and takes its values as parameters. Parameters are
        // copied into the coroutine's frame, while captures would live in a temporary that is
        // destroyed at the first wait. The container is passed by reference and has to outlive the
        // task.
        platform::startDetached(
            [](QPointer<FinanceInvoiceDetailScreen> self, state::ProviderContainer& container, bool bank, QString lineId,
                BankCategory wanted) -> QCoro::Task<> {
                try {
                    if (bank) {
                        co_await container.read(bankRepositoryProvider)->updateLedgerCategory(lineId, wanted);
                        // The reload comes after the write so that the ledger in memory holds the
                        // new category when the history is drawn. It uses the container and not
                        // the screen, so it also runs when the screen has been closed.
                        co_await container.notifier(bankLedgerProvider).reload();
                    } else {
                        co_await container.read(creditCardRepositoryProvider)->updateLedgerCategory(lineId, wanted);
                        co_await container.notifier(creditCardLedgerProvider).reload();
                    }
                } catch (...) {
                    if (self)
                        self->fail(QStringLiteral("Re-categorise failed: ") + errorMessage(std::current_exception()));
                    co_return;
                }
                if (!self)
                    co_return;
                ui::showTransientMessage(self, QStringLiteral("Re-categorised to ") + bankCategoryLabel(wanted) + QStringLiteral("."));
                // The screen does not follow the two ledgers, so the history is redrawn by hand;
                // the chip goes once the line has the wanted category.
                self->redrawHistory();
            }(QPointer(this), container_, bank, lineId, wanted),
            QStringLiteral("invoice line category"));
    });
    line->addWidget(fix);
    return chip;
}

void FinanceInvoiceDetailScreen::fail(const QString& text) { ui::showTransientMessage(this, text, ui::MessageTone::Error); }

// Waits for an action started from a row and turns an exception into a message that begins with
// failedText. Nothing is reported on success, as the followed providers redraw the rows. The error
// ends here, so callers cannot tell from the task whether the action worked.
QCoro::Task<> FinanceInvoiceDetailScreen::runRowAction(QCoro::Task<> action, QString failedText)
{
    QPointer self(this);
    try {
        co_await std::move(action);
    } catch (...) {
        if (self)
            self->fail(failedText + errorMessage(std::current_exception()));
    }
}

QCoro::Task<> FinanceInvoiceDetailScreen::addPayment()
{
    // Payments need a stored invoice, and none is begun while a save is running. The button's
    // state mirrors this, but the test also covers a call from elsewhere.
    if (!record_ || saving_)
        co_return;
    const QList<InvoicePayment>* payments = payments_.valueOrNull();
    const QList<InvoicePayment> made = payments ? *payments : QList<InvoicePayment>();
    // std::nullopt means a new payment; onPaymentAction() passes the existing one here to edit it.
    co_await AddPaymentDialog::open(container_, *record_, made, std::nullopt, this);
}

void FinanceInvoiceDetailScreen::askToDelete(const InvoicePayment& payment)
{
    QString question = QStringLiteral("Remove the ") + moneyOf(payment.amount) + QStringLiteral(" payment");
    // The question mentions the ledger line only if there is one, so that the user knows the
    // unlinking is part of the deletion.
    if (payment.bankTransactionId || payment.ccTransactionId)
        question += QStringLiteral(" and unlink its bank/card transaction");
    question += QStringLiteral("? This cannot be undone.");
    // The answer may come after the screen is gone, hence the QPointer. The payment is captured by
    // copy, because the reference belongs to the caller.
    ui::confirmDelete(this, QStringLiteral("Delete payment?"), question, [self = QPointer(this), payment] {
        if (!self)
            return;
        platform::startDetached(self->runRowAction(self->container_.notifier(invoicesProvider).deletePayment(self->record_->id, payment),
                                    QStringLiteral("Delete failed: ")),
            QStringLiteral("invoice payment delete"));
    });
}

// Runs the menu entry whose key is in value. The arguments are taken by value because the
// coroutine goes on after its caller has returned. An unknown key does nothing.
QCoro::Task<> FinanceInvoiceDetailScreen::onPaymentAction(QString value, InvoicePayment payment, QList<InvoicePayment> payments)
{
    if (!record_)
        co_return;
    QPointer self(this);
    const QString invoiceId = record_->id;
    InvoicesNotifier& invoices = container_.notifier(invoicesProvider);
    if (value == u"edit") {
        // The edited payment is taken out, so the dialog gets just the others: with payments of 40
        // and 30, editing the 30 passes on the 40. Left in, its old amount would count beside the
        // new one.
        payments.removeIf([&](const InvoicePayment& other) { return other.id == payment.id; });
        co_await AddPaymentDialog::open(container_, *record_, payments, payment, this);
    } else if (value == u"delete") {
        askToDelete(payment);
    } else if (value == u"link_bank" || value == u"link_cc") {
        const auto ledger = value == u"link_bank" ? LedgerPickerDialog::Ledger::bank : LedgerPickerDialog::Ledger::card;
        QList<PickerLine> candidates = LedgerPickerDialog::candidatesFor(ledger, container_, invoiceId, payment.amount);
        const std::optional<PickerLine> chosen = co_await LedgerPickerDialog::pick(ledger, std::move(candidates), payment.amount, this);
        // The picker may stay open for long. Without the screen there is nowhere to report to, and
        // no choice means the user backed out, so both end here without a change.
        if (!self || !chosen)
            co_return;
        co_await runRowAction(ledger == LedgerPickerDialog::Ledger::bank ? invoices.linkPaymentToBank(invoiceId, payment.id, chosen->id)
                                                                         : invoices.linkPaymentToCC(invoiceId, payment.id, chosen->id),
            QStringLiteral("Link failed: "));
    } else if (value == u"unlink_bank" && payment.bankTransactionId) {
        // The link is tested along with the key because it is read directly in this call; a
        // payment without that link falls through and nothing is written.
        co_await runRowAction(invoices.unlinkPaymentFromBank(invoiceId, payment.id, *payment.bankTransactionId),
            QStringLiteral("Unlink failed: "));
    } else if (value == u"unlink_cc" && payment.ccTransactionId) {
        co_await runRowAction(invoices.unlinkPaymentFromCC(invoiceId, payment.id, *payment.ccTransactionId),
            QStringLiteral("Unlink failed: "));
    }
}

QCoro::Task<> FinanceInvoiceDetailScreen::save()
{
    // saving_ stays set while a write is waited for, so a second click cannot create the same
    // invoice twice.
    if (saving_)
        co_return;
    // 1. The fields, checked only now.
    const QString amountText = amount_->text().trimmed();
    const std::optional<qint64> amountPence = typedPence(amountText);
    // An empty field reads "Required" and text that typedPence() does not accept reads "Invalid
    // amount"; a good amount clears an earlier error.
    amount_->setError(amountText.isEmpty() ? QStringLiteral("Required") : !amountPence ? QStringLiteral("Invalid amount") : QString());
    const bool categoryMissing = isReceipt() && !expenseCategory_;
    if (categoryError_)
        categoryError_->setVisible(categoryMissing);
    // Both checks are made before returning, so a missing amount and a missing category are marked
    // together. The later checks report through a message, one at a time.
    if (!amountPence || categoryMissing)
        co_return;
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        fail(isReceipt() ? QStringLiteral("Payee name required") : QStringLiteral("Supplier name required"));
        co_return;
    }
    // Only the days are compared. An invoice dated 5 March 14:30 and due on 5 March 00:00 is
    // accepted, though the due time is the earlier one.
    if (const std::optional<QDateTime> due = dueDate_->date(); due && due->date() < invoiceDate_->date()->date()) {
        fail(QStringLiteral("The due date is before the invoice date"));
        co_return;
    }
    // The records hold pounds, so the typed pence are turned back here: 1234 becomes 12.34.
    const double amount = double(*amountPence) / 100;
    // Text of nothing but spaces becomes no value, so an emptied number or note is stored as
    // absent and not as an empty string.
    const auto optionalText = [](const QString& text) {
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    };
    const std::optional<QString> number = optionalText(number_->text());
    const std::optional<QString> notes = optionalText(notes_->toPlainText());
    // Taken before the first wait; after it, self is the way to tell whether the members may still
    // be touched.
    QPointer self(this);
    saving_ = true;
    redrawActions();
    InvoicesNotifier& invoices = container_.notifier(invoicesProvider);
    std::optional<Invoice> saved;
    try {
        if (record_) {
            // Only what the form edits changes; an emptied number or note is removed.
            Invoice after = *record_;
            // An id that was not set in the form falls back to the stored one, and so do the
            // category and the payee further down.
            after.supplierId = supplierId_ ? supplierId_ : record_->supplierId;
            after.supplierName = name;
            after.invoiceNumber = number;
            after.notes = notes;
            after.invoiceAmount = amount;
            after.invoiceDate = *invoiceDate_->date();
            after.dueDate = dueDate_->date();
            after.expenseCategory = expenseCategory_ ? expenseCategory_ : record_->expenseCategory;
            after.payeeId = payeeId_ ? payeeId_ : record_->payeeId;
            // Both the old and the new record are passed, so the notifier can tell which fields
            // this form has changed.
            co_await invoices.mergeChanges(*record_, after);
            saved = after;
        } else if (isReceipt()) {
            // The category can be read without a test, because a receipt without one was turned
            // away above.
            Invoice receipt = Invoice::createExpenseReceipt({.invoiceDate = *invoiceDate_->date(),
                .payeeId = payeeId_.value_or(QString()),
                .payeeName = name,
                .amount = amount,
                .expenseCategory = *expenseCategory_,
                .dueDate = dueDate_->date(),
                .invoiceNumber = number,
                .notes = notes});
            co_await invoices.create(receipt);
            saved = receipt;
        } else {
            Invoice invoice = Invoice::create({.invoiceDate = *invoiceDate_->date(),
                .supplierId = supplierId_.value_or(QString()),
                .supplierName = name,
                .amount = amount,
                .dueDate = dueDate_->date(),
                .invoiceNumber = number,
                .notes = notes,
                .supplierOrderId = prepared_ ? prepared_->supplierOrderId : std::nullopt});
            // A prepared invoice keeps the id it came with, so whatever already refers to that id
            // finds the invoice once it is stored. Without a preparation, the id from
            // Invoice::create() stands.
            if (prepared_)
                invoice.id = prepared_->id;
            co_await invoices.create(invoice);
            saved = invoice;
        }
    } catch (...) {
        // The text is read from the exception first, as it does not depend on the screen; the
        // screen is touched only after the test of self.
        const QString message = errorMessage(std::current_exception());
        if (!self)
            co_return;
        // The form stays open with what was typed, and clearing saving_ lets the user try again.
        saving_ = false;
        redrawActions();
        fail(message);
        co_return;
    }
    if (!self)
        co_return;
    saving_ = false;
    // Only an edited record is replaced. Setting it for a new one would make this an edit screen
    // without the document and payment boxes, which are built in the constructor alone.
    if (record_)
        record_ = saved;
    redrawActions();
    emit closeRequested();
}

// Fills an empty form from an invoice that has not been stored yet. It is kept in prepared_ and
// not in record_, so that save() still creates it, with its id and supplier order. The fields can
// be changed before saving, and what they then hold is what is stored.
void FinanceInvoiceDetailScreen::prepareFrom(const Invoice& prepared)
{
    prepared_ = prepared;
    supplierId_ = prepared.supplierId;
    name_->setText(prepared.supplierName);
    amount_->setText(money::decimals(pence::fromPounds(prepared.invoiceAmount)));
    invoiceDate_->setDate(prepared.invoiceDate);
    dueDate_->setDate(prepared.dueDate);
    number_->setText(prepared.invoiceNumber.value_or(QString()));
    notes_->setPlainText(prepared.notes.value_or(QString()));
}

FinanceInvoiceDetailScreen* FinanceInvoiceDetailScreen::openNewSheet(
    state::ProviderContainer& container, Invoice prepared, QWidget* parent)
{
    FinanceInvoiceDetailScreen* screen = openSheet(container, std::nullopt, InvoiceType::supplierInvoice, parent);
    // open() does not wait for the dialog to finish, so the fields are filled in the same turn of
    // the event loop, before the user can type.
    screen->prepareFrom(prepared);
    return screen;
}

FinanceInvoiceDetailScreen* FinanceInvoiceDetailScreen::openSheet(
    state::ProviderContainer& container, std::optional<Invoice> invoice, InvoiceType defaultType, QWidget* parent)
{
    auto* sheet = new QDialog(parent);
    sheet->setObjectName(QStringLiteral("invoiceDetailSheet"));
    // The sheet and the screen in it are deleted on closing, so callers must not keep the returned
    // pointer past that without a QPointer.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    auto* screen = new FinanceInvoiceDetailScreen(container, std::move(invoice), defaultType, sheet);
    sheet->setWindowTitle(screen->title());
    column->addWidget(screen);
    // The same signal comes from the close button and from a finished save, so the dialog's result
    // does not tell whether something was stored.
    connect(screen, &FinanceInvoiceDetailScreen::closeRequested, sheet, &QDialog::accept);
    const QWidget* window = parent ? parent->window() : nullptr;
    const int height = window ? int(window->height() * 0.92) : 640;
    // Two thirds of the window's width, at least 560, and 92% of its height: a window of 1200 by
    // 1000 gives 800 by 920 with a minimum height of 500. Without a parent it is 560 by 640, with
    // a minimum of 320.
    sheet->resize(std::max(560, window ? window->width() * 2 / 3 : 560), height);
    sheet->setMinimumHeight(window ? window->height() / 2 : 320);
    sheet->open();
    return screen;
}

} // namespace ravelin::payables
