#pragma once

#include "models/accounts/location_role_config.h"
#include "models/online_store/catalogue.h"
#include "models/online_store/shopify_location.h"
#include "models/purchasing/invoice_line.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QString>

#include <optional>

// Where the bottles of an imported invoice go: the receipt mode, the seeding of each
// line's rows of location and bottles, and the rules of editing those rows. Pure
// computation over values.
namespace ravelin {

// Where stock is received; the stored setting holds the value's name.
enum class ReceiptMode { warehouse, shop, split };
// How a split is filled: the shop topped up to its maximum, or everything to the
// warehouse with the shop's share typed by hand.
enum class SplitFill { toMax, manual };

// The mode whose name the text is; any other text, the empty one included, is split.
ReceiptMode receiptModeFromName(const QString& name);
QString receiptModeName(ReceiptMode mode);
// "Warehouse", "Shop", "Split WH + Shop"; "Auto (to Max)", "Manual".
QString receiptModeLabel(ReceiptMode mode);
QString splitFillLabel(SplitFill fill);

// One allocation row: bottles of a line going to an online-store location.
struct LocationAlloc {
    QString locationId;
    qint64 qty = 0;

    bool operator==(const LocationAlloc&) const = default;
};
using LineAllocation = QList<LocationAlloc>;

// A row never holds more bottles than this.
inline constexpr qint64 kMaxAllocationQty = 99'999;

// The default receiving location among the locations loaded: the setting when it names
// one of them, else the warehouse role's default among them, else the only location;
// none when no location is loaded.
std::optional<QString> defaultReceivingLocation(
    const QList<ShopifyLocation>& locations, const QString& setting, const LocationRoleConfig& roles);

// The shop's maximum for a variant and the bottles it holds now.
struct ShopRoom {
    qint64 max = 0;
    qint64 current = 0;
};

// Each variant of a catalogue with its product, for looking up the shop's room.
class ShopRoomIndex {
public:
    ShopRoomIndex() = default;
    // Every variant of the catalogue, or only those named (the lines' variants).
    ShopRoomIndex(const Catalogue& catalogue, int month, const std::optional<QSet<QString>>& only = std::nullopt);

    // The room of the line's variant at the shop location (no stock level there counts
    // 0); a line not linked, or linked to a variant not in the catalogue, gets the
    // default maximum for its name and unit size and no stock.
    ShopRoom roomFor(const InvoiceLine& line, const QString& shopLocation) const;

private:
    struct Place {
        ProductRecord product;
        qsizetype variant = 0;
    };
    QHash<QString, Place> variants_;
    int month_ = 1;
};

// What every line is seeded from.
struct AllocationPlaces {
    ReceiptMode mode = ReceiptMode::split;
    SplitFill fill = SplitFill::toMax;
    std::optional<QString> defaultLocation;
    // Set and non-empty only.
    std::optional<QString> shopLocation;
};

// The line's rows for T bottles: one row to the default (warehouse) or to the shop, or,
// split, the default location's share then the shop's. The shop's share is its room up
// to its maximum when `topUp` and the fill is toMax, else 0. No rows when T is below
// 1 (unless `keepEmpty`) or when the place needed is unknown. T is held to
// kMaxAllocationQty, the most a row holds.
LineAllocation seedLineAllocation(qint64 total, const InvoiceLine& line, const AllocationPlaces& places,
    const ShopRoomIndex& rooms, bool topUp, bool keepEmpty = false);

// The line is linked to a shop variant.
bool isLinkedLine(const InvoiceLine& line);
// The line waits for its quantity to be confirmed.
bool needsQtyAttention(const InvoiceLine& line);

// Some line to be received (ticked, at least 1 bottle) has no list, an empty list, or
// no row of at least 1 bottle.
bool hasInvalidAllocations(const QList<InvoiceLine>& lines, const QList<LineAllocation>& allocations);

// With exactly two rows, the other row takes the rest of T (held to 0..T); gives the
// position of the row changed, or none.
std::optional<qsizetype> autoBalanceSplit(LineAllocation& rows, qsizetype edited, qint64 value, qint64 total);
// Appends a row at the preferred location when it is loaded and the line does not use
// it, else at the first location the line does not use, with the bottles still
// unallocated (held to 0..kMaxAllocationQty); false when every location is used.
bool addAllocationRow(LineAllocation& rows, const QList<ShopifyLocation>& locations, qint64 total,
    const std::optional<QString>& preferred = std::nullopt);
// The locations a row may pick: its own and those no other row of the line uses, in
// the store's order.
QList<ShopifyLocation> allocationChoices(
    const LineAllocation& rows, qsizetype row, const QList<ShopifyLocation>& locations);
// The location's name, else its id.
QString allocationLocationLabel(const QString& locationId, const QList<ShopifyLocation>& locations);
// The difference of the rows from T: "" when they add up, else "3 btls unallocated" or
// "1 btl over-allocated".
QString allocationWarning(const LineAllocation& rows, qint64 total);
// "2 cases (×6 = 12 btls)" or "3 singles".
QString allocationSummary(const InvoiceLine& line);

// A confirmed quantity: the trimmed text as a whole number of at least 0.
std::optional<qint64> readConfirmedQty(const QString& text);
inline const QString kConfirmQtyError = QStringLiteral("Enter a whole number (0 or more).");
// "Read from invoice: 0.83 cases — this is not a whole quantity, so it was not
// received automatically.", or for a whole number read "… far more than the invoice's
// total allows, …".
QString qtyReadText(const InvoiceLine& line);

} // namespace ravelin
