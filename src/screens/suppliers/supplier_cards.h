#pragma once

#include "screens/suppliers/supplier_card_view.h"

#include <QHash>
#include <QList>

#include <array>
#include <optional>

namespace ravelin::suppliers {

// Makes the suppliers list's cards from the figures, keeping from the last list made
// each card's parts whose sources are unchanged: a supplier's own lines while the
// supplier is equal, its chips while its product count is too, its compliance part while
// its latest checks are equal and their review standings hold. So a list made again
// after a change of one source makes again only what that change touched.
class SupplierCards {
public:
    QList<SupplierCardView> make(const QList<Supplier>& shown, const SupplierCardFigures& figures, const QDateTime& now);

private:
    // Copies of the latest checks a compliance part was made from, by kind: the figures'
    // own may be let go before the next list is made.
    using Checks = std::array<std::optional<DueDiligenceCheck>, 3>;

    // One card's parts with what they were made from; none of a part not yet made.
    struct Kept {
        std::optional<Supplier> supplier;
        SupplierCardView view;
        std::optional<int> productCount;
        std::optional<Checks> checks;
        ComplianceStanding compliance;
        // The last list made that showed it.
        quint64 made = 0;
    };

    QHash<QString, Kept> kept_;
    quint64 made_ = 0;
};

// One supplier's card made afresh, as a list made with nothing kept makes it.
SupplierCardView supplierCardView(const Supplier& supplier, const SupplierCardFigures& figures, const QDateTime& now);

} // namespace ravelin::suppliers
