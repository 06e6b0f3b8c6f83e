/*
 * Shows the last step of an invoice import in two halves, one before the commit and one after it,
 * both driven by the session's state. Each change the session signals runs a refresh, which picks
 * the half to show and fills its labels; once a commit record exists, the report rows are built
 * from it a single time. The buttons start detached coroutines that commit, give up or print, or
 * hand over to the invoice view. These can outlive the widget while they wait, so they hold
 * guarded pointers and look at them again after waiting.
 */
#include "screens/purchasing/invoice_import/confirm_commit_section.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/purchasing/invoice_import_session.h"
#include "screens/purchasing/invoice_import/invoice_view_sheet.h"
#include "screens/purchasing/invoice_import/record_invoice_offer.h"
#include "screens/purchasing/invoice_import/rollback_area.h"
#include "utils/money_text.h"
#include "utils/purchasing/import_report_rows.h"
#include "utils/purchasing/invoice_new_products.h"
#include "widgets/await_dialog.h"
#include "widgets/pdf_printing.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/transient_message.h"

#include <QDateTime>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

QFrame* commitDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The parent is a guarded pointer because the notice can be asked for late in a commit, when the
// section may already be gone; it is then skipped without an error.
QCoro::Task<> showCommitNotice(QPointer<QWidget> parent, QString title, QString text)
{
    if (!parent)
        co_return;
    auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("commitNotice"));
    box->setTextFormat(Qt::PlainText);
    co_await ui::awaitDialog(box);
}

// Answers no when the parent is gone, when No is the default taken with Enter, and when the box is
// closed without a click on Yes.
QCoro::Task<bool> askCommitAgain(QPointer<QWidget> parent, QString text)
{
    if (!parent)
        co_return false;
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Already recorded"), text,
        QMessageBox::Yes | QMessageBox::No, parent);
    box->setObjectName(QStringLiteral("commitAgainQuestion"));
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::No);
    bool again = false;
    // The answer is read while the box is finishing, so nothing has to touch the box after the
    // wait. The captured reference stays valid because the local lives in the suspended
    // coroutine's frame.
    QObject::connect(box, &QMessageBox::finished, box,
        [box, &again] { again = box->clickedButton() == box->button(QMessageBox::Yes); });
    co_await ui::awaitDialog(box);
    co_return again;
}

} // namespace

// Gives true for the grouped layout, false for the table and no value when the sheet is closed
// without a choice, so a caller must tell "no value" from false.
QCoro::Task<std::optional<bool>> askReportLayout(QWidget* parent)
{
    auto* sheet = new QDialog(parent);
    sheet->setObjectName(QStringLiteral("reportLayoutSheet"));
    sheet->setWindowTitle(QStringLiteral("Print layout for Stock Received"));
    auto* column = new QVBoxLayout(sheet);
    column->addWidget(ui::plainLabel(QStringLiteral("Print layout for Stock Received"), sheet));
    std::optional<bool> grouped;
    const auto option = [&](const QString& title, const QString& detail, bool value, const QString& name) {
        auto* button = new QPushButton(title + u'\n' + detail, sheet);
        button->setObjectName(name);
        // The choice is stored before accept, because accept ends the dialog and lets the waiting
        // coroutine go on to return it.
        QObject::connect(button, &QPushButton::clicked, sheet, [sheet, &grouped, value] {
            grouped = value;
            sheet->accept();
        });
        column->addWidget(button);
    };
    option(QStringLiteral("Grouped by location"), QStringLiteral("A section per location with products + subtotal"), true,
        QStringLiteral("groupedLayout"));
    option(QStringLiteral("Product \u00d7 location table"), QStringLiteral("One row per product, a column per location"), false,
        QStringLiteral("tableLayout"));
    co_await ui::awaitDialog(sheet);
    co_return grouped;
}

// Both halves are built here once and kept; refresh shows one and hides the other. The session is
// held by reference and must outlive the section.
ConfirmCommitSection::ConfirmCommitSection(InvoiceImportSession& session, QWidget* parent)
    : QWidget(parent), session_(session), layoutChoice_(askReportLayout)
{
    setObjectName(QStringLiteral("confirmCommitSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    before_ = new QWidget(this);
    auto* before = new QVBoxLayout(before_);
    before->setContentsMargins(0, 0, 0, 0);
    plan_ = ui::plainLabel(QString(), before_);
    before->addWidget(plan_);
    total_ = ui::plainLabel(QString(), before_);
    before->addWidget(total_);
    finance_ = new QWidget(before_);
    auto* finance = new QVBoxLayout(finance_);
    finance->setContentsMargins(0, 0, 0, 0);
    finance->addWidget(commitDivider(finance_));
    finance->addWidget(ui::plainLabel(QStringLiteral("Finance Invoice to create"), finance_));
    financeRow_ = ui::plainLabel(QString(), finance_);
    finance->addWidget(financeRow_);
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(ui::plainLabel(QStringLiteral("Amount payable (\u00a3)"), finance_));
    payables_ = new QLineEdit(finance_);
    payables_->setObjectName(QStringLiteral("payablesAmount"));
    payables_->setMaximumWidth(120);
    // Runs on Enter or when the field loses focus, not on each key. Text the session turns down
    // brings a message for four seconds.
    connect(payables_, &QLineEdit::editingFinished, this, [this] {
        if (!session_.setPayablesAmount(payables_->text()))
            ui::showTransientMessage(this, QStringLiteral("Not an amount \u2014 type pounds and pence, such as 165.60."),
                ui::MessageTone::Error, 4000);
    });
    amountRow->addWidget(payables_);
    amountRow->addStretch();
    finance->addLayout(amountRow);
    payablesWarning_ = ui::plainLabel(QString(), finance_);
    payablesWarning_->setObjectName(QStringLiteral("payablesWarning"));
    payablesWarning_->setWordWrap(true);
    payablesWarning_->setStyleSheet(QStringLiteral("color: #E65100;"));
    finance->addWidget(payablesWarning_);
    before->addWidget(finance_);
    recordBefore_ = new RecordInvoiceOffer(session_, false, before_);
    before->addWidget(recordBefore_);
    error_ = ui::plainLabel(QString(), before_);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #C62828;"));
    before->addWidget(error_);
    progress_ = new QWidget(before_);
    auto* progress = new QHBoxLayout(progress_);
    progress->setContentsMargins(0, 0, 0, 0);
    spinner_ = new ui::ProgressRing(16, palette().color(QPalette::Highlight), progress_);
    progress->addWidget(spinner_);
    status_ = ui::plainLabel(QString(), progress_);
    status_->setWordWrap(true);
    progress->addWidget(status_, 1);
    before->addWidget(progress_);
    auto* buttons = new QHBoxLayout;
    commit_ = new QPushButton(ui::materialIcon(QStringLiteral("check"), palette().color(QPalette::ButtonText), 18),
        QStringLiteral("Commit"), before_);
    commit_->setObjectName(QStringLiteral("commitButton"));
    // A click handler cannot wait for a coroutine, so the task is started detached, here and for
    // the other buttons that run one.
    connect(commit_, &QPushButton::clicked, this, [this] { platform::startDetached(commit(), QStringLiteral("invoice-commit")); });
    buttons->addWidget(commit_);
    giveUp_ = new QPushButton(QStringLiteral("Give Up"), before_);
    connect(giveUp_, &QPushButton::clicked, this, [this] { platform::startDetached(giveUp(), QStringLiteral("invoice-commit-give-up")); });
    buttons->addWidget(giveUp_);
    buttons->addStretch();
    before->addLayout(buttons);
    column->addWidget(before_);

    done_ = new QWidget(this);
    auto* done = new QVBoxLayout(done_);
    done->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    auto* tick = new QLabel(done_);
    tick->setPixmap(ui::materialIcon(QStringLiteral("check_circle"), palette().color(QPalette::Highlight), 48).pixmap(48, 48));
    head->addWidget(tick);
    summary_ = ui::plainLabel(QString(), done_);
    summary_->setWordWrap(true);
    head->addWidget(summary_, 1);
    done->addLayout(head);
    newProducts_ = ui::plainLabel(QString(), done_);
    newProducts_->setWordWrap(true);
    done->addWidget(newProducts_);
    done->addWidget(commitDivider(done_));
    auto* reportHead = new QHBoxLayout;
    reportHead->addWidget(ui::plainLabel(QStringLiteral("Import Report"), done_));
    reportHead->addStretch();
    printing_ = new ui::ProgressRing(16, palette().color(QPalette::Highlight), done_);
    printing_->hide();
    reportHead->addWidget(printing_);
    print_ = new QPushButton(ui::materialIcon(QStringLiteral("print"), palette().color(QPalette::ButtonText), 18),
        QStringLiteral("Print"), done_);
    print_->setObjectName(QStringLiteral("printReport"));
    connect(print_, &QPushButton::clicked, this, [this] { platform::startDetached(printReport(), QStringLiteral("invoice-report-print")); });
    reportHead->addWidget(print_);
    done->addLayout(reportHead);
    report_ = new QVBoxLayout;
    done->addLayout(report_);
    rollback_ = new RollbackArea(session_, done_);
    done->addWidget(rollback_);
    recordAfter_ = new RecordInvoiceOffer(session_, true, done_);
    done->addWidget(recordAfter_);
    auto* close = new QPushButton(QStringLiteral("Close"), done_);
    connect(close, &QPushButton::clicked, this, &ConfirmCommitSection::closeRequested);
    auto* closeRow = new QHBoxLayout;
    closeRow->addWidget(close);
    viewInvoice_ = new QPushButton(ui::materialIcon(QStringLiteral("receipt"), palette().color(QPalette::ButtonText), 18),
        QStringLiteral("View Invoice"), done_);
    viewInvoice_->setObjectName(QStringLiteral("viewInvoice"));
    connect(viewInvoice_, &QPushButton::clicked, this, &ConfirmCommitSection::viewInvoice);
    closeRow->addWidget(viewInvoice_);
    closeRow->addStretch();
    done->addLayout(closeRow);
    column->addWidget(done_);
    // Refresh touches widgets of both halves, so it is connected and first called after the last
    // of them exists. The direct call fills the section without waiting for a change signal.
    connect(&session_, &InvoiceImportSession::changed, this, &ConfirmCommitSection::refresh);
    refresh();
}

// The texts of the report rows in display order, indentation included; empty until the report has
// been built.
QStringList ConfirmCommitSection::reportRows() const
{
    QStringList rows;
    for (const QLabel* row : reportRows_)
        rows.append(row->text());
    return rows;
}

// Safe to call repeatedly: it sets labels and visibility from the state and adds widgets in one
// place alone, the report, which a flag limits to one build.
void ConfirmCommitSection::refresh()
{
    const InvoiceImportState& s = session_.state();
    before_->setVisible(!s.committed);
    done_->setVisible(s.committed);
    recordBefore_->refresh();
    recordAfter_->refresh();
    if (s.committed) {
        summary_->setText(s.commitStatus.value_or(QStringLiteral("Done.")));
        // Stands in while there is no commit record, so that the reference below can bind to
        // either object without a copy and must not outlive this scope.
        const NewProductsDone none;
        const NewProductsDone& late = s.commitRecord ? s.commitRecord->done : none;
        QString products;
        // Drafts take precedence over catalogue additions: with 1 draft and 2 additions the text
        // is "1 new product created as Shopify drafts" and the additions go unmentioned. The
        // second argument adds the plural "s" for counts other than one.
        if (late.draftsCreated >= 1) {
            products = QStringLiteral("%1 new product%2 created as Shopify drafts \u2014 check Price Labels to print labels "
                                      "and activate them.")
                           .arg(late.draftsCreated)
                           .arg(late.draftsCreated == 1 ? "" : "s");
            newProducts_->setStyleSheet(QStringLiteral("color: palette(link);"));
        } else if (late.catalogueAdded > 0) {
            products = QStringLiteral("%1 product%2 added to catalogue \u2014 link them to Shopify products in the catalogue "
                                      "screen.")
                           .arg(late.catalogueAdded)
                           .arg(late.catalogueAdded == 1 ? "" : "s");
            newProducts_->setStyleSheet(QStringLiteral("color: palette(mid);"));
        }
        newProducts_->setVisible(!products.isEmpty());
        newProducts_->setText(products);
        viewInvoice_->setVisible(late.financeInvoiceId.has_value());
        // Building appends rows, so a second run would double the report. If the commit is flagged
        // done before its record is there, the build waits for a later refresh.
        if (s.commitRecord && !reportBuilt_)
            buildReport(*s.commitRecord);
        // The widgets of the first half are hidden by now and are left as they were.
        return;
    }
    plan_->setText(commitPlanLine(s.lines, s.addToCatalogue));
    total_->setVisible(s.invoiceTotal.has_value());
    if (s.invoiceTotal)
        total_->setText(QStringLiteral("Invoice total (from file): \u00a3") + money::fixed(*s.invoiceTotal, 2));
    finance_->setVisible(s.isPdf);
    // Declared outside the PDF branch because the Commit button's state further down reads it;
    // without a PDF it keeps its default values.
    PayablesAmountCheck payablesCheck;
    if (s.isPdf) {
        QString row;
        const std::optional<InvoiceExtractResult>& reading = s.extraction;
        if (reading && reading->invoiceNumber)
            row += QStringLiteral("#") + *reading->invoiceNumber + QStringLiteral("  ");
        // The gross total read from the invoice comes first, then the total from the file, then
        // zero. With no gross total and a file total of 165.6 the row shows £165.60. An amount
        // typed below does not alter this row.
        const double amount = reading && reading->totalGross ? *reading->totalGross : s.invoiceTotal.value_or(0);
        row += QStringLiteral("\u00a3") + money::fixed(amount, 2);
        if (reading && reading->totalVat)
            row += QStringLiteral("  (VAT: \u00a3") + money::fixed(*reading->totalVat, 2) + QLatin1Char(')');
        financeRow_->setText(row);
        const PayablesAmount payable = payablesAmountOf(reading, s.invoiceTotal, s.lines, s.payablesAmount);
        // While the user is typing, a refresh must not replace the text under the cursor; the
        // field takes the session's amount at a refresh after it has lost focus.
        if (!payables_->hasFocus())
            payables_->setText(money::fixed(payable.amount, 2));
        // The check uses the session's amount, not the text in the field, so a half-typed figure
        // affects neither the warning nor the button.
        payablesCheck = checkPayablesAmount(payable.amount, s.lines);
        payablesWarning_->setText(payablesCheck.warning);
        payablesWarning_->setVisible(!payablesCheck.warning.isEmpty());
    }
    error_->setVisible(s.commitError.has_value());
    error_->setText(s.commitError.value_or(QString()));
    // The status line follows the status text, the ring follows the running commit. When a commit
    // stops and leaves a status behind, the text stays readable with no ring beside it.
    progress_->setVisible(s.commitStatus.has_value());
    spinner_->setVisible(s.committing);
    status_->setText(s.commitStatus.value_or(QString()));
    commit_->setEnabled(!s.committing && !payablesCheck.refused);
    // Offered for a commit that was left unfinished, and not while one is running.
    giveUp_->setVisible(s.unfinishedCommitId.has_value() && !s.committing);
}

// Adds the report's sections in a fixed order: prices, stock, new products, finance invoice. A
// section with nothing in it gets no title either. It clears nothing first, so it must run once
// per section widget.
void ConfirmCommitSection::buildReport(const InvoiceCommitPlan& record)
{
    reportBuilt_ = true;
    // A local copy that the name lookup below refers to; the lookup must not be kept beyond this
    // function.
    const QList<ShopifyLocation> locations = session_.locations();
    const auto nameOf = [&locations](const QString& id) { return allocationLocationLabel(id, locations); };
    // Each row goes to the layout for display and to the list that reportRows reads, so a row
    // added any other way would be missing from the latter.
    const auto add = [this](const QString& text, bool bold = false) {
        QLabel* row = ui::plainLabel(text, done_);
        if (bold) {
            QFont font = row->font();
            font.setBold(true);
            row->setFont(font);
        }
        report_->addWidget(row);
        reportRows_.append(row);
    };
    if (!record.priceChanges.isEmpty()) {
        add(pricesSectionTitle(record.priceChanges), true);
        for (const CommittedPriceChange& change : record.priceChanges)
            add(QStringLiteral("    ") + priceChangeRow(change));
    }
    const QList<ReceivedProduct> receipts = record.allReceipts();
    if (!receipts.isEmpty()) {
        add(stockSectionTitle(receipts), true);
        add(QStringLiteral("    ") + receiptTotalRow(summariseReceipt(receipts, nameOf)), true);
        for (const ReceivedProduct& receipt : receipts)
            add(QStringLiteral("    ") + receiptEntryRow(receipt, nameOf));
    }
    const NewProductsDone& late = record.done;
    if (!late.createdProducts.isEmpty() || !late.failedDrafts.isEmpty()) {
        add(newProductsSectionTitle(late), true);
        for (const CreatedDraft& draft : late.createdProducts) {
            // A product can be in both lists, and then counts as failed. With A and B created and
            // B also failed, the rows are a tick for A and a cross for B.
            if (!late.failedDrafts.contains(draft.productName))
                add(QStringLiteral("    \u2713 ") + draft.productName);
        }
        for (const QString& failed : late.failedDrafts) {
            add(QStringLiteral("    \u2716 ") + failed);
            // The last row is the one just added, so the colour has to be set before another row
            // follows.
            reportRows_.last()->setStyleSheet(QStringLiteral("color: #C62828;"));
        }
    }
    if (late.financeInvoiceId) {
        add(QStringLiteral("Finance invoice created"), true);
        add(QStringLiteral("    Invoice ID: ") + *late.financeInvoiceId);
    }
    report_->addWidget(commitDivider(done_));
}

// Does nothing unless the commit made a finance invoice.
void ConfirmCommitSection::viewInvoice()
{
    const InvoiceImportState& s = session_.state();
    if (!s.commitRecord || !s.commitRecord->done.financeInvoiceId)
        return;
    // The id, the container and the window are fetched before the close signal, because whoever
    // handles it may destroy this section. After the signal the code uses these locals and no
    // member.
    const QString id = *s.commitRecord->done.financeInvoiceId;
    state::ProviderContainer& container = session_.container();
    QWidget* window = this->window();
    emit closeRequested();
    openInvoiceView(container, id, window);
}

// Hands the session two callbacks, one to tell the user something and one to ask whether to commit
// again. Both capture a guarded pointer instead of this, since the commit may still be running
// after the section has been closed.
QCoro::Task<> ConfirmCommitSection::commit()
{
    const QPointer<QWidget> self(this);
    InvoiceImportSession::Notice notice = [self](QString title, QString text) -> QCoro::Task<> {
        // The call copies the guarded pointer into the notice's own parameters, so the wait that
        // follows does not depend on the lambda's capture. The question below works the same way.
        QCoro::Task<> showing = showCommitNotice(self, std::move(title), std::move(text));
        co_await std::move(showing);
    };
    InvoiceImportSession::Confirm confirm = [self](QString text) -> QCoro::Task<bool> {
        QCoro::Task<bool> asking = askCommitAgain(self, std::move(text));
        co_return co_await std::move(asking);
    };
    co_await session_.commitChanges(std::move(notice), std::move(confirm));
}

// Asks first, with No as the default, then tells the session to drop the unfinished commit along
// with a reason.
QCoro::Task<> ConfirmCommitSection::giveUp()
{
    const QPointer self(this);
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Give up this commit?"),
        QStringLiteral("What was already written stays written; the rest of this commit is not done."),
        QMessageBox::Yes | QMessageBox::No, this);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::No);
    bool yes = false;
    connect(box, &QMessageBox::finished, box, [box, &yes] { yes = box->clickedButton() == box->button(QMessageBox::Yes); });
    co_await ui::awaitDialog(box);
    // The box is a child of the section, so both may be gone after the wait; the pointer is tested
    // before any member is used.
    if (!self || !yes)
        co_return;
    const QString why = QStringLiteral("Given up from the invoice import");
    co_await session_.giveUpCommit(why);
}

// Asks for a layout, builds the PDF and prints it, with a wait at each of the three steps.
// Whatever is needed from the state is copied before the first wait, as the session may change
// meanwhile.
QCoro::Task<> ConfirmCommitSection::printReport()
{
    const QPointer self(this);
    const InvoiceImportState& s = session_.state();
    if (!s.commitRecord || !layoutChoice_)
        co_return;
    const InvoiceCommitPlan record = *s.commitRecord;
    // Here the total from the file comes first and the gross total read from the invoice fills in
    // when it is missing, the reverse of the finance row's order. With neither, the report gets no
    // total.
    const std::optional<double> total =
        s.invoiceTotal ? s.invoiceTotal : (s.extraction ? s.extraction->totalGross : std::nullopt);
    const std::optional<QString> number = s.extraction ? s.extraction->invoiceNumber : std::nullopt;
    const std::optional<bool> grouped = co_await layoutChoice_(this);
    // No value means the layout sheet was closed without a choice, which cancels the print before
    // any button has changed.
    if (!self || !grouped)
        co_return;
    // Hiding the button prevents a second print from being started while this one runs; the ring
    // takes its place until the end of the method.
    print_->hide();
    printing_->show();
    try {
        const QList<ShopifyLocation> locations = session_.locations();
        const ReceiptSummary summary = summariseReceipt(
            record.allReceipts(), [&locations](const QString& id) { return allocationLocationLabel(id, locations); });
        const std::optional<Supplier> supplier = session_.supplier();
        const std::optional<QString> supplierName = supplier ? std::optional(supplier->name) : std::nullopt;
        // The report is put together in full before the next wait, so building the PDF needs
        // neither the session nor this widget.
        InvoiceImportReport report =
            importReportOf(record, summary, supplierName, number, total, *grouped, QDateTime::currentDateTime());
        const QByteArray bytes = co_await buildInvoiceImportReportPdf(std::move(report));
        // If the section went away while the PDF was being built, the bytes are dropped and no
        // print dialog opens.
        if (self) {
            const QString fileName = QStringLiteral("invoice-import-report.pdf");
            co_await ui::printPdf(bytes, this, fileName);
        }
    } catch (...) {
        // A failure in building or in printing ends up here and becomes a message, so the code
        // below still runs and brings the button back.
        if (self)
            ui::showTransientMessage(this, QStringLiteral("Could not print report: ") + errorMessage(std::current_exception()),
                ui::MessageTone::Error);
    }
    // Tested again because printing waits too. This runs after success and failure alike.
    if (self) {
        printing_->hide();
        print_->show();
    }
}

} // namespace ravelin::purchasing
