/*
 * Turns codes read on a counting page into changes of the session's counts. handleScan() queues a
 * code, next() starts the oldest one when no Turn is alive, and handle() looks it up in the
 * session and picks the path: conflict, typed counts, acknowledgement, catalogue lookup or
 * refusal. The end of a Turn schedules next() again, which keeps the queue moving. Page, engine
 * and session can all change while a coroutine waits, so the paths look at them again after a wait
 * before they go on.
 */
#include "screens/stock_take/scan_handling.h"

#include "platform/detached_task.h"
#include "providers/alert_sound_provider.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/stock/stock_settings.h"
#include "providers/stock/stock_take_active_provider.h"
#include "screens/stock_take/scan_dialogs.h"
#include "screens/stock_take/session_pages.h"
#include "services/alert_sound_service.h"
#include "services/stock/stock_take_item_rules.h"
#include "state/provider_container.h"
#include "widgets/await_dialog.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ravelin::stock_take {

namespace {

// An absent barcode or SKU never equals a code. The comparison is exact, including upper and lower
// case.
bool matches(const std::optional<QString>& barcode, const std::optional<QString>& sku, const QString& code)
{
    return barcode == code || sku == code;
}

} // namespace

ScanHandling::ScanHandling(
    state::ProviderContainer& container, QString sessionId, QWidget* page, std::function<void()> refocus)
    : QObject(page), container_(container), sessionId_(std::move(sessionId)), page_(page), refocus_(std::move(refocus))
{
    // Kept live while the page is open, so the first code reads them as stored.
    ui::follow(this, container_, noAutoIncrementOnScanProvider, [this](bool on) { manualQuantities_ = on; });
    ui::follow(this, container_, disableBeepProvider, [this](bool off) { beepOff_ = off; });
    // Without a catalogue value an empty one stands in, and a cycle count then finds no product in
    // it.
    ui::follow(this, container_, allProductsUnfilteredProvider,
        [this](const state::AsyncValue<Catalogue>& catalogue) { catalogue_ = catalogue.valueOr({}); });
}

void ScanHandling::handleScan(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return;
    // A dialog open now waits for its person: the code is handled once it has closed.
    waiting_.append(trimmed);
    next();
}

// May be called at any time: it does nothing while a Turn is alive or the queue is empty, and
// starts at most one code.
void ScanHandling::next()
{
    if (busy_ > 0 || waiting_.isEmpty())
        return;
    // A QCoro task runs at once up to its first suspension, so handle() has raised busy_ before
    // this call returns and another next() cannot start a second code.
    platform::startDetached(handle(waiting_.takeFirst()), QStringLiteral("stock-take-scan"));
}

// busy_ is a number and not a flag because turns nest: a code whose dialog is open holds two, one
// from handle() and one from runDialog().
ScanHandling::Turn::Turn(ScanHandling* handling) : handling_(handling) { ++handling->busy_; }

// A coroutine can outlive the ScanHandling, hence the guarded pointer. next() is posted to the
// event loop, so it runs after the ending coroutine has unwound, and not at all if the object is
// gone by then.
ScanHandling::Turn::~Turn()
{
    if (!handling_)
        return;
    --handling_->busy_;
    QTimer::singleShot(0, handling_, &ScanHandling::next);
}

QCoro::Task<int> ScanHandling::runDialog(QDialog* dialog)
{
    const Turn turn(this);
    co_return co_await ui::awaitDialog(dialog);
}

QCoro::Task<> ScanHandling::handle(QString code)
{
    const Turn turn(this);
    const StockTakeActiveState* held = heldSession(container_, sessionId_);
    if (held) {
        const StockTakeItem* found = nullptr;
        for (const StockTakeItemRecord& record : held->items.records()) {
            if (matches(record->barcode, record->sku, code)) {
                found = record.get();
                break;
            }
        }
        if (found) {
            const QString device = container_.read(deviceIdProvider);
            // Copied before the waits below, since the session's records may change while a dialog
            // is open.
            const StockTakeItem item = *found;
            // The conflict question comes before the manual quantities setting. It needs a status
            // of counted and a known device other than this one; an item this device counted is
            // simply counted on.
            if (item.countedByDevice && *item.countedByDevice != device && item.status == StockTakeItemStatus::counted) {
                co_await resolveConflict(item);
            } else if (manualQuantities_) {
                QList<StockTakeItem> variants;
                for (const StockTakeItemRecord& record : held->items.records()) {
                    if (record->productId == item.productId)
                        variants.append(*record);
                }
                co_await selectVariants(variants);
            } else {
                co_await acknowledge(item);
            }
        } else if (held->session.type == StockTakeType::cycleCount) {
            co_await cycleCountScan(code);
        } else {
            reject(QStringLiteral("Not in today's check: ") + code);
        }
    }
}

QCoro::Task<> ScanHandling::acknowledge(StockTakeItem item)
{
    // Lets the code after the wait find out whether this object still exists before it touches a
    // member.
    QPointer self(this);
    auto* sheet = new ScanAcknowledgementSheet(item, page_);
    // Counted as the sheet is confirmed, so that the row shows the count in the repaint
    // the sheet's going brings, not turns of the event loop later.
    connect(sheet, &QDialog::accepted, this, [this, sheet, variantId = item.variantId] {
        const qint64 adding = sheet->adding();
        if (adding > 0 && stillHeld())
            platform::startDetached(
                container_.notifier(stockTakeActiveProvider).addToCount(variantId, adding), QStringLiteral("stock-take-count"));
    });
    co_await runDialog(sheet);
    if (!self || !page_)
        co_return;
    refocus_();
}

QCoro::Task<> ScanHandling::selectVariants(QList<StockTakeItem> items)
{
    QPointer self(this);
    auto* dialog = new VariantSelectorDialog(items, page_);
    QList<std::pair<QString, qint64>> counts;
    // Cancelling leaves counts empty. The reference stays valid during the wait because counts
    // lives in the suspended coroutine's frame.
    connect(dialog, &QDialog::accepted, this, [dialog, &counts] { counts = dialog->counts(); });
    co_await runDialog(dialog);
    if (!self || !page_)
        co_return;
    // With nothing to write, the session is not checked, so a cancelled dialog brings up no
    // message about it.
    if (!counts.isEmpty() && !stillHeld())
        co_return;
    StockTakeActiveNotifier& engine = container_.notifier(stockTakeActiveProvider);
    for (const auto& [variantId, quantity] : counts)
        platform::startDetached(engine.updateCount(variantId, quantity), QStringLiteral("stock-take-count"));
    refocus_();
}

QCoro::Task<> ScanHandling::resolveConflict(StockTakeItem item)
{
    QPointer self(this);
    auto* dialog = new ConflictDialog(item, item.countedQty.value_or(1), page_);
    // Stays empty on cancel, which keeps a cancelled dialog apart from an answer of 0.
    std::optional<qint64> quantity;
    connect(dialog, &QDialog::accepted, this, [dialog, &quantity] { quantity = dialog->quantity(); });
    co_await runDialog(dialog);
    if (!self || !page_)
        co_return;
    if (quantity && stillHeld())
        platform::startDetached(container_.notifier(stockTakeActiveProvider).updateCount(item.variantId, *quantity),
            QStringLiteral("stock-take-count"));
    refocus_();
}

QCoro::Task<> ScanHandling::cycleCountScan(QString code)
{
    QPointer self(this);
    StockTakeActiveNotifier& engine = container_.notifier(stockTakeActiveProvider);
    const StockTakeActiveState* held = heldSession(container_, sessionId_);
    if (!held)
        co_return;
    const QString locationId = held->session.locationId;
    // A local copy, because a catalogue update may replace catalogue_ during the waits below while
    // product and variant still refer into this one.
    const Catalogue catalogue = catalogue_;
    for (const ProductRecord& product : catalogue) {
        for (const ProductVariant& variant : product->variants) {
            if (!matches(variant.barcode, variant.sku, code))
                continue;
            // Already in the session under a barcode or SKU changed since: counted on
            // like any matched item, so its count is not replaced by 1.
            if (const StockTakeItem* inSession = held->items.find(variant.id)) {
                co_await acknowledge(*inSession);
                co_return;
            }
            StockTakeItem item = makeStockTakeItem(*product, variant, locationId, container_.read(clockProvider)());
            // Awaited, unlike the count that follows: the item has to be in the session before 1
            // can be added to it.
            co_await engine.addCycleCountItem(item);
            if (!self || !page_ || !stillHeld())
                co_return;
            platform::startDetached(engine.addToCount(item.variantId, 1), QStringLiteral("stock-take-count"));
            ui::showTransientMessage(page_, item.productTitle + QStringLiteral(" \u2014 ") + item.variantTitle
                    + QStringLiteral(": 1 counted"),
                ui::MessageTone::Normal, 1000);
            co_return;
        }
    }
    reject(QStringLiteral("Product not found in catalogue: ") + code);
}

// Not a plain query, since a failed check shows a message. Callers test first whether there is
// anything to write.
bool ScanHandling::stillHeld()
{
    if (heldSession(container_, sessionId_))
        return true;
    if (page_)
        ui::showTransientMessage(page_, kNotOpenHere, ui::MessageTone::Error, 3000);
    return false;
}

// The message appears whatever the beep setting; only the sound depends on it.
void ScanHandling::reject(const QString& message)
{
    if (!page_)
        return;
    ui::showTransientMessage(page_, message, ui::MessageTone::Error, 3000);
    if (!beepOff_)
        container_.read(alertSoundServiceProvider)->playScanRejected();
}

} // namespace ravelin::stock_take
