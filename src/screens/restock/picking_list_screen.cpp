/*
 * Shows the shared transfer state as an editable list and carries it through submission. The
 * screen follows transferProvider: showState paints each state it receives, while the steppers
 * write edits to the notifier and tell the session sync which variant was touched. Submission is a
 * chain of coroutines, from submit through runSubmission, which can re-enter itself directly or by
 * way of offerToStock, to showReport and accept. The sheet can be destroyed during an await, so
 * submit, runSubmission and offerToStock hold a QPointer to it and test that before using members
 * again.
 */
#include "screens/restock/picking_list_screen.h"

#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/platform_providers.h"
#include "providers/stock/picking_session_sync.h"
#include "providers/stock/restock_boxes.h"
#include "providers/stock/transfer_provider.h"
#include "providers/stock/transfer_submission.h"
#include "services/online_store/shopify_inventory_api.h"
#include "screens/restock/int_stepper.h"
#include "state/provider_container.h"
#include "utils/export_service/document_formats.h"
#include "utils/export_service/document_output.h"
#include "utils/stock/transfer_documents.h"
#include "utils/stock/transfer_report_sections.h"
#include "widgets/await_dialog.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_title.h"
#include "widgets/help_dialog.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace ravelin::restock {

namespace {

const QString kStamp = QStringLiteral("yyyyMMdd_HHmmss");

QList<HelpSection> pickingHelp()
{
    return {
        {QStringLiteral("Purpose"),
            QStringLiteral("The Picking List is the final step of a restock transfer. Work through the list physically "
                           "picking stock from the warehouse, record what you actually find, then submit the transfer "
                           "to Shopify.")},
        {QStringLiteral("Found column"),
            QStringLiteral("Enter the physical count you find in the warehouse. If this differs from the system Storage "
                           "figure, the discrepancy is automatically corrected in Shopify when you submit the transfer.")},
        {QStringLiteral("Transfer column"),
            QStringLiteral("The qty to move to the shop. Defaults to what was requested on the Restock screen, capped "
                           "by what you found. Reduce it if you want to move less — for example, if you are saving "
                           "some stock for a future order.")},
        {QStringLiteral("Submitting"),
            QStringLiteral("Tap \"Submit Transfer to Shopify\" when all quantities are correct. This:\n"
                           "  1. Corrects any found-stock discrepancies at the warehouse.\n"
                           "  2. Moves the Transfer qty from warehouse to shop.\n"
                           "  3. Records the transfer date for the next restock cycle.")},
    };
}

QLabel* figureLabel(qint64 value, QWidget* parent)
{
    auto* label = new QLabel(QString::number(value), parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* numberBadge(int number, QWidget* parent)
{
    auto* badge = new QLabel(QString::number(number), parent);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(26, 26);
    // The radius is half the fixed side of 26, which turns the square label into a circle.
    badge->setStyleSheet(QStringLiteral("border-radius: 13px; background: palette(highlight); color: palette(highlighted-text);"));
    return badge;
}

// A question answered yes only through its confirming button.
QCoro::Task<bool> askConfirmation(QWidget* parent, QString title, QString question, QString confirmLabel)
{
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(ui::dialogTitle(title, dialog));
    layout->addWidget(ui::plainLabel(question, dialog));
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* yes = buttons->addButton(confirmLabel, QDialogButtonBox::AcceptRole);
    yes->setObjectName(QStringLiteral("confirmButton"));
    // The coroutine and the click handler share ownership of the answer, so it stays valid
    // whichever of them ends first. It starts as false, so Cancel, Escape and closing the window
    // all count as no.
    auto confirmed = std::make_shared<bool>(false);
    QObject::connect(yes, &QPushButton::clicked, dialog, [confirmed, dialog] {
        *confirmed = true;
        // The answer is stored before the dialog closes, because closing is what lets the waiting
        // coroutine go on and read it.
        dialog->accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    co_await ui::awaitDialog(dialog);
    co_return *confirmed;
}

} // namespace

// The clock is read once, so the date on the sheet, the file names, the submission and the report
// all agree, even when the sheet stays open past midnight.
PickingListScreen::PickingListScreen(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container), screenDate_(container.read(clockProvider)())
{
    setWindowTitle(QStringLiteral("Picking List"));
    // Made before the banner, whose Dismiss button and count signal are connected to it below.
    sync_ = new PickingSessionSync(container, this);
    auto* column = new QVBoxLayout(this);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(ui::dialogTitle(QStringLiteral("Picking List"), this), 1);
    auto* menuButton = new QToolButton(this);
    menuButton->setAutoRaise(true);
    menuButton->setIcon(ui::materialIcon(QStringLiteral("more_vert"), palette().color(QPalette::ButtonText), 20));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton);
    // A menu action cannot await, so each of the three starts its task detached.
    connect(menu->addAction(QStringLiteral("Export PDF")), &QAction::triggered, this,
        [this] { platform::startDetached(exportPdf(), QStringLiteral("picking list")); });
    connect(menu->addAction(QStringLiteral("Export CSV")), &QAction::triggered, this,
        [this] { platform::startDetached(exportCsv(), QStringLiteral("picking list")); });
    connect(menu->addAction(QStringLiteral("Print")), &QAction::triggered, this,
        [this] { platform::startDetached(print(), QStringLiteral("picking list")); });
    menuButton->setMenu(menu);
    titleRow->addWidget(menuButton);
    auto* help = new QToolButton(this);
    help->setAutoRaise(true);
    help->setToolTip(QStringLiteral("Help"));
    help->setIcon(ui::materialIcon(QStringLiteral("help_outline"), palette().color(QPalette::ButtonText), 20));
    connect(help, &QToolButton::clicked, this, &PickingListScreen::showHelp);
    titleRow->addWidget(help);
    column->addLayout(titleRow);

    bannerRow_ = new QFrame(this);
    auto* banner = new QHBoxLayout(bannerRow_);
    auto* syncIcon = new QLabel(bannerRow_);
    syncIcon->setPixmap(ui::materialPixmap(QStringLiteral("sync"), 18, palette().color(QPalette::WindowText), devicePixelRatioF()));
    banner->addWidget(syncIcon);
    bannerText_ = ui::plainLabel(QString(), bannerRow_);
    banner->addWidget(bannerText_, 1);
    auto* dismiss = new QPushButton(QStringLiteral("Dismiss"), bannerRow_);
    // Dismiss does not hide the banner itself; the row disappears when the sync reports a count of
    // 0 to showRemoteChanges.
    connect(dismiss, &QPushButton::clicked, sync_, &PickingSessionSync::dismissRemoteChanges);
    banner->addWidget(dismiss);
    column->addWidget(bannerRow_);
    connect(sync_, &PickingSessionSync::remoteChangeCountChanged, this, &PickingListScreen::showRemoteChanges);
    // Nothing has been reported yet, so this starts the banner off hidden.
    showRemoteChanges(0);

    auto* strip = new QHBoxLayout;
    auto* places = new QVBoxLayout;
    from_ = ui::boldPlainLabel(QString(), this);
    to_ = ui::boldPlainLabel(QString(), this);
    places->addWidget(from_);
    places->addWidget(to_);
    strip->addLayout(places, 1);
    strip->addWidget(ui::plainLabel(screenDate_.toString(QStringLiteral("dd/MM/yyyy")), this));
    column->addLayout(strip);

    error_ = ui::plainLabel(QString(), this);
    const StatusTheme theme;
    error_->setStyleSheet(QStringLiteral("color: %1; background: %2; padding: 6px;")
                              .arg(statusBase(theme, StatusTone::bad).name(), statusTint(theme, StatusTone::bad).name()));
    column->addWidget(error_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    lines_ = new QVBoxLayout(body);
    // The stretch keeps the lines at the top and must stay the last entry of the layout:
    // rebuildRows clears down to it and inserts new rows in front of it.
    lines_->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    submit_ = new ui::BusyButton(QStringLiteral("Submit Transfer to Shopify"), this);
    submit_->setIcon(ui::materialIcon(QStringLiteral("send"), palette().color(QPalette::ButtonText), 18));
    connect(submit_, &QPushButton::clicked, this, [this] { platform::startDetached(submit(), QStringLiteral("picking list")); });
    column->addWidget(submit_);

    // Following starts after the labels, the line layout and the submit button exist, since
    // showState writes to all of them and their pointers are null until then.
    ui::follow(this, container_, transferProvider, [this](const TransferState& state) { showState(state); });
    if (parent)
        resize(qMin(parent->width(), 900), parent->height());
}

PickingListScreen::~PickingListScreen() = default;

void PickingListScreen::showRemoteChanges(int count)
{
    // A count of 1 reads "1 line", a count of 3 "3 lines". The text is also set for 0, when the
    // row is hidden.
    bannerText_->setText(QString::number(count) + (count == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"))
        + QStringLiteral(" counted on another device — your own entries are kept."));
    bannerRow_->setVisible(count > 0);
}

// Replaces the header and all rows with new widgets for the given items. It leaves the steppers
// unfilled; showState sets their figures straight afterwards, for new and kept rows alike.
void PickingListScreen::rebuildRows(const TransferState& state)
{
    // Removes entries from the front until the trailing stretch is left. With a header and two
    // rows the layout holds four entries, so three go; on the first call there is just the stretch
    // and nothing is removed. Deleting a layout item does not delete its widget, so both are
    // deleted.
    while (lines_->count() > 1) {
        QLayoutItem* item = lines_->takeAt(0);
        delete item->widget();
        delete item;
    }
    rows_.clear();
    rowVariants_.clear();
    auto* header = new QWidget;
    auto* headerGrid = new QGridLayout(header);
    const QStringList headings{QString(), QString(), QStringLiteral("Storage"), QStringLiteral("Found"),
        QStringLiteral("Shop"), QStringLiteral("Transfer")};
    for (int c = 0; c < headings.size(); ++c)
        headerGrid->addWidget(ui::boldPlainLabel(headings[c], header), 0, c, c == 1 ? Qt::AlignLeft : Qt::AlignCenter);
    // Header and rows are separate grids that share no column widths, so the product column is
    // given the stretch in each of them.
    headerGrid->setColumnStretch(1, 1);
    lines_->insertWidget(0, header);
    for (int i = 0; i < state.items.size(); ++i) {
        const TransferItem& item = state.items[i];
        auto* row = new QWidget;
        auto* grid = new QGridLayout(row);
        grid->addWidget(numberBadge(i + 1, row), 0, 0);
        grid->addWidget(ui::plainLabel(itemLabel(item.product.title, item.variant.title), row), 0, 1);
        grid->addWidget(figureLabel(item.fromStock, row), 0, 2);
        Row cells;
        cells.found_cell = new QFrame(row);
        auto* foundLayout = new QHBoxLayout(cells.found_cell);
        foundLayout->setContentsMargins(2, 2, 2, 2);
        cells.found = new IntStepper(cells.found_cell);
        foundLayout->addWidget(cells.found);
        grid->addWidget(cells.found_cell, 0, 3);
        grid->addWidget(figureLabel(item.toStock, row), 0, 4);
        cells.transfer = new IntStepper(row);
        grid->addWidget(cells.transfer, 0, 5);
        grid->setColumnStretch(1, 1);
        // The handlers keep the row's index, not its variant. That holds as long as rows and items
        // stand in the same order, which showState ensures by rebuilding whenever the sequence of
        // variants changes.
        connect(cells.found, &IntStepper::changed, this, [this, i](qint64 value) { editFound(i, value); });
        connect(cells.transfer, &IntStepper::changed, this, [this, i](qint64 value) { editTransfer(i, value); });
        // Inserts in front of the stretch. After the header the layout counts 2, so the first row
        // goes in at 1, the second at 2, and so on.
        lines_->insertWidget(lines_->count() - 1, row);
        rows_.append(cells);
        // Records which variant each row was built for; showState compares this list with the
        // state to decide whether the rows still fit.
        rowVariants_.append(item.variant.id);
    }
}

// Brings every changing part of the sheet into line with a state. Edits take the same way round: a
// stepper changes the notifier's state, and the figures shown are then set from that state.
void PickingListScreen::showState(const TransferState& state)
{
    from_->setText(QStringLiteral("From: ") + (state.fromLocation ? state.fromLocation->name : QString()));
    to_->setText(QStringLiteral("To: ") + (state.toLocation ? state.toLocation->name : QString()));
    error_->setText(state.error.value_or(QString()));
    error_->setVisible(state.error.has_value());
    QStringList variants;
    for (const TransferItem& item : state.items)
        variants.append(item.variant.id);
    // Rows are rebuilt when a variant was added, removed or moved, not when a figure changed.
    // Rebuilding on each edit could delete the very stepper whose signal is still being handled.
    // The lists must match in length before the loop below, which indexes rows_ by item.
    if (variants != rowVariants_)
        rebuildRows(state);
    const QColor tint = statusTint(StatusTheme(), StatusTone::warning);
    for (int i = 0; i < state.items.size(); ++i) {
        const TransferItem& item = state.items[i];
        // The second figure lies 20 above the system's storage figure, so staff can record more
        // than the system knows of: a storage of 12 gives 32.
        rows_[i].found->setValue(item.foundStock, item.fromStock + 20);
        // The second figure follows the found count but does not drop below zero: 5 found gives 5,
        // and a count of -2 gives 0.
        rows_[i].transfer->setValue(item.quantity, std::max<qint64>(item.foundStock, 0));
        // The tint marks a line whose count differs from the system's figure, and it is taken away
        // again once the two agree.
        rows_[i].found_cell->setStyleSheet(item.foundStock != item.fromStock
                ? QStringLiteral("QFrame { background: %1; }").arg(tint.name())
                : QString());
    }
    submit_->setBusy(state.isSubmitting);
}

// Stores a new count and lowers the transfer quantity to it where needed. With a quantity of 5,
// finding 3 makes it 3, while finding 8 leaves it at 5. The quantity is not raised again: going
// from 3 found back to 8 keeps it at 3.
void PickingListScreen::editFound(int index, qint64 found)
{
    TransferNotifier& transfer = container_.notifier(transferProvider);
    const QList<TransferItem>& items = transfer.state().items;
    // The index was fixed when the row was built, so it is checked against the items the state
    // holds now.
    if (index >= items.size())
        return;
    // Copied before the update, because items refers into the notifier's state, which the update
    // changes. The sync is told the variant and not the index.
    const QString variantId = items[index].variant.id;
    transfer.updateItem(index, std::min(found, items[index].quantity), found);
    sync_->edited(variantId);
}

// Changes the quantity alone; no found count is passed along, unlike in editFound.
void PickingListScreen::editTransfer(int index, qint64 quantity)
{
    TransferNotifier& transfer = container_.notifier(transferProvider);
    if (index >= transfer.state().items.size())
        return;
    const QString variantId = transfer.state().items[index].variant.id;
    transfer.updateItem(index, quantity);
    sync_->edited(variantId);
}

QCoro::Task<> PickingListScreen::submit()
{
    // A copy, so the count and names in the question come from one state, whatever happens to the
    // notifier's meanwhile.
    const TransferState state = container_.notifier(transferProvider).state();
    // Without a store connection, with an incomplete transfer or while one is running, the tap
    // does nothing. The question below dereferences both locations, so it relies on isReady for
    // their being set.
    if (!container_.read(shopifyInventoryApiProvider) || !state.isReady() || state.isSubmitting)
        co_return;
    QPointer self(this);
    // The arguments of awaited calls are named first here: g++ 12 destroys temporaries of
    // a co_await expression twice.
    const QString title = QStringLiteral("Confirm Transfer");
    // Both names go in through a single arg call, so a location name that itself contains a mark
    // such as %3 is not filled in a second time.
    const QString question =
        QStringLiteral("Move %1 product(s) from %2 to %3 in Shopify?\n\nThis will update inventory immediately.")
            .arg(state.items.size())
            .arg(state.fromLocation->name, state.toLocation->name);
    const QString confirmLabel = QStringLiteral("Confirm");
    const bool confirmed = co_await askConfirmation(this, title, question, confirmLabel);
    // The pointer is tested first: if the sheet was destroyed while the question stood open, no
    // member may be touched.
    if (!self || !confirmed)
        co_return;
    const bool done = co_await runSubmission(false);
    // The sheet closes just for a completed transfer; otherwise it stays open with its figures.
    // accept() passes through done() below, so waiting figures are flushed on this way too.
    if (self && done)
        accept();
}

// Submits once and acts on the kind of outcome. Two kinds can lead to another attempt, after a
// question the user must confirm, and the result of that attempt becomes the result of this one.
// True means that a transfer completed and its report was closed.
QCoro::Task<bool> PickingListScreen::runSubmission(bool withoutSession)
{
    QPointer self(this);
    state::ProviderContainer& container = container_;
    const TransferOutcome outcome = co_await submitTransfer(container, screenDate_, withoutSession);
    if (!self)
        co_return false;
    switch (outcome.kind) {
    case TransferOutcome::Kind::askWithoutSession: {
        const QString title = QStringLiteral("Submit without the shared list?");
        const QString question = QStringLiteral("The shared restock list was not found: it may already have been "
                                                "submitted or discarded on another device, and other devices cannot see "
                                                "that this transfer is being submitted. Check the stock first. Submit it "
                                                "anyway?");
        const QString confirmLabel = QStringLiteral("Submit");
        const bool confirmed = co_await askConfirmation(this, title, question, confirmLabel);
        if (!self || !confirmed)
            co_return false;
        // The next attempt carries the user's consent as true, which tells submitTransfer to go on
        // without the shared list.
        co_return co_await runSubmission(true);
    }
    case TransferOutcome::Kind::storeFailed: {
        // The move's own refusals already begin with the prefix.
        const QString prefix = QStringLiteral("Transfer failed: ");
        ui::showTransientMessage(this, outcome.message.startsWith(prefix) ? outcome.message : prefix + outcome.message,
            ui::MessageTone::Error);
        // With no unstocked items named, there is nothing this screen can put right, so the
        // message is all the user gets.
        if (outcome.notStockedAtShop.isEmpty())
            co_return false;
        // The flag is handed on, so consent already given to submit without the shared list still
        // holds for the attempt after stocking.
        co_return co_await offerToStock(outcome, withoutSession);
    }
    case TransferOutcome::Kind::completed:
        // The report takes the outcome by reference, which is valid because this coroutine keeps
        // it while it waits.
        co_await showReport(outcome);
        if (!self)
            co_return false;
        // Reached for a completed transfer alone, so a failed or declined one leaves the restock
        // draft as it was.
        clearRestockDraft(container);
        co_return true;
    // The other kinds end without a message from here, and the sheet stays open.
    default:
        co_return false;
    }
}

QCoro::Task<bool> PickingListScreen::offerToStock(TransferOutcome outcome, bool withoutSession)
{
    QPointer self(this);
    state::ProviderContainer& container = container_;
    QStringList labels;
    for (const TransferItem& item : outcome.notStockedAtShop)
        labels.append(itemLabel(item.product.title, item.variant.title));
    const QString title = QStringLiteral("Stock at ") + outcome.toName + u'?';
    // A single item is named within the sentence; several are listed one to a line.
    const QString question = labels.size() == 1
        ? QStringLiteral("%1 is not stocked at %2 in Shopify. Stock it there and submit the transfer?")
              .arg(labels.first(), outcome.toName)
        : QStringLiteral("These are not stocked at %1 in Shopify:\n%2\n\nStock them there and submit the transfer?")
              .arg(outcome.toName, labels.join(u'\n'));
    const QString confirmLabel = QStringLiteral("Stock and submit");
    const bool confirmed = co_await askConfirmation(this, title, question, confirmLabel);
    if (!self || !confirmed)
        co_return false;
    // Connection and state are read after the question was answered, since either may have changed
    // while it stood open.
    const std::shared_ptr<ShopifyInventoryApi> api = container.read(shopifyInventoryApiProvider);
    const TransferState state = container.notifier(transferProvider).state();
    if (!api || !state.toLocation)
        co_return false;
    const QString shopId = state.toLocation->id;
    // Items are stocked one after another and the first refusal ends the attempt. If the second of
    // three is refused, the first remains stocked and recorded, the third is not tried and no
    // transfer is submitted.
    for (const TransferItem& item : outcome.notStockedAtShop) {
        try {
            const QString itemId = item.variant.inventoryItemId;
            co_await api->activateInventoryAtLocation(itemId, shopId);
        } catch (...) {
            const QString message = QStringLiteral("%1 could not be stocked at %2: %3")
                                        .arg(itemLabel(item.product.title, item.variant.title), outcome.toName,
                                            errorMessage(std::current_exception()));
            if (self) {
                // Setting the error on the state puts it in the strip that showState fills, where
                // it can still be read after the passing message has gone.
                container.notifier(transferProvider).setError(message);
                ui::showTransientMessage(this, message, ui::MessageTone::Error);
            }
            co_return false;
        }
        // The next statement writes to a member, so the sheet must still exist after the await.
        if (!self)
            co_return false;
        // Recorded as soon as the store accepted the item and kept across attempts, so a report
        // after a later, successful try still lists it.
        stockedAtShop_.append(item);
    }
    // Submits the whole transfer again. Should the store then name further unstocked items,
    // runSubmission leads back here with the new list.
    co_return co_await runSubmission(withoutSession);
}

// Lists what was moved and what was newly stocked, and returns once the dialog is closed. Save PDF
// leaves the dialog open; Done closes it.
QCoro::Task<> PickingListScreen::showReport(const TransferOutcome& outcome)
{
    auto* report = new QDialog(this);
    report->setObjectName(QStringLiteral("transferReport"));
    report->setWindowTitle(QStringLiteral("Transfer Complete"));
    auto* layout = new QVBoxLayout(report);
    layout->addWidget(ui::dialogTitle(QStringLiteral("Transfer Complete"), report));
    layout->addWidget(ui::boldPlainLabel(outcome.fromName + QStringLiteral("  →  ") + outcome.toName, report));
    for (const ReportSection& section :
        transferReportSections(outcome.submitted, outcome.fromName, stockedAtShop_, outcome.toName)) {
        layout->addWidget(ui::boldPlainLabel(section.title, report));
        layout->addWidget(ui::plainLabel(section.rows.join(QLatin1Char('\n')), report));
    }
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(ui::materialIcon(QStringLiteral("picture_as_pdf"), palette().color(QPalette::ButtonText), 18),
        QStringLiteral("Save PDF"), report);
    auto* done = new QPushButton(QStringLiteral("Done"), report);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(done);
    layout->addLayout(buttons);
    const QDateTime date = screenDate_;
    state::ProviderContainer* container = &container_;
    // Saving can outlast the dialog, so a failure is shown through this guard and dropped once the
    // dialog has gone.
    QPointer<QDialog> guard(report);
    // Everything is captured by value: outcome is a reference into the waiting caller, and a save
    // may still be running when that caller has finished.
    connect(save, &QPushButton::clicked, report, [outcome, date, container, guard] {
        // The inner lambda captures nothing and takes its data as parameters, because a coroutine
        // copies its parameters into its own frame. Captures would stay in the lambda object,
        // which is destroyed at the end of this click while the coroutine may still be suspended.
        platform::startDetached(
            [](TransferOutcome outcome, QDateTime date, state::ProviderContainer* container, QPointer<QDialog> guard) -> QCoro::Task<> {
                try {
                    const DocumentOutput output(container->read(desktopLauncherProvider));
                    const QByteArray pdf = co_await buildTransferReportPdf(date, outcome.fromName, outcome.submitted, outcome.toName);
                    const QString name = transferReportFileName(date);
                    co_await output.saveAndOpenPdf(pdf, name);
                } catch (...) {
                    if (guard)
                        ui::showTransientMessage(guard, QStringLiteral("Export failed: ") + errorMessage(std::current_exception()),
                            ui::MessageTone::Error);
                }
            }(outcome, date, container, guard),
            QStringLiteral("transfer report"));
    });
    connect(done, &QPushButton::clicked, report, &QDialog::accept);
    co_await ui::awaitDialog(report);
}

PickingListDocument PickingListScreen::document() const
{
    const TransferState& state = container_.notifier(transferProvider).state();
    // The items and locations are copied, so edits made during an export do not reach the document
    // being written. A location not yet set becomes a default one, which lets a list be exported
    // before the transfer is complete.
    return {screenDate_, state.fromLocation.value_or(ShopifyLocation()), state.toLocation.value_or(ShopifyLocation()),
        state.items};
}

// Not a coroutine itself: it passes on the free function's task, so nothing here uses the sheet
// after a suspension. The CSV and print methods work the same way.
QCoro::Task<> PickingListScreen::exportPdf()
{
    return exportPickingListPdf(container_, this, document(), pickingListFileName(screenDate_, QStringLiteral(".pdf")));
}

QCoro::Task<> PickingListScreen::exportCsv()
{
    return exportPickingListCsv(container_, this, document(), pickingListFileName(screenDate_, QStringLiteral(".csv")));
}

QCoro::Task<> PickingListScreen::print() { return printPickingList(this, document()); }

// Accepting, Escape and the window's close button all arrive here, which makes this the one place
// that can refuse to close.
void PickingListScreen::done(int result)
{
    // Closed mid-submission, the transfer would finish with no report and the list
    // could be submitted again.
    if (container_.notifier(transferProvider).state().isSubmitting)
        return;
    // Flushed before the base class hides the dialog and reports it finished, so the figures are
    // handed over before anyone waiting on the sheet goes on.
    sync_->flush();
    QDialog::done(result);
}

void PickingListScreen::showHelp() { showHelpDialog(this, QStringLiteral("Picking List"), pickingHelp()); }

} // namespace ravelin::restock
