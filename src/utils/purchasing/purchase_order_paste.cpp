/*
 * Takes pasted text to order lines in stages, each working on the result of the one before. The
 * text is cut into a table of cells, columns of that table are given roles, and the roles are
 * written into a supplier template. The table is then evened out to one width, its prices are put
 * into plain decimals, and parseInvoiceRows reads it into lines that become catalogue or typed
 * order lines. A last step words the outcome for the user. Columns are counted from 0 throughout,
 * so roles and a template hold only for a table laid out the same way.
 */
#include "utils/purchasing/purchase_order_paste.h"

#include "utils/export_service/csv_text.h"
#include "utils/imported_money.h"
#include "utils/purchasing/invoice_rows.h"
#include "utils/suppliers/price_sheet_cells.h"
#include "utils/purchasing/new_order_lines.h"

#include <algorithm>
#include <limits>

namespace ravelin {

namespace {

// Only exactly 1 takes the singular, so 0 reads "0 lines". The words are read as Latin-1, so they
// must not hold characters outside it.
QString pasteCountText(qint64 count, const char* one, const char* many)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

// Whether a quoted cell is still open after the text, when it begins inside one or not:
// a cell that starts (at the text's start or after a comma or a tab) with a quote opens
// one, a doubled quote inside is a quote, and the next quote closes it.
bool pasteQuoteOpenAfter(QStringView text, bool open)
{
    // A text that begins inside a quoted cell has no cell start until a comma or tab comes after
    // the closing quote.
    bool cellStart = !open;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (open) {
            if (c == u'"') {
                // Steps over the second quote of a pair, which would otherwise be taken as the
                // closing one.
                if (i + 1 < text.size() && text[i + 1] == u'"')
                    ++i;
                else
                    open = false;
            }
            continue;
        }
        // Both separators count here, because the choice between tabs and CSV is made only once
        // the whole record is known.
        if (c == u',' || c == u'\t') {
            cellStart = true;
            continue;
        }
        // Only the first character of a cell can open a quote, so the inch mark in 6" pipe is
        // plain text. After a closing quote cellStart is still false, so a further quote in the
        // same cell opens nothing.
        open = cellStart && c == u'"';
        cellStart = false;
    }
    return open;
}

// A tab-separated cell as written: one that starts with a quote is a quoted cell, its
// quotes taken off and doubled ones made single.
QString pastedTabCell(const QString& cell)
{
    // The length check keeps a lone quote as text: it both starts and ends the cell, and would
    // otherwise be stripped to nothing.
    const QString trimmed = cell.trimmed();
    if (trimmed.size() < 2 || !trimmed.startsWith(u'"') || !trimmed.endsWith(u'"'))
        return trimmed;
    // For example "6 ""Large""" becomes 6 "Large". The outer quotes must go before the doubled
    // ones are halved, or a pair at the edge would be miscounted. The last trim takes off blanks
    // that stood inside the quotes.
    return trimmed.mid(1, trimmed.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\"")).trimmed();
}

} // namespace

QList<QStringList> splitPastedRows(const QString& text)
{
    // The lines are views into text, which outlives them; a line is copied only when it becomes a
    // record.
    QList<QStringView> lines = QStringView(text).split(u'\n');
    for (QStringView& line : lines) {
        // This removes the carriage return of Windows line ends, and trailing tabs too, so rows of
        // one table can differ in length. parsePastedPurchaseOrder pads them again.
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
    }
    QList<QStringList> rows;
    for (qsizetype at = 0; at < lines.size(); ++at) {
        if (lines.at(at).trimmed().isEmpty())
            continue;
        // A quoted cell holding line ends runs on over the next lines, while a quote
        // that is never closed keeps to its own line.
        QString record = lines.at(at).toString();
        qsizetype last = at;
        // Looks ahead without using up any line, until the quote closes or the text ends.
        for (bool open = pasteQuoteOpenAfter(record, false); open && last + 1 < lines.size();) {
            ++last;
            open = pasteQuoteOpenAfter(lines.at(last), true);
        }
        // The loop also stops at the end of the text, so the last line is tested again to see
        // whether it really closed the quote. If not, at stays put and the following lines are
        // read as rows of their own.
        if (last > at && !pasteQuoteOpenAfter(lines.at(last), true)) {
            for (qsizetype next = at + 1; next <= last; ++next)
                record += u'\n' + lines.at(next).toString();
            // The loop's own step then moves on to the line after the joined ones.
            at = last;
        }
        QList<QStringList> read;
        if (record.contains(u'\t')) {
            QStringList cells;
            for (const QString& cell : record.split(u'\t'))
                cells.append(pastedTabCell(cell));
            read.append(cells);
        } else {
            read = csvToRows(record, UnclosedQuote::readAsText);
        }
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
    // Skip is never stored in the map, so asking for its column gives none.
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
    // The role is taken from its old column before the insert, which also replaces what the new
    // column held. With code on 0 and name on 1, giving column 1 the code leaves only code on 1.
    // Erasing returns the next iterator, as the old one is no longer valid.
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
    // A template remembered from a wider table loses the columns this one lacks. If code and price
    // both name column 2, price keeps it.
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
    // Points the reading at a column one past the widest row, where a "0" is added below. In a
    // table 3 wide that is index 3. Only the copy changes, so t still tells what was mapped.
    if (!priced)
        reading.priceColumn = qint64(width);
    QList<QStringList> rows;
    rows.reserve(table.size());
    const qsizetype headerRows = qsizetype(std::max<qint64>(t.headerRows, 0));
    for (qsizetype at = 0; at < table.size(); ++at) {
        QStringList row = table.at(at);
        // Padding keeps the price index in range and puts the added "0" at exactly index width in
        // every row.
        while (row.size() < width)
            row.append(QString());
        if (!priced) {
            row.append(QStringLiteral("0"));
        } else if (*t.priceColumn >= 0 && *t.priceColumn < width) {
            QString& price = row[qsizetype(*t.priceColumn)];
            const imported_money::Reading read = imported_money::read(price);
            // A named row past the header whose price is no amount is left out here,
            // with its reason; a readable one is handed on in plain decimals.
            if (read.isRefused() && at >= headerRows && !cellText(row, t.nameColumn).isEmpty()) {
                out.skippedRows.append(QStringLiteral("Row %1: %2").arg(at + 1).arg(read.refusal));
                continue;
            }
            if (read.amount)
                price = read.amount->text();
            else if (read.isEmpty())
                price = QStringLiteral("0");
        }
        rows.append(std::move(row));
    }

    const InvoiceParseResult read = parseInvoiceRows(catalogue, rows, reading, {});
    out.lines.reserve(read.lines.size());
    for (const InvoiceLine& line : read.lines) {
        // Capped before narrowing to int, so 3,000,000,000 becomes 2,147,483,647 and does not wrap
        // round.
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
    // These parts follow either first message, so skipped rows are told even when no line was
    // read, as in "2 rows skipped (no readable price), 1 quantity set to 1."
    QStringList more;
    if (!read.skippedRows.isEmpty())
        more.append(pasteCountText(read.skippedRows.size(), "row", "rows") + QStringLiteral(" skipped (no readable price)"));
    if (read.quantitiesSetToOne > 0)
        more.append(pasteCountText(read.quantitiesSetToOne, "quantity", "quantities") + QStringLiteral(" set to 1"));
    if (!more.isEmpty())
        text += QLatin1Char(' ') + more.join(QStringLiteral(", ")) + QLatin1Char('.');
    for (const QString& skipped : read.skippedRows)
        text += QLatin1Char('\n') + skipped;
    return text;
}

} // namespace ravelin
