#include "screens/suppliers/supplier_cards.h"

namespace ravelin::suppliers {

QList<SupplierCardView> SupplierCards::make(
    const QList<Supplier>& shown, const SupplierCardFigures& figures, const QDateTime& now)
{
    static const Checks kNoChecks{};
    const qint64 nowMs = now.toMSecsSinceEpoch();
    ++made_;
    QList<SupplierCardView> cards;
    cards.reserve(shown.size());
    for (const Supplier& supplier : shown) {
        Kept& entry = kept_[supplier.id];
        if (entry.supplier != supplier)
            entry = Kept{supplier, supplierOwnLines(supplier), std::nullopt, std::nullopt, {}, 0};
        entry.made = made_;
        const int productCount = figures.productCounts.value(supplier.id);
        if (entry.productCount != productCount) {
            entry.view.chips = detailChips(supplier, productCount);
            entry.productCount = productCount;
        }
        const auto checks = figures.latestChecks.constFind(supplier.id);
        const Checks& latest = checks == figures.latestChecks.cend() ? kNoChecks : *checks;
        if (entry.checks != latest || !entry.compliance.window.holdsAt(nowMs)) {
            entry.compliance = complianceStanding(SupplierCompliance::of(supplier, figures.latestChecks, std::nullopt), nowMs);
            entry.checks = latest;
        }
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
