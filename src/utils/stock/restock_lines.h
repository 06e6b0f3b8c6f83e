#pragma once

#include "models/online_store/catalogue.h"
#include "models/stock/restock_item.h"
#include "models/suppliers/supplier.h"
#include "utils/stock/supplier_restock_suggestions.h"
#include "utils/suppliers/restock_offers.h"

#include <QDateTime>
#include <QHash>
#include <QList>

#include <optional>

namespace ravelin {

// The lines of the list by id, and the first line of each variant whose supplier was
// chosen by hand. The list must outlive the lookup, which keys on the ids it holds.
class RestockLineLookup {
public:
    explicit RestockLineLookup(const QList<RestockItem>& lines);
    const RestockItem* line(QStringView id) const { return byId_.value(id); }
    const RestockItem* chosenFor(QStringView variantId) const { return chosen_.value(variantId); }

private:
    QHash<QStringView, const RestockItem*> byId_;
    QHash<QStringView, const RestockItem*> chosen_;
};

// Where a variant's line goes: at the cheapest supplier, unless the variant's line has
// a supplier chosen by hand and none is at the cheapest; then on that line, priced from
// its supplier's offer. A line already there keeps its basis.
struct RestockPlacement {
    std::optional<SupplierOffer> cheapest;
    std::optional<SupplierOffer> offer;
    std::optional<QString> supplierId;
    bool byBottle = false;
    bool chosenIsCheapest = true;
    QString lineId; // the variant's line at the supplier

    // The suggested quantity for the stock and level, in the placement's units.
    qint64 suggestedQty(qint64 stock, qint64 level) const;
};
RestockPlacement placementFor(const QString& variantId, const QList<SupplierOffer>& offers,
    const RestockLineLookup& lines, const QList<Supplier>& suppliers);

// Who makes new lines, and when.
struct RestockAuthor {
    std::optional<QString> userName;
    QString deviceId;
    QDateTime now;
};

// What a new line is judged by.
struct RestockFigures {
    qint64 stock = 0;
    qint64 level = 0;
    RestockReason reason = RestockReason::manual;
    RestockSource source = RestockSource::list;
    qint64 soldQty = 0;
};

// A new line of the variant at its placement, its quantity the suggestion.
RestockItem newRestockLine(const ShopifyProduct& product, const ProductVariant& variant,
    const RestockPlacement& placement, const RestockFigures& figures, const RestockAuthor& author);

// The lines generation makes of the suggestions, placed against the current list.
QList<RestockItem> generatedRestockLines(const QList<RestockSuggestion>& suggestions, const RestockOffers& offers,
    const QList<RestockItem>& current, const QList<Supplier>& suppliers, const RestockAuthor& author);

} // namespace ravelin
