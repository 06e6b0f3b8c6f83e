// The review steps of the invoice import session: the purchase-order choice, the lines
// needing action and the price review.
#include "providers/purchasing/invoice_import_session.h"

#include "providers/purchasing/purchasing_settings.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "state/provider_container.h"

namespace ravelin {

QList<SupplierOrder> InvoiceImportSession::offeredOrders() const
{
    return offeredPurchaseOrders(container_.read(supplierOrdersProvider), supplierId_);
}

void InvoiceImportSession::setPoMode(PoMode mode)
{
    // Asks for no draft save, unlike setAddToCatalogue().
    update([mode](InvoiceImportState& s) { s.poMode = mode; });
}

void InvoiceImportSession::selectPurchaseOrder(const QString& orderId)
{
    update([&orderId](InvoiceImportState& s) { s.selectedPoId = orderId; });
}

void InvoiceImportSession::setAddToCatalogue(const QString& productName, bool add)
{
    // Keyed by product name, so lines with the same name share one tick.
    update([&](InvoiceImportState& s) { s.addToCatalogue.insert(productName, add); });
    saveDraft();
}

// Counts the lines not yet linked whose tick is on; with none the text is empty. An unknown
// supplier is passed on as an empty name.
QString InvoiceImportSession::productsToCreateLine() const
{
    qsizetype ticked = 0;
    for (const InvoiceLine& line : state_.lines) {
        if (!isLinkedLine(line) && addToCatalogueTick(state_.addToCatalogue, line.productName))
            ++ticked;
    }
    if (ticked == 0)
        return {};
    const std::optional<Supplier> found = supplier();
    return productsToCreateText(ticked, found ? found->name : QString());
}

pricing::RoundMode InvoiceImportSession::roundMode() const
{
    return invoiceRoundMode(container_.read(invoicePriceRoundingModeProvider));
}

void InvoiceImportSession::setRoundMode(pricing::RoundMode mode)
{
    // The mode is stored by name, looked up by its enum value, so kRoundModeNames must stay in the
    // order of the enum. The setting lives outside state_, hence the explicit changed().
    container_.notifier(invoicePriceRoundingModeProvider).set(QLatin1String(pricing::kRoundModeNames[size_t(mode)]));
    emit changed();
}

bool InvoiceImportSession::applySmallRises() const { return container_.read(applySmallPriceRisesProvider); }

void InvoiceImportSession::setIgnoreSmallRises(bool ignore)
{
    // Stored the other way round: ignoring small rises saves "apply" as false.
    container_.notifier(applySmallPriceRisesProvider).set(!ignore);
    emit changed();
}

QList<qsizetype> InvoiceImportSession::priceReviewPositions() const
{
    QList<qsizetype> shown;
    for (qsizetype i = 0; i < state_.lines.size(); ++i) {
        if (isPriceReviewLine(state_.lines.at(i)))
            shown.append(i);
    }
    return shown;
}

// A position outside the list is ignored. saveNow picks between saving the draft at once, as for
// prices and costs, and saveDraftSoon(), as for the update ticks.
void InvoiceImportSession::changeLine(qsizetype line, const std::function<void(InvoiceLine&)>& change, bool saveNow)
{
    if (line < 0 || line >= state_.lines.size())
        return;
    update([&](InvoiceImportState& s) { change(s.lines[line]); });
    if (saveNow)
        saveDraft();
    else
        saveDraftSoon();
}

void InvoiceImportSession::pickSellPrice(qsizetype line, double price)
{
    const pricing::RoundMode mode = roundMode();
    const bool small = applySmallRises();
    // The ravelin:: prefix is needed: inside the class the member of the same name hides the free
    // function.
    changeLine(line, [&](InvoiceLine& l) { ravelin::pickSellPrice(l, price, mode, small); }, true);
}

void InvoiceImportSession::setCostOverride(qsizetype line, std::optional<double> cost)
{
    changeLine(line, [&](InvoiceLine& l) { l.overrideCostPrice = cost; }, true);
}

void InvoiceImportSession::clearSellOverride(qsizetype line)
{
    changeLine(line, [](InvoiceLine& l) { ravelin::clearSellOverride(l); }, true);
}

void InvoiceImportSession::correctPackSize(qsizetype line, std::optional<qint64> packSize)
{
    if (line < 0 || line >= state_.lines.size())
        return;
    update([&](InvoiceImportState& s) {
        ravelin::correctPackSize(s.lines[line], packSize);
        if (packSize)
            s.packOverrides.insert(line, *packSize);
        else
            s.packOverrides.remove(line);
        // Allocations set up with the former pack size no longer count as initialised.
        s.allocationsInitialised = false;
    });
    saveDraft();
}

void InvoiceImportSession::setUpdateCost(qsizetype line, bool update)
{
    changeLine(line, [update](InvoiceLine& l) { l.updateCostPrice = update; }, false);
}

void InvoiceImportSession::setUpdateSell(qsizetype line, bool update)
{
    changeLine(line, [update](InvoiceLine& l) { l.updateSellPrice = update; }, false);
}

void InvoiceImportSession::selectAllReview()
{
    const pricing::RoundMode mode = roundMode();
    const bool small = applySmallRises();
    // The positions are taken before the update, so changing one line cannot alter which others
    // are visited.
    const QList<qsizetype> shown = priceReviewPositions();
    update([&](InvoiceImportState& s) {
        for (const qsizetype i : shown)
            ravelin::selectAllReview(s.lines[i], mode, small);
    });
    saveDraftSoon();
}

void InvoiceImportSession::selectNoneReview()
{
    const QList<qsizetype> shown = priceReviewPositions();
    update([&](InvoiceImportState& s) {
        for (const qsizetype i : shown) {
            // Clears both ticks on the reviewed lines and leaves prices, overrides and lines
            // outside the review as they are.
            s.lines[i].updateCostPrice = false;
            s.lines[i].updateSellPrice = false;
        }
    });
    saveDraftSoon();
}

} // namespace ravelin
