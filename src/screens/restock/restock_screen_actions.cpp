/*
 * Carries out what the user can do with a prepared restock list: save it as a draft, write its
 * stock levels back, export or print it, add a line by hand, choose the since date and move on to
 * the picking list. The list in lines_, its index_ and the filters are the common source:
 * transferLines turns them into transfer items for the picking list and, through pickingDocument,
 * for the exports and print. The two locations come from the transfer provider. The longer actions
 * are coroutines that can outlive the screen or its list, so they check a QPointer, and where
 * needed lines_, again after each wait.
 */
#include "screens/restock/restock_screen.h"

#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/background_failures.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/platform_providers.h"
#include "providers/device_providers.h"
#include "providers/stock/restock_boxes.h"
#include "providers/stock/restock_session_writes.h"
#include "providers/stock/transfer_provider.h"
#include "screens/restock/manual_add_sheet.h"
#include "screens/restock/picking_list_output.h"
#include "screens/restock/picking_list_screen.h"
#include "screens/restock/restock_session_keeper.h"
#include "screens/restock/suggestion_list.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_exception.h"
#include "state/provider_container.h"
#include "utils/stock/stock_level_records.h"
#include "utils/stock/transfer_documents.h"
#include "widgets/await_dialog.h"
#include "widgets/dialog_title.h"
#include "widgets/help_dialog.h"
#include "widgets/plain_label.h"
#include "widgets/transient_message.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ravelin::restock {

namespace {

// Each section pairs a title with one body string. Bullets and numbered steps are lines inside
// that string, separated by \n, so a new step goes into the existing body and not into a section
// of its own.
QList<HelpSection> restockHelp()
{
    return {
        {QStringLiteral("Purpose"),
            QStringLiteral("The Restock screen helps you move stock from the warehouse (storage) to the shop. It "
                           "automatically suggests products that are out of stock, have been sold recently, or whose shop "
                           "stock is at or below their MinStock level.")},
        {QStringLiteral("Columns"),
            QStringLiteral("\u2022 Storage \u2014 current qty in the source (warehouse) location.\n"
                           "\u2022 Shop \u2014 current qty at the destination (shop).\n"
                           "\u2022 Sold \u2014 bottles sold since the last restock date.\n"
                           "\u2022 Min Stock \u2014 total minimum stock (all locations) before a supplier reorder is "
                           "needed. Editable and saved to Shopify.\n"
                           "\u2022 Max Normal \u2014 target shop level for normal periods. Editable and saved to Shopify.\n"
                           "\u2022 Max Christmas \u2014 target shop level for Nov\u2013Dec. Editable and saved to Shopify.\n"
                           "\u2022 Transfer \u2014 qty to move in this transfer.")},
        {QStringLiteral("Workflow"),
            QStringLiteral("1. Select source (warehouse) and destination (shop) locations.\n"
                           "2. Choose the date range for sold items.\n"
                           "3. Tap \"Find Items to Restock\" to build the suggestion list.\n"
                           "4. Adjust quantities as needed. Correct any found-stock discrepancies.\n"
                           "5. Tap \"Picking List\" to proceed to the transfer confirmation.")},
        {QStringLiteral("Saving Stock Levels"),
            QStringLiteral("Use the overflow menu (\u22ee) \u2192 \"Save max levels\" to push edited Min/Max Stock values "
                           "back to Shopify metafields so all devices see the updated values.")},
        {QStringLiteral("Hiding Columns"),
            QStringLiteral("Use the \"Min/Max\" chip in the filter bar to hide the Min Stock, Max Normal and Max "
                           "Christmas columns. This gives more space when you only need to review transfer quantities.")},
        {QStringLiteral("Min Stock vs Max Stock"),
            QStringLiteral("Min Stock is the combined total across ALL locations. When total stock falls below this, a "
                           "supplier reorder is due. Max Normal/Christmas is only about the shop fill level for "
                           "warehouse\u2192shop transfers.")},
        {QStringLiteral("Reorder Column"),
            QStringLiteral("The cart icon at the end of each row lets you quickly add that product to a supplier reorder "
                           "cart. If the product has one mapped supplier, it is added immediately with a suggested case "
                           "quantity based on Min Stock. If there are multiple suppliers, you will be prompted to choose "
                           "one. A \"View orders\" link in the confirmation snackbar takes you to the Reorder screen.")},
    };
}

} // namespace

void RestockScreen::showHelp() { showHelpDialog(this, QStringLiteral("Restock Transfer"), restockHelp()); }

// Yields an empty list when there are no lines or no index, which pickingDocument takes as nothing
// to export. Which lines take part, and in what order, is decided by transferLineIndexes from the
// current filters.
QList<TransferItem> RestockScreen::transferLines() const
{
    QList<TransferItem> items;
    if (!lines_ || !index_)
        return items;
    // The indexes are positions in *lines_, so the index passed here has to belong to that same
    // list.
    for (const int i : transferLineIndexes(*lines_, *index_, filters_)) {
        const SuggestedItem& line = (*lines_)[i];
        // product is dereferenced, so a line chosen for transfer must have one set. The stock
        // figures come from the line as it stands now.
        items.append({*line.product, line.variant, line.quantity, line.fromStock, line.toStock, line.foundStock});
    }
    return items;
}

// Saves through the session keeper and reports the outcome, provided the screen still exists when
// the save ends.
QCoro::Task<> RestockScreen::saveDraft()
{
    QPointer self(this);
    try {
        co_await keeper_->save();
    } catch (const RestockSessionGone&) {
        // The session is gone, so neither the saved nor the failed message would fit; the method
        // ends silently.
        co_return;
    } catch (...) {
        if (self)
            ui::showTransientMessage(
                this, QStringLiteral("Save failed: ") + failureText(std::current_exception()), ui::MessageTone::Error);
        co_return;
    }
    if (self)
        ui::showTransientMessage(this, QStringLiteral("Draft saved"));
}

// Writes the edited levels to Shopify and marks them as saved only after the call has succeeded;
// after a failure the lines stay unmarked, so a later attempt can pick them up again.
QCoro::Task<> RestockScreen::saveMaxLevels()
{
    // savingLevels_ stays set across the wait, so a second call made meanwhile returns at once and
    // does not send the same records twice.
    if (savingLevels_ || !lines_)
        co_return;
    QPointer self(this);
    savingLevels_ = true;
    redraw();
    const std::shared_ptr<ShopifyCatalogueApi> api = container_.read(shopifyCatalogueApiProvider);
    // The records are taken before the wait and used again afterwards, both for marking and for
    // the count in the message. If there are none, no request is sent and no message appears.
    const QList<StockLevelUpdate> records = maxLevelsToSave(*lines_);
    if (!api) {
        ui::showTransientMessage(this, QStringLiteral("Not connected to Shopify."));
    } else if (!records.isEmpty()) {
        try {
            co_await api->saveMaxStockLevels(records);
            // The list may have been cleared during the wait even though the screen is still
            // there, so both are checked before the lines are touched.
            if (self && self->lines_) {
                markLevelsSaved(*self->lines_, records);
                ui::showTransientMessage(self, QStringLiteral("Saved stock levels for ") + QString::number(records.size())
                        + (records.size() == 1 ? QStringLiteral(" product") : QStringLiteral(" products")));
                self->list_->allLinesUpdated();
            }
        } catch (...) {
            if (self)
                ui::showTransientMessage(self,
                    QStringLiteral("Save maxes failed: ") + failureText(std::current_exception()), ui::MessageTone::Error);
        }
    }
    // Success, failure, no connection and nothing to save all meet here, so the flag is cleared on
    // every path where the screen survives. An early return above would leave saving blocked.
    if (!self)
        co_return;
    savingLevels_ = false;
    redraw();
}

// Hands the lines over, saves the session, starts the level write-back and then waits for the
// picking list. Only an accepted picking list clears the screen for the next restock; a cancelled
// one leaves the list and the since date as they were.
QCoro::Task<> RestockScreen::goToPickingList()
{
    const TransferState transfer = container_.notifier(transferProvider).state();
    // A transfer needs two different locations: with the same id on both sides nothing is stored,
    // saved or opened.
    if (!lines_ || !transfer.fromLocation || !transfer.toLocation || transfer.fromLocation->id == transfer.toLocation->id)
        co_return;
    QPointer self(this);
    // The failure handler below can run after the screen has been destroyed, so it uses this local
    // reference and does not reach container_ through this.
    state::ProviderContainer& container = container_;
    // The picking list is constructed with the container and not with the lines, so they are put
    // into the transfer provider before it opens.
    container.notifier(transferProvider).setItems(transferLines());
    // The explicit save that follows covers the current state, so a pending autosave is called off
    // first.
    keeper_->cancelAutosave();
    try {
        co_await keeper_->save();
    } catch (const RestockSessionGone&) {
        // Submitted or discarded on another device: the screen has been told.
        co_return;
    } catch (...) {
        // The picking list opens all the same; the next save writes the session.
        reportCurrentFailure(container, QStringLiteral("The restock list could not be saved before the picking list"),
            QStringLiteral("restock-session"));
    }
    // A reset during the save removes the lines, and then there is nothing left to pick.
    if (!self || !self->lines_)
        co_return;
    if (const std::shared_ptr<ShopifyCatalogueApi> api = container.read(shopifyCatalogueApiProvider)) {
        const QList<StockLevelUpdate> levels = levelsToWriteBack(*self->lines_);
        if (!levels.isEmpty()) {
            // The write is started without being awaited, so the picking list opens without delay.
            // It goes out before the dialog, and therefore also when the user then cancels. The
            // lambda takes its values as parameters because a coroutine's frame keeps its
            // parameters, while captures would vanish with the temporary lambda at the first
            // suspension.
            startReportedWrite(container,
                [](std::shared_ptr<ShopifyCatalogueApi> api, QList<StockLevelUpdate> levels) -> QCoro::Task<> {
                    co_await api->saveMaxStockLevels(std::move(levels));
                }(api, levels),
                QStringLiteral("The maximum stock levels could not be written back to the online store"),
                QStringLiteral("restock levels write-back"));
        }
    }
    auto* sheet = new PickingListScreen(container, self);
    sheet->setObjectName(QStringLiteral("pickingList"));
    const int result = co_await ui::awaitDialog(sheet);
    if (!self || result != QDialog::Accepted)
        co_return;
    // With sinceDate_ emptied, the date picker falls back on this freshly read restock date.
    self->lastRestock_ = readLastRestockDate(container);
    self->sinceDate_.reset();
    self->reset();
    const state::AsyncValue<QList<ShopifyLocation>> locations = container.read(locationsProvider);
    // Defaults are applied only if the locations are already loaded; this does not wait for them.
    if (locations.valueOrNull())
        self->applyDefaultLocations(*locations.valueOrNull());
    // Runs detached and is given the container, not the screen, so closing the screen does not
    // matter to it.
    platform::startDetached(dropRestockSession(container), QStringLiteral("restock session drop"));
}

// Gives nullopt when no line is due for transfer or either location is not chosen, and the exports
// and print then do nothing.
std::optional<PickingListDocument> RestockScreen::pickingDocument() const
{
    QList<TransferItem> items = transferLines();
    const TransferState& transfer = container_.notifier(transferProvider).state();
    if (items.isEmpty() || !transfer.fromLocation || !transfer.toLocation)
        return std::nullopt;
    return PickingListDocument{container_.read(clockProvider)(), *transfer.fromLocation, *transfer.toLocation, std::move(items)};
}

QCoro::Task<> RestockScreen::exportPdf()
{
    if (std::optional<PickingListDocument> document = pickingDocument()) {
        // The name is made before the call because the document is moved from there, and arguments
        // have no fixed order of evaluation. It uses the document's own date, so both agree.
        const QString name = restockListFileName(document->date, QStringLiteral(".pdf"));
        co_await exportPickingListPdf(container_, this, std::move(*document), name);
    }
}

QCoro::Task<> RestockScreen::exportCsv()
{
    if (std::optional<PickingListDocument> document = pickingDocument()) {
        const QString name = restockListFileName(document->date, QStringLiteral(".csv"));
        co_await exportPickingListCsv(container_, this, std::move(*document), name);
    }
}

QCoro::Task<> RestockScreen::print()
{
    if (std::optional<PickingListDocument> document = pickingDocument())
        co_await printPickingList(this, std::move(*document));
}

void RestockScreen::openManualAdd()
{
    const TransferState& transfer = container_.notifier(transferProvider).state();
    if (!transfer.fromLocation || !transfer.toLocation)
        return;
    // held has to stay in scope as long as catalogue is used, since the pointer is obtained from
    // it. If the products are not loaded, the sheet gets an empty catalogue.
    const state::AsyncValue<Catalogue> held = container_.read(productsProvider);
    const Catalogue* catalogue = held.valueOrNull();
    // Variant ids already in the list, so the sheet can tell them from new ones; the set is empty
    // when there is no list yet.
    QSet<QString> listed;
    if (lines_) {
        for (const SuggestedItem& line : *lines_)
            listed.insert(line.variantId());
    }
    QPointer self(this);
    auto* sheet = new ManualAddSheet(catalogue ? *catalogue : Catalogue(), transfer.fromLocation->id,
        transfer.toLocation->id, listed,
        [self](const ProductRecord& product, const ProductVariant& variant) {
            if (self)
                self->addManualItem(product, variant);
        },
        this);
    sheet->setObjectName(QStringLiteral("manualAddSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

// Opens without blocking; the choice arrives later through chooseSinceDate, and cancelling changes
// nothing.
void RestockScreen::pickSinceDate()
{
    const QDateTime now = container_.read(clockProvider)();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("sinceDatePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(ui::dialogTitle(QStringLiteral("Show orders since this date"), dialog));
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setDateRange(QDate(2020, 1, 1), now.date());
    // The first date available wins: the one chosen, then the last restock, then 30 days back.
    // With neither set on 30 June at noon, the calendar opens on 31 May.
    const QDateTime start = sinceDate_ ? *sinceDate_ : lastRestock_ ? *lastRestock_ : now.addSecs(-30LL * 24 * 3600);
    calendar->setSelectedDate(start.date());
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QPointer self(this);
    connect(buttons, &QDialogButtonBox::accepted, dialog, [self, dialog, calendar] {
        // The date is read before accept closes the dialog, which is set to delete itself on
        // closing.
        const QDate picked = calendar->selectedDate();
        dialog->accept();
        // The day becomes local midnight, so picking 14 May passes 14 May 00:00 and includes that
        // whole day.
        if (self)
            self->chooseSinceDate(QDateTime(picked, QTime(0, 0)));
    });
    layout->addWidget(buttons);
    dialog->open();
}

} // namespace ravelin::restock
