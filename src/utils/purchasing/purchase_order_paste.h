#pragma once

#include "models/purchasing/supplier_order.h"
#include "models/suppliers/supplier_parsing_template.h"
#include "models/suppliers/supplier_product.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// An order pasted from a supplier's e-mail or spreadsheet: the text cut into a table,
// the columns given roles, the rows read into order lines matched to the catalogue, and
// what the reading did said in one message. Pure computation.
namespace ravelin {

// The table of pasted text: a line holding a tab is cut at its tabs, any other is read as
// CSV (a quoted cell keeps its commas); every cell trimmed; blank lines dropped.
QList<QStringList> splitPastedRows(const QString& text);
// The largest number of cells of a row; 0 without rows.
qsizetype pastedColumnCount(const QList<QStringList>& rows);

// What a pasted column holds, in the order its menu offers them.
enum class PasteColumnRole { skip, code, name, qty, price };
inline constexpr std::array<PasteColumnRole, 5> kPasteColumnRoles
    = {PasteColumnRole::skip, PasteColumnRole::code, PasteColumnRole::name, PasteColumnRole::qty, PasteColumnRole::price};
// "Skip", "Code", "Name", "Qty", "Price".
QString pasteColumnRoleLabel(PasteColumnRole role);

// The columns' roles by column index; a column not held is skipped, and each role but
// skip sits on one column at most.
class PasteColumnRoles {
public:
    PasteColumnRole roleOf(qsizetype column) const { return roles_.value(column, PasteColumnRole::skip); }
    // The column carrying the role; none when no column does.
    std::optional<qint64> columnOf(PasteColumnRole role) const;
    // Gives the column the role, taking it from any column that had it; skip clears the
    // column's role.
    void set(qsizetype column, PasteColumnRole role);

    // The remembered template's columns on a table of that width: the code, name,
    // quantity and price columns in that order, each only within the width (a later
    // one taking a column from an earlier).
    static PasteColumnRoles fromTemplate(const SupplierParsingTemplate& remembered, qsizetype width);

private:
    QMap<qsizetype, PasteColumnRole> roles_;
};

// The supplier's purchase-order template of the roles and the header-row count.
SupplierParsingTemplate pasteTemplate(const QString& supplierId, const PasteColumnRoles& roles, qint64 headerRows);

// One pasted line to add to the order, and whether a catalogue row was found for it.
struct PastedPoLine {
    SupplierOrderLine line;
    bool matched = false;

    bool operator==(const PastedPoLine&) const = default;
};

// The lines read from a pasted table, with the named rows left out for a price that
// cannot be read ("Row 3: "12,50" is not an amount: …", counting the table's rows from
// 1) and the lines whose quantity could not be read as a whole number of 1 or more (and
// so became 1), counted only when a quantity column is mapped.
struct PastedPurchaseOrder {
    QList<PastedPoLine> lines;
    QStringList skippedRows;
    qint64 quantitiesSetToOne = 0;

    bool operator==(const PastedPurchaseOrder&) const = default;
};

// The table's rows after the template's header rows, by its columns: a row without a
// name is passed over; without a price column every price is 0; an empty price cell
// is 0; a price is read by the one rule for imported money, so "12,50" leaves its row
// out with the reason. A row found in the catalogue by its code, else its name (any case), becomes the
// catalogue row's line, priced and packed from the catalogue; any other an off-catalogue
// line at the pasted price with a pack of 1. None without a name column.
PastedPurchaseOrder parsePastedPurchaseOrder(const QList<SupplierProduct>& catalogue, bool byBottle,
    const QList<QStringList>& table, const SupplierParsingTemplate& t);

// The message after the lines were added: "Added 5 lines (3 matched, 2 to review). Tap
// the amber lines to check them.", or "No lines could be read — check the mapping."
// without lines; then the rows skipped and the quantities set to 1, when there were any,
// and each skipped row with its reason on a line of its own.
QString pastedOrderReport(const PastedPurchaseOrder& read);

} // namespace ravelin
