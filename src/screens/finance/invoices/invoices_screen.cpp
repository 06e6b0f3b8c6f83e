/*
 * Runs the invoices page: three tabs of cards for supplier invoices or expenses, with search,
 * letter, date and missing-PDF filters, bulk payment and deletion, and pages pushed on top for the
 * aging report and the import. State flows one way: rederive() reads the providers into derived_,
 * rebuild() filters that into tabs_ and fills the lists, and redrawBars() sets the buttons from
 * the result. Handlers change a field and then call the earliest of these steps that the change
 * affects. Payments, deletions and uploads run as detached coroutines that check the screen still
 * exists before touching it.
 */
#include "screens/finance/invoices/invoices_screen.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/invoices_provider.h"
#include "repositories/payables/invoice_storage_service.h"
#include "screens/finance/invoices/ap_aging_screen.h"
#include "screens/finance/invoices/bulk_payment_dialog.h"
#include "screens/finance/invoices/help/invoices_help.h"
#include "screens/finance/invoices/invoice_detail_screen.h"
#include "screens/finance/invoices/invoice_form_widgets.h"
#include "screens/finance/invoices/invoice_import_screen.h"
#include "screens/finance/invoices/invoice_list_view.h"
#include "screens/finance/invoices/invoice_pdf_button.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_action.h"
#include "widgets/confirm_delete.h"
#include "widgets/icon_beside.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QButtonGroup>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::payables {

namespace {

const QString kChipDayFormat = QStringLiteral("dd/MM/yy");

QString invoicesCounted(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" invoice") : QStringLiteral(" invoices"));
}

// Keeps positions in the source list, not in the given selection, because the result is built on
// that same source. If the selection holds positions 2, 5 and 9 and only its second record is
// overdue, the result holds 5.
InvoiceSelection overdueOf(const InvoiceSelection& records, const QDateTime& now)
{
    std::vector<qsizetype> kept;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records[i].isOverdue(now))
            kept.push_back(records.positionAt(i));
    }
    return InvoiceSelection(records.source(), std::move(kept));
}

QToolButton* invoicesToolButton(const QString& text, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    if (!tip.isEmpty())
        button->setToolTip(tip);
    return button;
}

} // namespace

FinanceInvoicesScreen::FinanceInvoicesScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    listPage_ = buildListPage();
    pages_->addWidget(listPage_);
    column->addWidget(pages_);
    // Provider changes need both steps: rebuild() alone would filter the old derived_ lists again.
    const auto listChanged = [this](const auto&) {
        rederive();
        rebuild();
    };
    ui::follow(this, container_, invoicesProvider, listChanged, ui::Now::No);
    ui::follow(this, container_, bankAccountConfigProvider, listChanged, ui::Now::No);
    ui::follow(this, container_, openBalancesProvider, listChanged, ui::Now::No);
    // The first fill is done by hand once the follows are set up, since they are told not to call
    // back now. It also has to come after buildListPage(), as rebuild() writes to widgets made
    // there.
    rederive();
    rebuild();
}

QWidget* FinanceInvoicesScreen::buildListPage()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    auto* header = new ui::PageHeader(QStringLiteral("Invoices"), ui::PageHeader::Back::None, page);
    aging_ = invoicesToolButton(QString(), QStringLiteral("AP aging report"), header);
    aging_->setIcon(ui::materialIcon(QStringLiteral("hourglass_empty"), palette().color(QPalette::ButtonText)));
    aging_->setAccessibleName(QStringLiteral("AP aging report"));
    connect(aging_, &QToolButton::clicked, this, [this] { openAgingReport(); });
    header->addBarWidget(aging_);
    import_ = invoicesToolButton(QStringLiteral("⇪"), QStringLiteral("Import invoices from CSV"), header);
    connect(import_, &QToolButton::clicked, this, [this] { openImport(); });
    header->addBarWidget(import_);
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showFinanceInvoicesHelp(this); });
    column->addWidget(header);

    tabBar_ = new QTabBar(page);
    // The tabs start without text because rebuild() writes their names together with the counts.
    // They must exist before that, and in the same order as the pages added to tabPages_ below,
    // since the tab index picks the page.
    for (int i = 0; i < 3; ++i)
        tabBar_->addTab(QString());
    column->addWidget(tabBar_);

    auto* modes = new QHBoxLayout;
    modeGroup_ = new QButtonGroup(page);
    modeGroup_->setExclusive(true);
    for (const InvoiceType type : {InvoiceType::supplierInvoice, InvoiceType::expenseReceipt}) {
        auto* button = new QPushButton(type == InvoiceType::supplierInvoice ? QStringLiteral("Invoices") : QStringLiteral("Expenses"), page);
        button->setCheckable(true);
        button->setAutoDefault(false);
        modeGroup_->addButton(button, int(type));
        // The enum's value serves as both the group id and the array index, so a new InvoiceType
        // needs room in modeButtons_ as well as a place in this loop.
        modeButtons_[int(type)] = button;
        connect(button, &QPushButton::clicked, this, [this, type] { setMode(type); });
        modes->addWidget(button);
    }
    modeButtons_[0]->setChecked(true);
    modes->addStretch(1);
    column->addLayout(modes);

    summary_ = ui::boldPlainLabel(QString(), page);
    summary_->setObjectName(QStringLiteral("invoicesSummaryBanner"));
    summaryRow_ = ui::iconBeside(QStringLiteral("receipt_long"), summary_, page);
    column->addWidget(summaryRow_);

    filters_ = new QWidget(page);
    auto* filterColumn = new QVBoxLayout(filters_);
    filterColumn->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(filters_);
    search_->setPlaceholderText(QStringLiteral("Search by supplier or invoice number…"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { setSearch(text); });
    filterColumn->addWidget(search_);
    auto* alphabet = new QHBoxLayout;
    alphabet->setSpacing(0);
    for (int i = 0; i < 27; ++i) {
        // Button 0 is "All" and carries an empty letter, which means no letter filter; buttons 1
        // to 26 carry A to Z, so i = 3 gives 'A' + 2, or C. redrawBars() and rebuild() count on
        // the same layout.
        const QString letter = i == 0 ? QString() : QString(QChar(u'A' + (i - 1)));
        auto* button = invoicesToolButton(i == 0 ? QStringLiteral("All") : letter, QString(), filters_);
        button->setCheckable(true);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, letter] { chooseLetter(letter); });
        letters_[size_t(i)] = button;
        alphabet->addWidget(button);
    }
    alphabet->addStretch(1);
    filterColumn->addLayout(alphabet);
    filterColumn->addWidget(buildManagementBar(filters_));
    column->addWidget(filters_);

    tabPages_ = new QStackedWidget(page);
    const std::array<QString, 3> empties = {QStringLiteral("No outstanding invoices"), QStringLiteral("No overdue invoices"),
        QStringLiteral("No paid invoices")};
    for (int tab = 0; tab < 3; ++tab) {
        auto* holder = new QWidget(tabPages_);
        auto* holderColumn = new QVBoxLayout(holder);
        holderColumn->setContentsMargins(0, 0, 0, 0);
        // The banner about missing bank links belongs to the paid page only, so missingBank_ is
        // set in just one turn of the loop.
        if (tab == paidTab) {
            missingBank_ = ui::plainLabel(QString(), holder);
            missingBank_->setObjectName(QStringLiteral("missingBankLinkBanner"));
            missingBank_->setStyleSheet(QStringLiteral("background: #fff3e0; color: #e65100; padding: 6px;"));
            holderColumn->addWidget(missingBank_);
        }
        // Created without a parent, because the list view built from it just below takes
        // ownership.
        auto* model = new InvoiceListModel;
        model->onSelection([this](QString id, bool selected) { setSelected(id, selected); });
        auto* list = new InvoiceListView(model, empties[size_t(tab)], holder);
        connect(list, &QListView::clicked, this, [this, list](const QModelIndex& index) {
            const QString id = index.data(InvoiceListModel::kInvoiceIdRole).toString();
            // In select mode a click anywhere on the card flips its selection; otherwise the same
            // click opens the invoice.
            if (selectMode_)
                setSelected(id, !selected_.contains(id));
            else
                openInvoice(id);
        });
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
            const QModelIndex index = list->indexAt(at);
            if (!index.isValid())
                return;
            // The id is taken now and not the index: the menu stays open without blocking, and a
            // rebuild in the meantime resets the model and makes the index useless.
            const QString id = index.data(InvoiceListModel::kInvoiceIdRole).toString();
            auto* menu = new QMenu(list);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->addAction(QStringLiteral("Delete"), this, [this, id] { askToDeleteOne(id); });
            menu->popup(list->viewport()->mapToGlobal(at));
        });
        connect(list, &InvoiceListView::pdfDropped, this, &FinanceInvoicesScreen::attachDroppedPdf);
        lists_[size_t(tab)] = list;
        holderColumn->addWidget(list, 1);
        tabPages_->addWidget(holder);
    }
    connect(tabBar_, &QTabBar::currentChanged, tabPages_, &QStackedWidget::setCurrentIndex);
    column->addWidget(tabPages_, 1);

    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    new_ = new QPushButton(page);
    new_->setObjectName(QStringLiteral("newInvoice"));
    new_->setAutoDefault(false);
    // mode_ is read at the click, not when the button is made, so the new record's type follows
    // the mode then in force.
    connect(new_, &QPushButton::clicked, this,
        [this] { FinanceInvoiceDetailScreen::openSheet(container_, std::nullopt, mode_, this); });
    foot->addWidget(new_);
    column->addLayout(foot);
    return page;
}

QWidget* FinanceInvoicesScreen::buildManagementBar(QWidget* parent)
{
    management_ = new QWidget(parent);
    management_->setObjectName(QStringLiteral("invoicesManagementBar"));
    auto* column = new QVBoxLayout(management_);
    column->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout;
    from_ = invoicesToolButton(QStringLiteral("From"), QString(), management_);
    // The picker starts on the day already chosen, or else on today by the clock provider, and
    // offers 1 January 2000 to 1 January 2100. The "To" button works the same way.
    connect(from_, &QToolButton::clicked, this, [this] {
        pickDay(this, fromDate_.value_or(container_.read(clockProvider)().date()),
            [this](QDate day) { setFromDate(day); }, QDate(2000, 1, 1), QDate(2100, 1, 1));
    });
    clearFrom_ = invoicesToolButton(QStringLiteral("✕"), QString(), management_);
    connect(clearFrom_, &QToolButton::clicked, this, [this] { setFromDate(std::nullopt); });
    to_ = invoicesToolButton(QStringLiteral("To"), QString(), management_);
    connect(to_, &QToolButton::clicked, this, [this] {
        pickDay(this, toDate_.value_or(container_.read(clockProvider)().date()),
            [this](QDate day) { setToDate(day); }, QDate(2000, 1, 1), QDate(2100, 1, 1));
    });
    clearTo_ = invoicesToolButton(QStringLiteral("✕"), QString(), management_);
    connect(clearTo_, &QToolButton::clicked, this, [this] { setToDate(std::nullopt); });
    missingPdf_ = invoicesToolButton(QStringLiteral("Missing PDF"), QString(), management_);
    missingPdf_->setCheckable(true);
    // Being checkable, the button flips itself on a click; redrawBars() then sets it from
    // missingPdfOnly_, so the field has the last word, also when the toggle is called from code.
    connect(missingPdf_, &QToolButton::clicked, this, [this] { toggleMissingPdfOnly(); });
    selectModeButton_ = invoicesToolButton(QStringLiteral("☑"), QStringLiteral("Select invoices"), management_);
    connect(selectModeButton_, &QToolButton::clicked, this, [this] { toggleSelectMode(); });
    for (QWidget* widget : std::initializer_list<QWidget*>{from_, clearFrom_, to_, clearTo_, missingPdf_})
        first->addWidget(widget);
    first->addStretch(1);
    first->addWidget(selectModeButton_);
    column->addLayout(first);

    selectionRow_ = new QWidget(management_);
    auto* second = new QHBoxLayout(selectionRow_);
    second->setContentsMargins(0, 0, 0, 0);
    selectAll_ = new QPushButton(selectionRow_);
    selectAll_->setAutoDefault(false);
    // Uses the same test as the label in redrawBars(), so the button does what it says at that
    // moment.
    connect(selectAll_, &QPushButton::clicked, this, [this] {
        if (allVisibleSelected())
            deselectAll();
        else
            selectAll();
    });
    second->addWidget(selectAll_);
    selectedCount_ = ui::plainLabel(QString(), selectionRow_);
    second->addWidget(selectedCount_);
    second->addStretch(1);
    pay_ = new ui::BusyButton(QString(), selectionRow_);
    pay_->setObjectName(QStringLiteral("payInvoices"));
    connect(pay_, &QPushButton::clicked, this, &FinanceInvoicesScreen::paySelected);
    second->addWidget(pay_);
    delete_ = new ui::BusyButton(QString(), selectionRow_);
    delete_->setObjectName(QStringLiteral("deleteInvoices"));
    delete_->setStyleSheet(design::errorTextStyle(delete_->palette()));
    connect(delete_, &QPushButton::clicked, this, &FinanceInvoicesScreen::deleteSelected);
    second->addWidget(delete_);
    column->addWidget(selectionRow_);
    return management_;
}

InvoiceListFilter FinanceInvoicesScreen::filter() const
{
    return {letter_, searchText_, missingPdfOnly_, fromDate_, toDate_};
}

// Collects what depends on the mode or the providers but not on the filters. It fills derived_ and
// the counts in tabs_, and shows nothing itself: rebuild() has to follow.
void FinanceInvoicesScreen::rederive()
{
    const InvoicesNotifier& invoices = container_.notifier(invoicesProvider);
    const QList<Invoice> all = container_.read(invoicesProvider);
    // QList shares its buffer between copies, so the same address and size mean the same unchanged
    // list. Because textsOf_ holds a copy, the buffer stays alive and a writer elsewhere has to
    // detach to a new one; the address therefore cannot be reused for other contents. The search
    // texts are rebuilt only when this test fails.
    if (all.constData() != textsOf_.constData() || all.size() != textsOf_.size()) {
        textsOf_ = all;
        searchTexts_ = InvoiceSearchTexts(textsOf_);
    }
    ModeLists& lists = derived_;
    // One reading of the clock serves the overdue lists, the bank cut-off and later the cards, so
    // a record cannot be overdue in one place and not in another.
    lists.now = container_.read(clockProvider)();
    const bool suppliers = mode_ == InvoiceType::supplierInvoice;
    lists.outstanding = suppliers ? invoices.outstanding() : invoices.expenseOutstanding();
    // Expenses get their overdue list by sifting the outstanding one, so a late expense stands in
    // both tabs. Code that walks the tabs must expect the same id twice.
    lists.overdue = suppliers ? invoices.overdue(lists.now) : overdueOf(lists.outstanding, lists.now);
    // Read in both modes, as the bank link count further down is made from supplier invoices
    // whatever the mode.
    const InvoiceSelection supplierPaid = invoices.paid();
    lists.paid = suppliers ? supplierPaid : invoices.expensePaid();
    tabs_.modeRecords = 0;
    tabs_.missingPdf = 0;
    lists.initials.clear();
    // These counts cover the whole mode before any filter. With filtered numbers, a search that
    // finds nothing would bring modeRecords to 0 and hide the search box itself.
    for (const Invoice& invoice : textsOf_) {
        if (invoice.invoiceType != mode_)
            continue;
        ++tabs_.modeRecords;
        if (!invoice.pdfStoragePath)
            ++tabs_.missingPdf;
        // Upper case, to match the letter buttons: "acme" adds A. An empty name is skipped because
        // at(0) needs a character, and a name that starts with a digit adds an initial no button
        // has.
        if (!invoice.supplierName.isEmpty())
            lists.initials.insert(invoice.supplierName.at(0).toUpper());
    }
    const QDateTime accountFrom = container_.read(bankAccountConfigProvider).effectiveAccountFromDate(lists.now.date());
    tabs_.missingBankLink = 0;
    for (const Invoice& invoice : supplierPaid) {
        // The cut-off itself is included: with an accountFrom at the start of 1 April, an unlinked
        // invoice dated 31 March is left out and one dated 1 April counts.
        if (!invoice.bankLinked && !(invoice.invoiceDate < accountFrom))
            ++tabs_.missingBankLink;
    }
    lists.owed = container_.read(openBalancesProvider).owedPence;
    lists.totalOutstanding = invoices.totalOutstanding();
}

// Applies the filters to the lists kept in derived_ without going back to the providers, which is
// why typing in the search box can call it for each change. After a change of mode or of provider
// data, rederive() has to run first.
void FinanceInvoicesScreen::rebuild()
{
    const ModeLists& lists = derived_;
    const InvoiceListFilter narrowing = filter();
    tabs_.outstanding = searchTexts_.filtered(lists.outstanding, narrowing);
    tabs_.overdue = searchTexts_.filtered(lists.overdue, narrowing);
    tabs_.paid = searchTexts_.filtered(lists.paid, narrowing);
    tabBar_->setTabText(outstandingTab, QStringLiteral("Outstanding (%1)").arg(tabs_.outstanding.size()));
    tabBar_->setTabText(overdueTab, QStringLiteral("Overdue (%1)").arg(tabs_.overdue.size()));
    tabBar_->setTabText(paidTab, QStringLiteral("Paid (%1)").arg(tabs_.paid.size()));
    // Each list gets its own copy of the selection, so a change to selected_ becomes visible only
    // through another call of show(). That is why the selection methods end in rebuild().
    lists_[outstandingTab]->listModel()->show(tabs_.outstanding, lists.now, lists.owed, selectMode_, selected_);
    lists_[overdueTab]->listModel()->show(tabs_.overdue, lists.now, lists.owed, selectMode_, selected_);
    lists_[paidTab]->listModel()->show(tabs_.paid, lists.now, lists.owed, selectMode_, selected_);
    // Starts at 1 because "All" is handled in redrawBars(). The initials come from the whole mode,
    // so choosing C does not switch off the other letters that have suppliers.
    for (int i = 1; i < 27; ++i)
        letters_[size_t(i)]->setEnabled(lists.initials.contains(QChar(u'A' + (i - 1))));
    summaryRow_->setVisible(mode_ == InvoiceType::supplierInvoice);
    summary_->setText(QStringLiteral("Total outstanding: ") + money::total(lists.totalOutstanding));
    missingBank_->setVisible(tabs_.missingBankLink > 0);
    const int n = tabs_.missingBankLink;
    missingBank_->setText(QStringLiteral("⚠ ") + QString::number(n)
        + (n == 1 ? QStringLiteral(" paid invoice has") : QStringLiteral(" paid invoices have"))
        + QStringLiteral(" no confirmed bank transaction — open invoice to link"));
    // Has to come last: the bars count the selected records in the tabs_ lists filled above.
    redrawBars();
}

// "Visible" means passing the filters in one of the three tabs, not only in the tab on show. The
// set merges a record that stands in both Outstanding and Overdue.
QSet<QString> FinanceInvoicesScreen::visibleIds() const
{
    QSet<QString> ids;
    for (const InvoiceSelection* tab : {&tabs_.outstanding, &tabs_.overdue, &tabs_.paid}) {
        for (const Invoice& invoice : *tab)
            ids.insert(invoice.id);
    }
    return ids;
}

bool FinanceInvoicesScreen::allVisibleSelected() const
{
    const QSet<QString> visible = visibleIds();
    // all_of is true for an empty range, so without the first test an empty screen would offer
    // "Deselect all".
    return !visible.isEmpty()
        && std::all_of(visible.cbegin(), visible.cend(), [this](const QString& id) { return selected_.contains(id); });
}

// Gives the ids that payment and deletion act on: selected and let through by the filters, in tab
// order, each once. An id in both Outstanding and Overdue is taken from Outstanding and skipped
// the second time, so the count on the buttons matches the number of invoices.
QStringList FinanceInvoicesScreen::visibleSelectedIds() const
{
    if (selected_.isEmpty())
        return {};
    QStringList ids;
    QSet<QString> seen;
    for (const InvoiceSelection* tab : {&tabs_.outstanding, &tabs_.overdue, &tabs_.paid}) {
        for (const Invoice& invoice : *tab) {
            if (selected_.contains(invoice.id) && !seen.contains(invoice.id)) {
                seen.insert(invoice.id);
                ids.append(invoice.id);
            }
        }
    }
    return ids;
}

void FinanceInvoicesScreen::redrawBars()
{
    const bool suppliers = mode_ == InvoiceType::supplierInvoice;
    aging_->setVisible(suppliers);
    import_->setVisible(suppliers);
    filters_->setVisible(tabs_.modeRecords > 0);
    // Checkable buttons flip themselves when clicked, so all 27 are set again from letter_; this
    // also clears the letter chosen before.
    for (int i = 0; i < 27; ++i)
        letters_[size_t(i)]->setChecked(i == 0 ? letter_.isEmpty() : letter_ == QString(QChar(u'A' + (i - 1))));
    // With no letter chosen "All" is already in force, and disabling it keeps a click from
    // unchecking it.
    letters_[0]->setEnabled(!letter_.isEmpty());
    from_->setText(fromDate_ ? QStringLiteral("From ") + fromDate_->toString(kChipDayFormat) : QStringLiteral("From"));
    clearFrom_->setVisible(fromDate_.has_value());
    to_->setText(toDate_ ? QStringLiteral("To ") + toDate_->toString(kChipDayFormat) : QStringLiteral("To"));
    clearTo_->setVisible(toDate_.has_value());
    missingPdf_->setChecked(missingPdfOnly_);
    missingPdf_->setText(tabs_.missingPdf >= 1 ? QStringLiteral("Missing PDF (%1)").arg(tabs_.missingPdf) : QStringLiteral("Missing PDF"));
    selectModeButton_->setToolTip(selectMode_ ? QStringLiteral("Exit select mode") : QStringLiteral("Select invoices"));
    selectionRow_->setVisible(selectMode_);
    // Counts only selected records the filters let through: with five selected and two of them
    // hidden, the bar reads "3 selected" and the buttons offer 3.
    const int count = int(visibleSelectedIds().size());
    selectAll_->setText(selectMode_ && allVisibleSelected() ? QStringLiteral("Deselect all") : QStringLiteral("Select all"));
    selectedCount_->setVisible(count >= 1);
    selectedCount_->setText(QString::number(count) + QStringLiteral(" selected"));
    pay_->setVisible(suppliers && count >= 1);
    pay_->setLabel(QStringLiteral("Pay ") + QString::number(count));
    pay_->setBusy(paying_);
    pay_->setEnabled(!paying_);
    delete_->setLabel(count >= 1 ? QStringLiteral("Delete ") + QString::number(count) : QStringLiteral("Delete"));
    delete_->setBusy(deleting_);
    // Unlike the pay button, which is hidden at a count of 0, the delete button stays in view and
    // is only disabled.
    delete_->setEnabled(!deleting_ && count >= 1);
    // A style sheet polishes the bar's whole tree again: set only when select mode turns.
    const QString tint = selectMode_ ? QStringLiteral("#invoicesManagementBar { background: rgba(198, 40, 40, 0.08); }") : QString();
    if (management_->styleSheet() != tint)
        management_->setStyleSheet(tint);
    new_->setVisible(!selectMode_);
    new_->setText(suppliers ? QStringLiteral("+ New Invoice") : QStringLiteral("+ New Expense"));
}

// Starts the other mode with no search, letter or selection, so that ids picked among invoices
// cannot be acted on among expenses. The date range and the missing-PDF filter carry over.
void FinanceInvoicesScreen::setMode(InvoiceType mode)
{
    mode_ = mode;
    modeButtons_[int(mode)]->setChecked(true);
    searchText_.clear();
    {
        // Without the blocker, clearing the box would call setSearch() and rebuild from derived_
        // while it still holds the old mode's lists.
        const QSignalBlocker quiet(search_);
        search_->clear();
    }
    letter_.clear();
    selected_.clear();
    selectMode_ = false;
    rederive();
    rebuild();
}

void FinanceInvoicesScreen::setSearch(const QString& text)
{
    // Called both by the box as the user types and with a text from code. When typed, the box
    // already holds the text and is left alone, which keeps the cursor in place; otherwise it is
    // set quietly, so that textChanged does not call back in here.
    if (search_->text() != text) {
        const QSignalBlocker quiet(search_);
        search_->setText(text);
    }
    searchText_ = text;
    rebuild();
}

void FinanceInvoicesScreen::chooseLetter(const QString& letter)
{
    // Choosing the current letter again lifts the filter: with C in force, C gives an empty
    // letter_, while D gives D.
    letter_ = !letter.isEmpty() && letter != letter_ ? letter : QString();
    rebuild();
}

void FinanceInvoicesScreen::setFromDate(std::optional<QDate> day)
{
    fromDate_ = day;
    rebuild();
}

void FinanceInvoicesScreen::setToDate(std::optional<QDate> day)
{
    toDate_ = day;
    rebuild();
}

void FinanceInvoicesScreen::toggleMissingPdfOnly()
{
    missingPdfOnly_ = !missingPdfOnly_;
    rebuild();
}

void FinanceInvoicesScreen::toggleSelectMode()
{
    selectMode_ = !selectMode_;
    // Leaving select mode drops the whole selection, including records hidden by the filters, so
    // nothing stays picked without a box to show it.
    if (!selectMode_)
        selected_.clear();
    rebuild();
}

void FinanceInvoicesScreen::selectAll()
{
    // Adds to the selection, so records picked earlier and now hidden by a filter stay in it.
    // deselectAll() is not its mirror: it clears those hidden ones too.
    selected_.unite(visibleIds());
    rebuild();
}

void FinanceInvoicesScreen::deselectAll()
{
    selected_.clear();
    rebuild();
}

void FinanceInvoicesScreen::setSelected(const QString& invoiceId, bool selected)
{
    if (selected)
        selected_.insert(invoiceId);
    else
        selected_.remove(invoiceId);
    rebuild();
}

void FinanceInvoicesScreen::paySelected()
{
    const QStringList ids = visibleSelectedIds();
    // Only supplier invoices can be paid in bulk; the button is hidden for expenses, and this
    // holds the same rule for calls from code.
    if (ids.isEmpty() || mode_ != InvoiceType::supplierInvoice)
        return;
    auto* dialog = new BulkPaymentDialog(int(ids.size()), container_.read(clockProvider)(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &BulkPaymentDialog::paymentChosen, this, [this](BulkPaymentDetails details) {
        // Only the payment details are passed on. The ids are worked out again when the payment
        // starts, so a selection changed since the dialog opened is the one that counts.
        platform::startDetached(payVisibleSelected(std::move(details)), QStringLiteral("invoices bulk payment"));
    });
    dialog->open();
}

QCoro::Task<> FinanceInvoicesScreen::payVisibleSelected(BulkPaymentDetails details)
{
    // This list is fixed before the wait and used again after it, so the records unselected and
    // counted in the message are exactly those sent for payment.
    const QStringList ids = visibleSelectedIds();
    if (ids.isEmpty() || paying_)
        co_return;
    QPointer self(this);
    // Set before the first wait, so a second call finds it and returns; redrawBars() shows the
    // busy state straight away.
    paying_ = true;
    redrawBars();
    InvoicesNotifier& invoices = container_.notifier(invoicesProvider);
    try {
        co_await invoices.bulkRecordPayment(ids, details.method, details.paymentDate, details.reference);
    } catch (const Error& e) {
        // The screen may have been closed during the wait, so even the failure path has to check
        // before it writes to members.
        if (!self)
            co_return;
        paying_ = false;
        redrawBars();
        ui::showTransientMessage(self, QStringLiteral("Payment failed: ") + e.message(), ui::MessageTone::Error);
        co_return;
    }
    if (!self)
        co_return;
    paying_ = false;
    // Takes out the paid ids one by one instead of clearing, since the selection can also hold
    // records that were not part of this payment.
    for (const QString& id : ids)
        selected_.remove(id);
    // Selected records the filters hid stay selected, and select mode with them.
    if (selected_.isEmpty())
        selectMode_ = false;
    rebuild();
    ui::showTransientMessage(self, invoicesCounted(ids.size()) + QStringLiteral(" marked as paid"), ui::MessageTone::Success);
}

void FinanceInvoicesScreen::deleteSelected()
{
    const QStringList ids = visibleSelectedIds();
    if (ids.isEmpty())
        return;
    const QString counted = invoicesCounted(ids.size());
    // The callback runs after the user agrees and reads the selection afresh; the ids taken here
    // only serve the wording and the early exit.
    ui::confirmAction(this, QStringLiteral("Delete ") + counted + QStringLiteral("?"),
        QStringLiteral("This will permanently delete ") + counted
            + QStringLiteral(" and all associated payment records. This cannot be undone."),
        QStringLiteral("Delete ") + QString::number(ids.size()),
        [this] { platform::startDetached(deleteVisibleSelected(), QStringLiteral("invoices bulk delete")); });
}

QCoro::Task<> FinanceInvoicesScreen::deleteVisibleSelected()
{
    const QStringList ids = visibleSelectedIds();
    if (ids.isEmpty() || deleting_)
        co_return;
    QPointer self(this);
    deleting_ = true;
    redrawBars();
    InvoicesNotifier& invoices = container_.notifier(invoicesProvider);
    // A named set, because it is needed twice: for the deletion and, after the wait, to take the
    // same ids out of the selection.
    QSet<QString> doomed(ids.cbegin(), ids.cend());
    try {
        co_await invoices.deleteSelected(doomed);
    } catch (const Error& e) {
        if (!self)
            co_return;
        deleting_ = false;
        redrawBars();
        ui::showTransientMessage(self, QStringLiteral("Delete failed: ") + e.message(), ui::MessageTone::Error);
        co_return;
    }
    if (!self)
        co_return;
    deleting_ = false;
    // Selected records that the filters hid were not deleted; they stay selected, and select mode
    // ends only when none are left.
    selected_.subtract(doomed);
    if (selected_.isEmpty())
        selectMode_ = false;
    rebuild();
    ui::showTransientMessage(
        self, QStringLiteral("Deleted ") + QString::number(ids.size()) + QStringLiteral(" invoices"), ui::MessageTone::Success);
}

// Looks the record up by id at the moment of opening, so the sheet gets the provider's present
// version and not the card's snapshot. An id no longer in the list does nothing.
void FinanceInvoicesScreen::openInvoice(const QString& invoiceId)
{
    for (const Invoice& invoice : container_.read(invoicesProvider)) {
        if (invoice.id == invoiceId) {
            FinanceInvoiceDetailScreen::openSheet(container_, invoice, InvoiceType::supplierInvoice, this);
            return;
        }
    }
}

void FinanceInvoicesScreen::askToDeleteOne(const QString& invoiceId)
{
    // The question is worded from a copy of the record, while the callback keeps only the id, so
    // nothing depends on the record staying unchanged while the question is open.
    std::optional<Invoice> found;
    for (const Invoice& invoice : container_.read(invoicesProvider)) {
        if (invoice.id == invoiceId)
            found = invoice;
    }
    if (!found)
        return;
    // An invoice number 17 gives " invoice #17"; a missing or empty one gives just " invoice",
    // with no bare # sign.
    const QString number = found->invoiceNumber && !found->invoiceNumber->isEmpty()
        ? QStringLiteral(" invoice #") + *found->invoiceNumber
        : QStringLiteral(" invoice");
    const QString question = QStringLiteral("Delete the ") + found->supplierName + number + QStringLiteral(" for £")
        + money::decimals(pence::fromPounds(found->invoiceAmount)) + QStringLiteral("?\n\nThis cannot be undone.");
    ui::confirmDelete(this, QStringLiteral("Delete invoice?"), question, [this, invoiceId] {
        // The coroutine takes everything as parameters and captures nothing. Parameters are copied
        // into the coroutine's own frame, while captures would live in the lambda object, which is
        // gone by the time the coroutine resumes.
        platform::startDetached(
            [](QPointer<FinanceInvoicesScreen> self, InvoicesNotifier& invoices, QString id) -> QCoro::Task<> {
                try {
                    co_await invoices.remove(id);
                } catch (const Error& e) {
                    // The deletion goes on even when the screen has closed; only the message is
                    // then left out.
                    if (self)
                        ui::showTransientMessage(self, QStringLiteral("Delete failed: ") + e.message(), ui::MessageTone::Error);
                }
            }(this, container_.notifier(invoicesProvider), invoiceId),
            QStringLiteral("invoice delete"));
    });
}

void FinanceInvoicesScreen::attachDroppedPdf(const QString& invoiceId, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::showTransientMessage(this, QStringLiteral("Upload failed: the file could not be read."), ui::MessageTone::Error);
        return;
    }
    // The bytes are read in full before the task starts, so moving or deleting the dropped file
    // afterwards does not affect the upload.
    QByteArray pdf = file.readAll();
    platform::startDetached(
        [](QPointer<FinanceInvoicesScreen> self, InvoicesNotifier& invoices, QString id, QByteArray bytes) -> QCoro::Task<> {
            try {
                co_await invoices.attachPdf(id, std::move(bytes));
            } catch (...) {
                const std::exception_ptr failed = std::current_exception();
                if (self)
                    ui::showTransientMessage(self,
                        isStorageAuthError(failed) ? InvoicePdfButton::kSaveExpired
                                                   : QStringLiteral("Upload failed: ") + errorMessage(failed),
                        ui::MessageTone::Error);
            }
        }(this, container_.notifier(invoicesProvider), invoiceId, std::move(pdf)),
        QStringLiteral("invoice PDF drop"));
}

void FinanceInvoicesScreen::pushPage(QWidget* page)
{
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
}

// The list is made current before the page is taken out, so the stack does not choose a page by
// itself. removeWidget() does not delete, and deletion waits for the event loop because this runs
// inside a signal sent by that very page.
void FinanceInvoicesScreen::popPage(QWidget* page)
{
    pages_->setCurrentWidget(listPage_);
    pages_->removeWidget(page);
    page->deleteLater();
}

QWidget* FinanceInvoicesScreen::openAgingReport()
{
    // Each opening builds a new report, which popPage() disposes of when it asks to go back. The
    // returned pointer is therefore good only until then, and the same goes for the import page
    // below.
    auto* report = new FinanceApAgingScreen(container_, pages_);
    connect(report, &FinanceApAgingScreen::backRequested, this, [this, report] { popPage(report); });
    pushPage(report);
    return report;
}

QWidget* FinanceInvoicesScreen::openImport()
{
    auto* wizard = new FinanceInvoiceImportScreen(container_, pages_);
    connect(wizard, &FinanceInvoiceImportScreen::closeRequested, this, [this, wizard] { popPage(wizard); });
    pushPage(wizard);
    return wizard;
}

} // namespace ravelin::payables
