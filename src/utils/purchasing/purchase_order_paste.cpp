#include "utils/purchasing/purchase_order_paste.h"

#include "utils/export_service/csv_text.h"
#include "utils/purchasing/invoice_rows.h"
#include "utils/purchasing/new_order_lines.h"

#include <algorithm>
#include <limits>

namespace ravelin {

namespace {

QString pasteCountText(qint64 count, const char* one, const char* many)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

} // namespace

QList<QStringList> splitPastedRows(const QString& text)
{
    QList<QStringList> rows;
    for (QStringView line : QStringView(text).split(u'\n')) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        QList<QStringList> read;
        if (line.contains(u'\t'))
            read.append(line.toString().split(u'\t'));
        else
            read = csvToRows(line.toString(), UnclosedQuote::readAsText);
        for (QStringList& row : read) {
            for (QString& cell : row)
                cell = cell.trimmed();
            rows.append(std::move(row));
        }
    }
    return rows;
}

qsizetype pastedColumnCount(const QList<QStringList>& rows)
{
    qsizetype width = 0;
    for (const QStringList& row : rows)
        width = std::max(width, row.size());
    return width;
}

QString pasteColumnRoleLabel(PasteColumnRole role)
{
    switch (role) {
    case PasteColumnRole::skip:
        return QStringLiteral("Skip");
    case PasteColumnRole::code:
        return QStringLiteral("Code");
    case PasteColumnRole::name:
        return QStringLiteral("Name");
    case PasteColumnRole::qty:
        return QStringLiteral("Qty");
    case PasteColumnRole::price:
        return QStringLiteral("Price");
    }
    return QString();
}

std::optional<qint64> PasteColumnRoles::columnOf(PasteColumnRole role) const
{
    for (auto it = roles_.cbegin(); it != roles_.cend(); ++it) {
        if (it.value() == role)
            return qint64(it.key());
    }
    return std::nullopt;
}

void PasteColumnRoles::set(qsizetype column, PasteColumnRole role)
{
    if (role == PasteColumnRole::skip) {
        roles_.remove(column);
        return;
    }
    for (auto it = roles_.begin(); it != roles_.end();) {
        if (it.value() == role)
            it = roles_.erase(it);
        else
            ++it;
    }
    roles_.insert(column, role);
}

PasteColumnRoles PasteColumnRoles::fromTemplate(const SupplierParsingTemplate& remembered, qsizetype width)
{
    PasteColumnRoles roles;
    const std::pair<std::optional<qint64>, PasteColumnRole> columns[] = {{remembered.codeColumn, PasteColumnRole::code},
        {remembered.nameColumn, PasteColumnRole::name}, {remembered.quantityColumn, PasteColumnRole::qty},
        {remembered.priceColumn, PasteColumnRole::price}};
    for (const auto& [column, role] : columns) {
        if (column && *column >= 0 && *column < width)
            roles.roles_.insert(qsizetype(*column), role);
    }
    return roles;
}

SupplierParsingTemplate pasteTemplate(const QString& supplierId, const PasteColumnRoles& roles, qint64 headerRows)
{
    SupplierParsingTemplate t;
    t.supplierId = supplierId;
    t.mode = TemplateMode::csv;
    t.nameColumn = roles.columnOf(PasteColumnRole::name);
    t.codeColumn = roles.columnOf(PasteColumnRole::code);
    t.priceColumn = roles.columnOf(PasteColumnRole::price);
    t.quantityColumn = roles.columnOf(PasteColumnRole::qty);
    t.headerRows = std::max<qint64>(headerRows, 0);
    t.extractPackFromName = false;
    t.templateType = SupplierParsingTemplate::kPurchaseOrder;
    t.successCount = 0;
    t.failCount = 0;
    return t;
}

PastedPurchaseOrder parsePastedPurchaseOrder(const QList<SupplierProduct>& catalogue, bool byBottle,
    const QList<QStringList>& table, const SupplierParsingTemplate& t)
{
    PastedPurchaseOrder out;
    if (table.isEmpty() || !t.nameColumn)
        return out;
    const qsizetype width = pastedColumnCount(table);
    SupplierParsingTemplate reading = t;
    const bool priced = t.priceColumn.has_value();
    if (!priced)
        reading.priceColumn = qint64(width);
    QList<QStringList> rows;
    rows.reserve(table.size());
    for (QStringList row : table) {
        while (row.size() < width)
            row.append(QString());
        if (!priced)
            row.append(QStringLiteral("0"));
        else if (*t.priceColumn >= 0 && *t.priceColumn < width && row[qsizetype(*t.priceColumn)].trimmed().isEmpty())
            row[qsizetype(*t.priceColumn)] = QStringLiteral("0");
        rows.append(std::move(row));
    }

    const InvoiceParseResult read = parseInvoiceRows(catalogue, rows, reading, {});
    out.skippedRows = read.skippedCount;
    out.lines.reserve(read.lines.size());
    for (const InvoiceLine& line : read.lines) {
        int quantity = int(std::min<qint64>(line.caseQty, std::numeric_limits<int>::max()));
        if (quantity < 1) {
            quantity = 1;
            if (t.quantityColumn)
                ++out.quantitiesSetToOne;
        }
        if (line.catalogueMatch) {
            out.lines.append({catalogueOrderLine(*line.catalogueMatch, byBottle, quantity), true});
            continue;
        }
        SupplierOrderLine typed;
        typed.productName = line.productName;
        typed.supplierCode = line.supplierCode;
        typed.casesOrdered = quantity;
        typed.unitPrice = line.casePrice;
        typed.packSize = 1;
        out.lines.append({std::move(typed), false});
    }
    return out;
}

QString pastedOrderReport(const PastedPurchaseOrder& read)
{
    QString text;
    if (read.lines.isEmpty()) {
        text = QStringLiteral("No lines could be read — check the mapping.");
    } else {
        const qint64 lines = read.lines.size();
        const qint64 matched = std::count_if(
            read.lines.cbegin(), read.lines.cend(), [](const PastedPoLine& line) { return line.matched; });
        text = QStringLiteral("Added ") + pasteCountText(lines, "line", "lines") + QStringLiteral(" (")
            + QString::number(matched) + QStringLiteral(" matched");
        if (lines > matched)
            text += QStringLiteral(", ") + QString::number(lines - matched) + QStringLiteral(" to review");
        text += QStringLiteral(").");
        if (lines > matched)
            text += QStringLiteral(" Tap the amber lines to check them.");
    }
    QStringList more;
    if (read.skippedRows > 0)
        more.append(pasteCountText(read.skippedRows, "row", "rows") + QStringLiteral(" skipped (no readable price)"));
    if (read.quantitiesSetToOne > 0)
        more.append(pasteCountText(read.quantitiesSetToOne, "quantity", "quantities") + QStringLiteral(" set to 1"));
    if (!more.isEmpty())
        text += QLatin1Char(' ') + more.join(QStringLiteral(", ")) + QLatin1Char('.');
    return text;
}

} // namespace ravelin
