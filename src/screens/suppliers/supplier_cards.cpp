/*
 * Turns suppliers and the shared figures into card views, one per supplier in the order given.
 * Each pass takes the next number from made_, stamps the entries it touches, then drops those with
 * an older stamp, so the cache holds the suppliers of the last pass. The single-card function runs
 * the same pass on a fresh object.
 */
#include "screens/suppliers/supplier_cards.h"

namespace ravelin::suppliers {

namespace {

using LatestOfEachKind = std::array<const DueDiligenceCheck*, 3>;

// Compares by value, since the kept checks are copies. A kind present on one side alone counts as
// a change.
bool sameChecks(const std::optional<std::array<std::optional<DueDiligenceCheck>, 3>>& kept, const LatestOfEachKind& latest)
{
    if (!kept)
        return false;
    for (std::size_t kind = 0; kind < latest.size(); ++kind) {
        const std::optional<DueDiligenceCheck>& held = (*kept)[kind];
        if (bool(held) != bool(latest[kind]) || (held && !(*held == *latest[kind])))
            return false;
    }
    return true;
}

} // namespace

QList<SupplierCardView> SupplierCards::make(
    const QList<Supplier>& shown, const SupplierCardFigures& figures, const QDateTime& now)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    ++made_;
    QList<SupplierCardView> cards;
    cards.reserve(shown.size());
    for (const Supplier& supplier : shown) {
        Kept& entry = kept_[supplier.id];
        // The fresh entry has no product count and no checks, so both tests below fail and those
        // parts are made again.
        if (entry.supplier != supplier)
            entry = Kept{supplier, supplierOwnLines(supplier), std::nullopt, std::nullopt, {}, 0};
        entry.made = made_;
        const int productCount = figures.productCounts.value(supplier.id);
        if (entry.productCount != productCount) {
            entry.view.chips = detailChips(supplier, productCount);
            entry.productCount = productCount;
        }
        const LatestOfEachKind latest = figures.latestChecks.forSupplier(supplier.id);
        // Equal checks are not enough: time alone can carry nowMs out of the window.
        if (!sameChecks(entry.checks, latest) || !entry.compliance.window.holdsAt(nowMs)) {
            entry.compliance = complianceStanding(SupplierCompliance::of(supplier, figures.latestChecks, std::nullopt), nowMs);
            Checks copies;
            for (std::size_t kind = 0; kind < latest.size(); ++kind) {
                if (latest[kind])
                    copies[kind] = *latest[kind];
            }
            entry.checks = std::move(copies);
        }
        // Taken again on each pass, as they depend on the figures and now.
        entry.view.standing = standingLine(entry.compliance, figures.standingOf(supplier.id), now);
        entry.view.outstanding = figures.outstandingOf(supplier.id);
        cards.append(entry.view);
    }
    // Suppliers no longer shown are let go.
    kept_.removeIf([this](const QHash<QString, Kept>::iterator& it) { return it->made != made_; });
    return cards;
}

SupplierCardView supplierCardView(const Supplier& supplier, const SupplierCardFigures& figures, const QDateTime& now)
{
    return SupplierCards().make({supplier}, figures, now).first();
}

} // namespace ravelin::suppliers
