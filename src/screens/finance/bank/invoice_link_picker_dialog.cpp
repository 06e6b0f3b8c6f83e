/*
 * Lets the user choose the invoice that a bank line is to be linked to and hands it back as an
 * optional. pick() makes the dialog and waits for it; inside, redraw() reads the invoices afresh,
 * turns them into candidates and builds one row for each. A tap goes from the row to select(),
 * which stores the invoice and queues a redraw that moves the mark. candidates_ and rowWidgets_
 * are filled together and share their indexes, while selected_ is kept apart from both, so the
 * choice outlives a rebuild.
 */
#include "screens/finance/bank/invoice_link_picker_dialog.h"

#include "providers/payables/expense_payees_provider.h"
#include "providers/payables/invoices_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/finance/bank/bank_line_texts.h"
#include "screens/finance/bank/bank_look.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/await_dialog.h"
#include "widgets/dialog_title.h"
#include "widgets/icon_beside.h"
#include "widgets/provider_follow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin::payables {

namespace {

const QString kPickerTitle = QStringLiteral("Link to Invoice");

// One candidate: a radio button, its title and its subtitle; a tap anywhere on it picks it.
class CandidateRow : public QFrame {
public:
    CandidateRow(const LinkCandidate& candidate, bool selected, std::function<void()> onPick, QWidget* parent)
        : QFrame(parent), onPick_(std::move(onPick))
    {
        setObjectName(QStringLiteral("linkCandidate"));
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        radio_ = new QRadioButton(this);
        // Each radio is alone in its row, so Qt could not make them exclusive across rows; the
        // mark comes from the selected argument instead. A click on a marked radio unchecks it
        // until the redraw queued by select() builds the row again.
        radio_->setAutoExclusive(false);
        radio_->setChecked(selected);
        row->addWidget(radio_);
        auto* texts = new QVBoxLayout;
        const Invoice& invoice = candidate.invoice;
        QString title = invoice.supplierName;
        if (invoice.invoiceNumber && !invoice.invoiceNumber->isEmpty())
            title += QStringLiteral(" #") + *invoice.invoiceNumber;
        auto* heading = new QLabel(title, this);
        heading->setTextFormat(Qt::PlainText);
        texts->addWidget(heading);
        subtitle_ = new QLabel(money::pounds(pence::fromPounds(invoice.invoiceAmount)) + QStringLiteral("  \u00b7  ")
                + bankDate(invoice.invoiceDate, kBankLongDate),
            this);
        subtitle_->setObjectName(candidate.closeMatch ? QStringLiteral("closeMatch") : QStringLiteral("candidateSubtitle"));
        subtitle_->setTextFormat(Qt::PlainText);
        if (candidate.closeMatch)
            subtitle_->setStyleSheet(QStringLiteral("color: #00796b; font-weight: 600;"));
        texts->addWidget(subtitle_);
        row->addLayout(texts, 1);
        // The radio consumes its own mouse events, so the row's mouseReleaseEvent does not see
        // them, while the labels let theirs through to the row. Both routes are needed, and a tap
        // takes just one.
        connect(radio_, &QRadioButton::clicked, this, [this] { onPick_(); });
    }
    QLabel* subtitle() const { return subtitle_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            onPick_();
    }

private:
    std::function<void()> onPick_;
    QRadioButton* radio_ = nullptr;
    QLabel* subtitle_ = nullptr;
};

} // namespace

InvoiceLinkPickerDialog::InvoiceLinkPickerDialog(state::ProviderContainer& container, BankLedgerEntry line, QWidget* parent)
    : QDialog(parent), container_(container), line_(std::move(line))
{
    setObjectName(QStringLiteral("invoiceLinkPicker"));
    setWindowTitle(kPickerTitle);
    setMinimumWidth(460);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(kPickerTitle, this));
    column->addWidget(header());
    auto* filter = new QHBoxLayout;
    filterText_ = new QLabel(this);
    filterText_->setTextFormat(Qt::PlainText);
    filterText_->setWordWrap(true);
    filter->addWidget(filterText_, 1);
    filterButton_ = new QPushButton(this);
    // This button and "Cancel" give up auto-default, which leaves the Enter key to "Link".
    filterButton_->setAutoDefault(false);
    filter->addWidget(filterButton_);
    column->addLayout(filter);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    rowsHolder_ = new QWidget(scroll);
    rows_ = new QVBoxLayout(rowsHolder_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->addStretch(1);
    scroll->setWidget(rowsHolder_);
    column->addWidget(scroll, 1);
    empty_ = new QLabel(QStringLiteral("No outstanding invoices found"), this);
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    link_ = new QPushButton(QStringLiteral("Link"), this);
    link_->setObjectName(QStringLiteral("linkInvoice"));
    actions->addWidget(cancel);
    actions->addWidget(link_);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(link_, &QPushButton::clicked, this, [this] {
        if (selected_)
            accept();
    });
    connect(filterButton_, &QPushButton::clicked, this, [this] {
        showAll_ = !showAll_;
        redraw();
    });
    // Invoices decide the candidates; suppliers and payees supply the name in the filter text,
    // which may become known only after the dialog has opened.
    const auto changed = [this](const auto&) { redraw(); };
    ui::follow(this, container_, invoicesProvider, changed, ui::Now::No);
    ui::follow(this, container_, suppliersProvider, changed, ui::Now::No);
    ui::follow(this, container_, expensePayeesProvider, changed, ui::Now::No);
    redraw();
}

// Built once by the constructor and left alone by redraw(). The description is set as plain text,
// so markup in a bank line is shown as typed.
QWidget* InvoiceLinkPickerDialog::header()
{
    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("linkPickerHeader"));
    auto* row = new QHBoxLayout(strip);
    auto* description = new QLabel(line_.description, strip);
    description->setTextFormat(Qt::PlainText);
    description->setObjectName(QStringLiteral("lineDescription"));
    row->addWidget(ui::iconBeside(QStringLiteral("account_balance"), description, strip), 1);
    auto* amount = new QLabel(unsignedLineAmount(line_.amount), strip);
    amount->setObjectName(QStringLiteral("lineAmount"));
    amount->setStyleSheet(QStringLiteral("color: #c62828;"));
    row->addWidget(amount);
    auto* day = new QLabel(bankDate(line_.date, kBankLongDate), strip);
    day->setObjectName(QStringLiteral("lineDate"));
    row->addWidget(day);
    return strip;
}

void InvoiceLinkPickerDialog::redrawFilter()
{
    // The party is an id: a payee's for an expense line, otherwise a supplier's. Without one there
    // is nothing to filter by, so the text and the button are both hidden.
    const std::optional<QString> party = suggestedPartyOf(line_);
    filterText_->setVisible(party.has_value());
    filterButton_->setVisible(party.has_value());
    if (!party)
        return;
    const bool expense = isExpenseLine(line_);
    const QString kinds = expense ? QStringLiteral("receipts") : QStringLiteral("invoices");
    if (showAll_) {
        filterText_->setText(QStringLiteral("Showing all outstanding ") + kinds);
        filterButton_->setText(QStringLiteral("Filter by supplier"));
        return;
    }
    // This wording stays when no entry has the id, for instance while the list is still empty; a
    // later change to the list redraws the text with the real name.
    QString name = expense ? QStringLiteral("suggested payee") : QStringLiteral("suggested supplier");
    if (expense) {
        for (const ExpensePayee& payee : container_.read(expensePayeesProvider)) {
            if (payee.id == *party)
                name = payee.name;
        }
    } else {
        for (const Supplier& supplier : container_.read(suppliersProvider)) {
            if (supplier.id == *party)
                name = supplier.name;
        }
    }
    filterText_->setText(QStringLiteral("Showing ") + kinds + QStringLiteral(" for ") + name);
    filterButton_->setText(QStringLiteral("Show all"));
}

void InvoiceLinkPickerDialog::redraw()
{
    redrawFilter();
    candidates_ = invoiceLinkCandidates(line_, container_.read(invoicesProvider), showAll_);
    // Deletes at once, so redraw() must not run inside an event of one of these rows. A deleted
    // widget also leaves the layout, which frees the indexes from 0 up for the new rows, ahead of
    // the stretch.
    qDeleteAll(rowWidgets_);
    rowWidgets_.clear();
    for (qsizetype i = 0; i < candidates_.size(); ++i) {
        // Compared by id, since the candidates are built anew each time. With one invoice chosen,
        // pressing "Show all" and then going back marks it again as long as it is listed.
        const bool chosen = selected_ && selected_->id == candidates_[i].invoice.id;
        auto* row = new CandidateRow(candidates_[i], chosen, [this, i] { select(int(i)); }, rowsHolder_);
        rows_->insertWidget(int(i), row);
        rowWidgets_.append(row);
    }
    empty_->setVisible(candidates_.isEmpty());
    link_->setEnabled(selected_.has_value());
}

QLabel* InvoiceLinkPickerDialog::subtitleAt(int row) const
{
    if (row < 0 || row >= rowWidgets_.size())
        return nullptr;
    // The cast holds because redraw() fills rowWidgets_ with CandidateRow objects and nothing
    // else.
    return static_cast<CandidateRow*>(rowWidgets_[row])->subtitle();
}

void InvoiceLinkPickerDialog::select(int row)
{
    if (row < 0 || row >= candidates_.size())
        return;
    // Kept as a copy, so it stays valid when the redraw replaces candidates_.
    selected_ = candidates_[row].invoice;
    // Redrawn after the tap that chose it has been handled, as the tap's row goes.
    QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
    link_->setEnabled(true);
}

// The result is empty when the dialog is cancelled or closed without "Link".
QCoro::Task<std::optional<Invoice>> InvoiceLinkPickerDialog::pick(
    state::ProviderContainer& container, BankLedgerEntry line, QWidget* parent)
{
    auto* dialog = new InvoiceLinkPickerDialog(container, std::move(line), parent);
    std::optional<Invoice> chosen;
    // Connected before the dialog is awaited, and the choice is read while finished is being
    // emitted, so the dialog need not exist after the await. chosen lives in the coroutine's
    // frame, which stays in place while it is suspended, so the captured reference holds.
    connect(dialog, &QDialog::finished, dialog, [dialog, &chosen](int result) {
        if (result == QDialog::Accepted)
            chosen = dialog->selected();
    });
    co_await ui::awaitDialog(dialog);
    co_return chosen;
}

} // namespace ravelin::payables
