#pragma once

#include "models/purchasing/invoice_line.h"
#include "models/purchasing/supplier_order.h"
#include "utils/pricing/pricing_rules.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

// The review steps of an invoice import before it is committed: the purchase-order
// choice, the lines needing action and the price review. Pure; money is pounds.
namespace ravelin {

// Whether the commit also records a purchase order, in the order offered.
enum class PoMode { none, createNew, linkExisting };
inline constexpr std::array<const char*, 3> kPoModeTexts = {
    "No PO \u2014 stock receipt only", "Create new PO from this invoice", "Link to existing sent PO"};

// The supplier's sent orders, newest made first.
QList<SupplierOrder> offeredPurchaseOrders(const QList<SupplierOrder>& orders, const QString& supplierId);
// "2024-03-07 — 12 lines" (local time; " lines" also for one).
QString purchaseOrderLabel(const SupplierOrder& order);

// The rounding mode a setting names: "none", "p25", "p1"; anything else is p50.
pricing::RoundMode invoiceRoundMode(const QString& setting);

// A price as typed in an override dialog: digits with at most one point, above 0.
std::optional<double> readTypedPrice(const QString& text);
// A pack size as typed: digits only, a whole number above 0.
std::optional<qint64> readTypedPackSize(const QString& text);

// The line is listed on the price review: linked, with a cost change or an RRP clash.
bool isPriceReviewLine(const InvoiceLine& line);
// "Old Cost": the reference per bottle, else per case, else the catalogue row's price.
std::optional<double> reviewOldCost(const InvoiceLine& line);
// "New Cost": the override, else the effective per-bottle cost, else the case price.
double reviewNewCost(const InvoiceLine& line);
// "Δ%": one decimal, no sign added, "—" when the old cost is not above 0.
QString reviewDeltaText(const InvoiceLine& line);
// The proposed selling price shown: the override, else the effective proposal rounded
// by the mode, as the commit writes it.
std::optional<double> reviewProposedSell(const InvoiceLine& line, pricing::RoundMode mode);

// A sell candidate chip of the price review.
struct SellChip {
    QString name; // "Margin", "30%", "RRP"
    double amount = 0;
    bool marked = false; // the override is this amount (within 0.005)

    QString label() const;
    bool operator==(const SellChip&) const = default;
};
// The chips of a line: the margin-keeping and 30 % prices rounded, the RRP unrounded,
// each only when it exists.
QList<SellChip> sellChips(const InvoiceLine& line, pricing::RoundMode mode);

// A chosen selling price: rounded, stored as the override and ticked when it is a rise
// (or the line has no current price), a rise under 0.25 only when small rises apply.
void pickSellPrice(InvoiceLine& line, double price, pricing::RoundMode mode, bool applySmallRises);
// The sell override cleared (−1 from the dialog): the tick goes with it.
void clearSellOverride(InvoiceLine& line);
// A pack-size correction (none clears it): both ticks worked out again.
void correctPackSize(InvoiceLine& line, std::optional<qint64> packSize);
// "Select all" over one shown line: flagged lines untouched; the cost tick follows the
// change; a sell override is ticked as it is, else the best target is picked.
void selectAllReview(InvoiceLine& line, pricing::RoundMode mode, bool applySmallRises);

// The add-to-catalogue tick of an unlinked line, by its name (ticked when none stored).
bool addToCatalogueTick(const QMap<QString, bool>& ticks, const QString& productName);
// "2 products will be created and stocked for Speyside." (k above 0).
QString productsToCreateText(qsizetype ticked, const QString& supplierName);

// The last step's plan: "1 price update · 3 stock lines · 1 new product · 1 skipped".
QString commitPlanLine(const QList<InvoiceLine>& lines, const QMap<QString, bool>& addToCatalogue);

// The lines still waiting for their quantity, named in the dialog the commit shows
// before anything is written; empty when there are none.
QString unconfirmedQuantitiesText(const QList<InvoiceLine>& lines);

} // namespace ravelin
