/*
 * Builds the supplier register page and runs its actions. A new list from the compliance provider
 * and a press on a filter chip both end in refresh, which works out the shown rows, counts and
 * button states from entries_ and filter_. Row presses arrive from the delegate as a supplier id,
 * which is looked up again in entries_ because the list can be replaced at any time. Longer work
 * runs as detached coroutines that hold their own copies and test a QPointer after waiting, since
 * the screen may close meanwhile. A single check and check-all share runChecks, and busy_ keeps
 * them from checking one supplier at the same time.
 */
#include "screens/suppliers/due_diligence_screen.h"

#include "design/widgets/material_icon.h"
#include "design/status_tone.h"
#include "platform/desktop_launcher.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/branding_provider.h"
#include "providers/kernel_settings.h"
#include "providers/platform_providers.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/due_diligence_providers.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "repositories/suppliers/firestore_due_diligence_repository.h"
#include "screens/suppliers/certificate_opening.h"
#include "screens/suppliers/due_diligence_rows.h"
#include "screens/suppliers/help/supplier_help.h"
#include "screens/suppliers/reminder_email_dialog.h"
#include "state/provider_container.h"
#include "utils/export_service/document_output.h"
#include "utils/suppliers/due_diligence_documents.h"
#include "widgets/await_dialog.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/toolbar_button.h"
#include "widgets/transient_message.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::suppliers {

namespace {

// Neutral and info have no message tone of their own, so both leave the switch and come out as
// Normal. With no default label, the compiler can warn when a new StatusTone is not handled here.
ui::MessageTone messageToneOf(StatusTone tone)
{
    switch (tone) {
    case StatusTone::good:
        return ui::MessageTone::Success;
    case StatusTone::bad:
        return ui::MessageTone::Error;
    case StatusTone::warning:
        return ui::MessageTone::Warning;
    case StatusTone::neutral:
    case StatusTone::info:
        break;
    }
    return ui::MessageTone::Normal;
}

QLabel* centred(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// Reads the shop details at the moment of export, so a later change to the settings shows in the
// next document and not in one being built. Only the VAT number is trimmed.
ComplianceLetterhead letterheadOf(state::ProviderContainer& container)
{
    return {container.read(brandingProvider).shopName, container.read(businessAddressProvider),
        container.read(vatNumberProvider).trimmed()};
}

} // namespace

DueDiligenceScreen::DueDiligenceScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    // The build order matters: pages_ must exist before the empty label and the list page, which
    // take it as parent.
    setObjectName(QStringLiteral("dueDiligenceScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    pages_ = new QStackedWidget(this);
    emptyPage_ = centred(QStringLiteral("No stock suppliers yet. Service suppliers are not listed \u2014 AWRS applies to "
                                        "alcohol wholesalers."),
        pages_);
    emptyPage_->setObjectName(QStringLiteral("noSuppliers"));
    // A stacked widget shows the first page added to it, so the empty register is what stands here
    // until refresh chooses a page.
    pages_->addWidget(emptyPage_);
    listPage_ = buildListPage();
    pages_->addWidget(listPage_);
    column->addWidget(pages_, 1);
    // Followed last, because the callback runs refresh, which uses the header's buttons, the
    // chips, the model and the list without testing them for null.
    ui::follow(this, container_, supplierComplianceProvider, [this](const QList<SupplierCompliance>& list) {
        entries_ = list;
        refresh();
    });
}

QWidget* DueDiligenceScreen::buildHeader()
{
    auto* header = new ui::PageHeader(QStringLiteral("Due Diligence"), ui::PageHeader::Back::None, this);
    // The progress text, Stop and the check-all button share the bar; refresh shows either the
    // first two or the last, depending on checkAllRunning_.
    progress_ = ui::plainLabel(QString(), header);
    progress_->setObjectName(QStringLiteral("checkAllProgress"));
    header->addBarWidget(progress_);
    stop_ = new QPushButton(QStringLiteral("Stop"), header);
    stop_->setObjectName(QStringLiteral("stopCheckAll"));
    connect(stop_, &QPushButton::clicked, this, &DueDiligenceScreen::requestStop);
    header->addBarWidget(stop_);
    // The tooltip is left empty because it depends on how many suppliers can be checked; refresh
    // fills it in.
    checkAll_ = ui::toolbarButton(QStringLiteral("checklist"), QString(), header);
    checkAll_->setObjectName(QStringLiteral("checkAll"));
    // A click handler cannot await, so the task is handed to startDetached with a label that names
    // the work. The other header buttons follow the same pattern.
    connect(checkAll_, &QToolButton::clicked, this,
        [this] { platform::startDetached(checkAll(), QStringLiteral("due-diligence check all")); });
    header->addBarWidget(checkAll_);
    pdf_ = ui::toolbarButton(QStringLiteral("picture_as_pdf_outlined"), QStringLiteral("Export the register as PDF (for HMRC)"), header);
    pdf_->setObjectName(QStringLiteral("exportPdf"));
    connect(pdf_, &QToolButton::clicked, this,
        [this] { platform::startDetached(exportRegister(), QStringLiteral("due-diligence register pdf")); });
    header->addBarWidget(pdf_);
    csv_ = ui::toolbarButton(QStringLiteral("table_view"), QStringLiteral("Export the register as CSV (for a spreadsheet)"), header);
    csv_->setObjectName(QStringLiteral("exportCsv"));
    connect(csv_, &QToolButton::clicked, this,
        [this] { platform::startDetached(exportRegisterCsv(), QStringLiteral("due-diligence register csv")); });
    header->addBarWidget(csv_);
    reminder_ = ui::toolbarButton(QStringLiteral("notifications_outlined"), QStringLiteral("Weekly reminder email"), header);
    reminder_->setObjectName(QStringLiteral("reminderEmail"));
    connect(reminder_, &QToolButton::clicked, this,
        [this] { platform::startDetached(editReminderEmail(), QStringLiteral("due-diligence reminder email")); });
    header->addBarWidget(reminder_);
    header->helpButton()->setToolTip(QStringLiteral("Help"));
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showSupplierDueDiligenceHelp(this); });
    return header;
}

QWidget* DueDiligenceScreen::buildListPage()
{
    auto* page = new QWidget(pages_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // The text comes from refresh, which hides the banner while there is nothing to report.
    banner_ = ui::plainLabel(QString(), page);
    banner_->setObjectName(QStringLiteral("missingReferenceBanner"));
    banner_->setWordWrap(true);
    const StatusTheme theme;
    banner_->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 8px; padding: 10px; }")
                               .arg(statusTint(theme, StatusTone::warning, 1.4).name(), statusBorder(theme, StatusTone::warning).name()));
    auto* bannerRow = new QHBoxLayout;
    bannerRow->setContentsMargins(12, 10, 12, 4);
    bannerRow->addWidget(banner_);
    column->addLayout(bannerRow);

    auto* chipsHolder = new QWidget(page);
    auto* chipsRow = new QHBoxLayout(chipsHolder);
    chipsRow->setContentsMargins(12, 6, 12, 6);
    // A button group is exclusive by default, so one chip stays checked and pressing it again does
    // not clear it. The handler is on clicked, which setChecked does not emit, so refresh can set
    // the chips without calling selectFilter again.
    auto* group = new QButtonGroup(page);
    for (RegisterFilter filter : kRegisterFilters) {
        auto* chip = new QPushButton(chipsHolder);
        chip->setCheckable(true);
        chip->setObjectName(QStringLiteral("filterChip"));
        group->addButton(chip);
        connect(chip, &QPushButton::clicked, this, [this, filter] { selectFilter(filter); });
        chipsRow->addWidget(chip);
        // Stored by the filter's enum value, while refresh reads chips_ by position in
        // kRegisterFilters. Both must agree, so the enum values have to run from 0 in the order of
        // that array, and chips_ needs a slot for each of them.
        chips_[std::size_t(filter)] = chip;
    }
    chipsRow->addStretch();
    auto* chipsScroll = new QScrollArea(page);
    chipsScroll->setWidget(chipsHolder);
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setFrameShape(QFrame::NoFrame);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setFixedHeight(chipsHolder->sizeHint().height() + 4);
    column->addWidget(chipsScroll);
    auto* divider = new QFrame(page);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    listOrNothing_ = new QStackedWidget(page);
    // A view does not take ownership of its model or delegate, so both are given the screen as
    // parent.
    model_ = new DueDiligenceRowModel(this);
    delegate_ = new DueDiligenceRowDelegate(this);
    list_ = new QListView(listOrNothing_);
    list_->setObjectName(QStringLiteral("dueDiligenceRows"));
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows differ in height; laying them out a batch per turn keeps the window answering.
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(100);
    list_->setMouseTracking(true);
    listOrNothing_->addWidget(list_);
    nothing_ = centred(QStringLiteral("Nothing matches this filter."), listOrNothing_);
    listOrNothing_->addWidget(nothing_);
    column->addWidget(listOrNothing_, 1);

    connect(delegate_, &DueDiligenceRowDelegate::openRequested, this, &DueDiligenceScreen::openSupplier);
    // The id is passed on by value into checkOne's coroutine, so it stays valid after the signal's
    // argument is gone.
    connect(delegate_, &DueDiligenceRowDelegate::checkRequested, this,
        [this](const QString& id) { platform::startDetached(checkOne(id), QStringLiteral("due-diligence check one")); });
    connect(delegate_, &DueDiligenceRowDelegate::certificateRequested, this, &DueDiligenceScreen::showCertificates);
    return page;
}

// Looks through the outer stack to the inner one, so the answer is the empty label, the list or
// the no-match label, and not the list page that wraps the last two.
QWidget* DueDiligenceScreen::shownPage() const
{
    if (pages_->currentWidget() == emptyPage_)
        return emptyPage_;
    return listOrNothing_->currentWidget();
}

// Brings the widgets in line with the current state. It is called for a new supplier list, a
// change of filter, and the start and end of check-all; progress within a run and busy marks are
// updated directly, without rebuilding the rows.
void DueDiligenceScreen::refresh()
{
    // One instant serves both the tallies and the model, so a review that falls due around now
    // cannot be counted one way on a chip and drawn another way in its row.
    const QDateTime now = QDateTime::currentDateTime();
    RegisterTallies tallies = RegisterTallies::of(entries_, now, filter_);
    // The header is set before the empty case returns, so check-all's controls change back at the
    // end of a run even when the list has become empty.
    checkAll_->setVisible(!checkAllRunning_);
    progress_->setVisible(checkAllRunning_);
    stop_->setVisible(checkAllRunning_);
    progress_->setText(QString::number(done_) + QLatin1Char('/') + QString::number(total_));
    checkAll_->setEnabled(tallies.runnable > 0);
    checkAll_->setToolTip(checkAllToolTip(tallies.runnable));
    pdf_->setEnabled(!entries_.isEmpty());
    csv_->setEnabled(!entries_.isEmpty());
    if (entries_.isEmpty()) {
        pages_->setCurrentWidget(emptyPage_);
        // Clears the model too, so no old rows remain behind the empty page.
        model_->setRows({}, now);
        return;
    }
    pages_->setCurrentWidget(listPage_);
    const QString bannerText = missingReferenceBanner(tallies.missing);
    banner_->setText(bannerText);
    banner_->setVisible(!bannerText.isEmpty());
    for (std::size_t i = 0; i < kRegisterFilters.size(); ++i) {
        chips_[i]->setText(registerFilterLabel(kRegisterFilters[i]) + QStringLiteral(" (") + QString::number(tallies.chips[i])
            + QLatin1Char(')'));
        chips_[i]->setChecked(kRegisterFilters[i] == filter_);
    }
    const int scrolled = list_->verticalScrollBar() ? list_->verticalScrollBar()->value() : 0;
    QList<SupplierCompliance> shown = std::move(tallies.shown);
    // Read before the move on the next line, after which shown can no longer be relied on.
    const bool nothing = shown.isEmpty();
    model_->setRows(std::move(shown), now);
    // Busy marks are kept by supplier id, not by row, so they still fit after rows were added,
    // removed or filtered out.
    model_->setBusy(busy_);
    list_->verticalScrollBar()->setValue(scrolled);
    listOrNothing_->setCurrentWidget(nothing ? static_cast<QWidget*>(nothing_) : list_);
}

void DueDiligenceScreen::selectFilter(RegisterFilter filter)
{
    filter_ = filter;
    refresh();
}

// Without a tone the message is shown as Normal, the same as for neutral and info.
void DueDiligenceScreen::say(const QString& text, std::optional<StatusTone> tone)
{
    ui::showTransientMessage(this, text, tone ? messageToneOf(*tone) : ui::MessageTone::Normal);
}

// Returns a copy, because callers keep it across waits during which entries_ may be replaced. The
// result is empty when the supplier has left the list, and callers then do without it.
std::optional<SupplierCompliance> DueDiligenceScreen::entryOf(const QString& supplierId) const
{
    for (const SupplierCompliance& entry : entries_) {
        if (entry.supplier.id == supplierId)
            return entry;
    }
    return std::nullopt;
}

// Updates the set and hands the whole of it to the model, leaving the rows as they are. Calls come
// in pairs around a run in runChecks.
void DueDiligenceScreen::setBusy(const QString& supplierId, bool busy)
{
    if (busy)
        busy_.insert(supplierId);
    else
        busy_.remove(supplierId);
    model_->setBusy(busy_);
}

// The id is taken by value because a coroutine's reference parameter could dangle after the first
// wait. Whether anything was checked is dropped here; a failure still passes through.
QCoro::Task<> DueDiligenceScreen::checkOne(QString supplierId)
{
    co_await runChecks(std::move(supplierId));
}

// Runs the checks in turn, collecting results in locals, and reports once at the end. The supplier
// is the copy found at the start, so edits made during the run do not affect it.
QCoro::Task<bool> DueDiligenceScreen::runChecks(QString supplierId)
{
    const std::optional<SupplierCompliance> entry = entryOf(supplierId);
    // A supplier already being checked (its row and check-all at once) is not checked twice.
    if (!entry || entry->runnableChecks().isEmpty() || busy_.contains(supplierId))
        co_return false;
    QPointer self(this);
    // Marked before the first wait, so a second request for this supplier arriving during the run
    // meets the busy test above.
    setBusy(supplierId, true);
    // The loop below uses this reference and other locals instead of members. It can therefore
    // carry on with the remaining checks after the screen has been closed.
    state::ProviderContainer& container = container_; // outlives this screen
    QList<DueDiligenceCheck> kept;
    std::exception_ptr failure;
    try {
        for (CheckType type : entry->runnableChecks()) {
            // Read again for each check: signing out meanwhile replaces the notifier.
            DueDiligenceNotifier& checks = container.notifier(dueDiligenceProvider);
            std::optional<DueDiligenceCheck> check;
            switch (type) {
            case CheckType::awrs:
                check = co_await checks.runAwrsCheck(entry->supplier);
                break;
            case CheckType::vat: {
                QCoro::Task<CheckRun> running = checks.runVatCheck(entry->supplier);
                check = (co_await std::move(running)).check;
                break;
            }
            case CheckType::companiesHouse: {
                QCoro::Task<CheckRun> running = checks.runCompaniesHouseCheck(entry->supplier);
                check = (co_await std::move(running)).check;
                break;
            }
            }
            // A check that came back empty is left out of the summary.
            if (check)
                kept << *check;
        }
    } catch (...) {
        // The first failure ends the loop. If AWRS succeeds and VAT throws, Companies House is not
        // run and the message tells of the failure, not of the AWRS result. Keeping the exception
        // lets the busy mark be cleared in one place for both outcomes.
        failure = std::current_exception();
    }
    // The members may be used again only past this test.
    if (!self)
        co_return true;
    setBusy(supplierId, false);
    if (failure) {
        // Check-all names the failure in its own summary.
        if (!checkAllRunning_)
            say(errorMessage(failure), StatusTone::bad);
        // Passed on so that check-all stops at this supplier instead of going on to the next.
        std::rethrow_exception(failure);
    }
    const CheckOneSummary summary = checkOneSummary(entry->supplier.name, kept);
    say(summary.text, summary.tone);
    co_return true;
}

// Works through the suppliers one at a time, and ends in one message whichever way the run
// finishes.
QCoro::Task<> DueDiligenceScreen::checkAll()
{
    // Nothing waits between this test and setting the flag below, so two quick presses cannot
    // start two runs.
    if (checkAllRunning_)
        co_return;
    // The ids are fixed at the start, so a list replaced during the run changes neither the loop
    // nor the total. A supplier that has left the list by its turn is turned down by runChecks and
    // still counts towards done_.
    QList<QString> kept;
    for (const SupplierCompliance& entry : entries_) {
        if (!entry.runnableChecks().isEmpty())
            kept << entry.supplier.id;
    }
    QPointer self(this);
    checkAllRunning_ = true;
    stopRequested_ = false;
    done_ = 0;
    checked_ = 0;
    total_ = kept.size();
    refresh();
    std::optional<QString> failure;
    try {
        for (const QString& id : kept) {
            // The pointer is tested first because stopRequested_ is a member and must not be read
            // once the screen is gone.
            if (!self || stopRequested_)
                break;
            const bool ran = co_await runChecks(id);
            if (!self)
                break;
            // done_ counts suppliers dealt with and checked_ those checked by this run. With five
            // suppliers, one of them already being checked from its row, progress reaches 5/5 and
            // the closing message says 4.
            ++done_;
            if (ran)
                ++checked_;
            progress_->setText(QString::number(done_) + QLatin1Char('/') + QString::number(total_));
        }
    } catch (...) {
        // The supplier that failed is not in done_, as the exception skips the increment: a
        // failure on the third of 12 reads "Stopped after 2 of 12".
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    // Kept before the flag is cleared, since the closing message depends on it. checkAllRunning_
    // must be false before refresh, which uses it to bring the check-all button back.
    const bool stopped = stopRequested_;
    checkAllRunning_ = false;
    stopRequested_ = false;
    refresh();
    const QString progress = QString::number(done_) + QStringLiteral(" of ") + QString::number(total_);
    // A failure comes before a stop, so when both happened the error is what is told.
    if (failure)
        say(QStringLiteral("Stopped after ") + progress + QStringLiteral(": ") + *failure, StatusTone::bad);
    else if (stopped)
        say(QStringLiteral("Stopped after ") + progress + QStringLiteral(" checks"));
    else
        say(QStringLiteral("Checked ") + QString::number(checked_) + QStringLiteral(" supplier(s)"));
}

// Sets a flag that checkAll reads between suppliers, so the checks of the current one all get
// their turn. checkAll clears it on starting, so a request made while nothing runs has no effect
// on the next run.
void DueDiligenceScreen::requestStop() { stopRequested_ = true; }

void DueDiligenceScreen::openSupplier(const QString& supplierId)
{
    // A supplier no longer in the list opens nothing. Otherwise the id gives the path,
    // "/suppliers/42/compliance" for id 42, and the name gives the tab its title.
    const std::optional<SupplierCompliance> entry = entryOf(supplierId);
    if (entry)
        container_.notifier(tabManagerProvider)
            .openOrFocus(QStringLiteral("/suppliers/") + supplierId + QStringLiteral("/compliance"), entry->supplier.name);
}

void DueDiligenceScreen::showCertificates(const QString& supplierId, const QPoint& at)
{
    const std::optional<SupplierCompliance> entry = entryOf(supplierId);
    if (!entry)
        return;
    const QList<DueDiligenceCheck> ran = entry->ran();
    // A single check needs no choice, so its certificate opens at once.
    if (ran.size() == 1) {
        platform::startDetached(openCertificate(ran.first()), QStringLiteral("due-diligence certificate"));
        return;
    }
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("certificatesMenu"));
    // popup returns immediately, so the menu cannot be deleted here and removes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const DueDiligenceCheck& check : ran) {
        // The check is captured by value because the list it comes from is gone before an entry is
        // chosen.
        menu->addAction(certificateEntryText(check), this, [this, check] {
            platform::startDetached(openCertificate(check), QStringLiteral("due-diligence certificate"));
        });
    }
    menu->popup(at);
}

QCoro::Task<> DueDiligenceScreen::openCertificate(DueDiligenceCheck check)
{
    QPointer self(this);
    std::optional<Supplier> supplier;
    // The supplier is looked up before check is moved away below. One that has left the list is
    // passed on as empty and does not stop the opening.
    if (const std::optional<SupplierCompliance> entry = entryOf(check.supplierId))
        supplier = entry->supplier;
    const std::optional<CertificateNotice> notice = co_await openOrMakeCertificate(container_, std::move(check), std::move(supplier));
    // No notice means nothing to say. A notice that is not a failure is shown without a tone.
    if (self && notice)
        say(notice->text, notice->failed ? std::optional(StatusTone::bad) : std::nullopt);
}

// Exports the whole register, whatever filter is selected, as rows come from entries_ and not from
// the model. They are taken before the first wait, so the document shows the list as it was when
// the button was pressed.
QCoro::Task<> DueDiligenceScreen::exportRegister()
{
    QPointer self(this);
    const QList<RegisterRow> rows = registerRowsOf(entries_);
    std::optional<QString> failure;
    try {
        const DocumentOutput output(container_.read(desktopLauncherProvider));
        // The letterhead and the time are read before the wait begins. If the screen closes during
        // it, the file is still saved and opened, and just the failure message is dropped.
        const QByteArray pdf = co_await buildDueDiligenceRegisterPdf(letterheadOf(container_), QDateTime::currentDateTime(), rows);
        co_await output.saveAndOpenPdf(pdf, dueDiligenceRegisterPdfFileName());
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (self && failure)
        say(QStringLiteral("Could not export the register: ") + *failure, StatusTone::bad);
}

QCoro::Task<> DueDiligenceScreen::exportRegisterCsv()
{
    QPointer self(this);
    // The text is complete before the first wait, so later list changes cannot reach it. As with
    // the PDF, the filter plays no part.
    const QString csv = rowsToCsv(buildDueDiligenceRegisterCsv(registerRowsOf(entries_)));
    std::optional<QString> failure;
    try {
        const DocumentOutput output(container_.read(desktopLauncherProvider));
        co_await output.saveAndOpenCsv(csv, dueDiligenceRegisterCsvFileName());
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (self && failure)
        say(QStringLiteral("Could not export the register: ") + *failure, StatusTone::bad);
}

// Reads the stored address, lets the user edit it, then stores the result, testing after each wait
// that the screen still exists.
QCoro::Task<> DueDiligenceScreen::editReminderEmail()
{
    QPointer self(this);
    // Holding the shared pointer keeps the repository alive across all the waits below.
    const std::shared_ptr<FirestoreDueDiligenceRepository> repository = container_.read(dueDiligenceRepositoryProvider);
    std::optional<QString> stored;
    std::optional<QString> failure;
    try {
        stored = co_await repository->reminderEmail();
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    // A failed read ends here, before the dialog, so that an address that could not be read is not
    // offered as blank and then overwritten.
    if (failure) {
        say(QStringLiteral("Could not read the reminder address: ") + *failure, StatusTone::bad);
        co_return;
    }
    // Stays empty when the dialog is dismissed, and nothing is stored then. Accepting a blank
    // address is different: it is stored and turns the reminder off.
    std::optional<QString> chosen;
    auto* dialog = new ReminderEmailDialog(stored.value_or(QString()), this);
    // The address is copied out on acceptance, so the dialog need not be read after the wait. The
    // captured reference points into this coroutine's frame, which is kept while it waits.
    connect(dialog, &QDialog::accepted, this, [&chosen, dialog] { chosen = dialog->address(); });
    co_await ui::awaitDialog(dialog);
    if (!self || !chosen)
        co_return;
    try {
        co_await repository->setReminderEmail(*chosen);
    } catch (...) {
        // failure can be used again, since a failed read has already returned.
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        say(QStringLiteral("Could not store the reminder address: ") + *failure, StatusTone::bad);
        co_return;
    }
    say(chosen->isEmpty() ? QStringLiteral("Weekly reminder email turned off")
                          : QStringLiteral("Weekly reminders will go to ") + *chosen);
}

} // namespace ravelin::suppliers
