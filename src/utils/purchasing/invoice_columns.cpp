/*
 * Turns a map of column numbers to roles into a supplier's parsing template and back, and lays out
 * the lines of an AI reading as a table with a template of its own. Both directions share
 * columnFieldOf, so a role that buildInvoiceTemplate writes to a field is found in that same field
 * by columnSettingsOf. extractionRows and extractionTemplate are a pair: the order of cells in one
 * has to match the column numbers in the other. The functions keep no state, and a template they
 * build is handed back to the caller.
 */
#include "utils/purchasing/invoice_columns.h"

#include "models/suppliers/product_name.h"

#include <cmath>

namespace ravelin {

namespace {

// The template field a role fills.
std::optional<qint64>* columnFieldOf(SupplierParsingTemplate& t, ColumnRole role)
{
    // The pointer leads into t, so it is good only while t lives. skip has no field and gives
    // null, which callers test before writing or reading through it.
    switch (role) {
    case ColumnRole::name:
        return &t.nameColumn;
    case ColumnRole::code:
        return &t.codeColumn;
    case ColumnRole::price:
        return &t.priceColumn;
    case ColumnRole::qty:
        return &t.quantityColumn;
    case ColumnRole::rrp:
        return &t.rrpColumn;
    case ColumnRole::packSize:
        return &t.packSizeColumn;
    case ColumnRole::unitSize:
        return &t.unitSizeColumn;
    case ColumnRole::abv:
        return &t.abvColumn;
    case ColumnRole::lineTotal:
        return &t.totalValueColumn;
    case ColumnRole::skip:
        break;
    }
    return nullptr;
}

// A number as plain text: 40.0 as "40", 43.5 as "43.5".
QString invoicePlainNumber(double value)
{
    // Whole values under 1e15 go through qint64, so they show neither a decimal point nor an
    // exponent; the size test runs first and keeps the cast in range. Other values get 15
    // significant digits, which hides binary rounding: 0.1 + 0.2 comes out as "0.3".
    return value == std::floor(value) && std::abs(value) < 1e15 ? QString::number(qint64(value))
                                                                  : QString::number(value, 'g', 15);
}

} // namespace

QList<ColumnRole> allColumnRoles()
{
    // columnSettingsOf walks this list too, so a new role left out here would be saved in a
    // template but not restored from it.
    return {ColumnRole::skip, ColumnRole::name, ColumnRole::code, ColumnRole::price, ColumnRole::qty, ColumnRole::rrp,
        ColumnRole::packSize, ColumnRole::unitSize, ColumnRole::abv, ColumnRole::lineTotal};
}

QString columnRoleLabel(ColumnRole role)
{
    // missingRolesMessage quotes these labels, so a change of wording shows there as well as in
    // the menus.
    switch (role) {
    case ColumnRole::name:
        return QStringLiteral("Product Name");
    case ColumnRole::code:
        return QStringLiteral("Supplier Code");
    case ColumnRole::price:
        return QStringLiteral("Case Price (WSP)");
    case ColumnRole::qty:
        return QStringLiteral("Quantity");
    case ColumnRole::rrp:
        return QStringLiteral("RRP");
    case ColumnRole::packSize:
        return QStringLiteral("Pack Size");
    case ColumnRole::unitSize:
        return QStringLiteral("Unit Size (cl/L)");
    case ColumnRole::abv:
        return QStringLiteral("ABV %");
    case ColumnRole::lineTotal:
        return QStringLiteral("Line Total");
    case ColumnRole::skip:
        break;
    }
    return QStringLiteral("Skip");
}

void assignColumnRole(QMap<int, ColumnRole>& roles, int column, ColumnRole role)
{
    // A skipped column is simply absent from the map; skip itself is not stored.
    if (role == ColumnRole::skip) {
        roles.remove(column);
        return;
    }
    // A template has one field per role, so a role may sit on one column only. With price on
    // column 3, giving price to column 5 drops the entry for 3, and the insert then replaces
    // whatever role 5 had.
    roles.removeIf([role](const auto& entry) { return entry.value() == role; });
    roles.insert(column, role);
}

qint64 readHeaderRows(const QString& text)
{
    // Text that is empty, fractional or too large for qint64 fails the conversion and counts as 1.
    // So " 2 " gives 2, "-3" gives 0 and "2.5" gives 1.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return 1;
    return std::max(value, qint64(0));
}

SupplierParsingTemplate buildInvoiceTemplate(
    const QString& supplierId, const InvoiceColumnSettings& settings, qint64 successCount, const QDateTime& now)
{
    SupplierParsingTemplate t;
    t.supplierId = supplierId;
    t.mode = settings.isExcel ? TemplateMode::excel : TemplateMode::csv;
    // Keys come in ascending order, so if two columns held the same role the higher one would win;
    // assignColumnRole keeps that from arising.
    for (auto it = settings.roles.cbegin(); it != settings.roles.cend(); ++it) {
        if (std::optional<qint64>* field = columnFieldOf(t, it.value()))
            *field = it.key();
    }
    t.headerRows = settings.headerRows;
    // A blank suffix is not written. When the stored field is unset, columnSettingsOf offers "s"
    // instead.
    if (const QString suffix = settings.singlesSuffix.trimmed(); !suffix.isEmpty())
        t.singlesSuffix = suffix;
    t.extractPackFromName = settings.extractPackFromName;
    t.templateType = SupplierParsingTemplate::kInvoice;
    t.successCount = successCount;
    t.failCount = 0;
    t.lastUsedAt = now;
    return t;
}

std::optional<QString> missingRolesMessage(const SupplierParsingTemplate& t)
{
    // Only the name and the price are required; the other roles may stay unmapped.
    QStringList missing;
    if (!t.nameColumn)
        missing.append(columnRoleLabel(ColumnRole::name));
    if (!t.priceColumn)
        missing.append(columnRoleLabel(ColumnRole::price));
    if (missing.isEmpty())
        return std::nullopt;
    return QStringLiteral("Map a column to ") + missing.join(QStringLiteral(" and "))
        + QStringLiteral(" before parsing. Each required role must be assigned in the Column roles above.");
}

std::optional<InvoiceColumnSettings> columnSettingsOf(const std::optional<SupplierParsingTemplate>& stored)
{
    if (!stored || stored->templateType != SupplierParsingTemplate::kInvoice)
        return std::nullopt;
    InvoiceColumnSettings settings;
    settings.headerRows = stored->headerRows;
    settings.extractPackFromName = stored->extractPackFromName;
    settings.singlesSuffix = stored->singlesSuffix.value_or(QStringLiteral("s"));
    // columnFieldOf needs a template it may write to, so the lookup runs on a copy that outlives
    // the pointers into it.
    SupplierParsingTemplate t = *stored;
    // Should two fields name the same column, the role later in the list replaces the earlier:
    // code and price both on 2 leave price there.
    for (const ColumnRole role : allColumnRoles()) {
        if (const std::optional<qint64>* column = columnFieldOf(t, role); column && *column)
            settings.roles.insert(int(**column), role);
    }
    return settings;
}

qint64 invoiceTemplateSuccessCount(const QList<SupplierParsingTemplate>& templates, const QString& supplierId)
{
    // The first match decides, even if the list holds several invoice templates for the supplier.
    for (const SupplierParsingTemplate& t : templates) {
        if (t.supplierId == supplierId && t.templateType == SupplierParsingTemplate::kInvoice)
            return t.successCount;
    }
    return 0;
}

std::optional<SupplierParsingTemplate> invoiceHintTemplate(const QString& supplierId, const std::optional<QString>& hint)
{
    if (!hint || hint->isEmpty())
        return std::nullopt;
    // No column is mapped, since this template only carries the hint. columnSettingsOf accepts
    // nothing but kInvoice, so the type matters here.
    SupplierParsingTemplate t;
    t.supplierId = supplierId;
    t.mode = TemplateMode::pdfLlm;
    t.headerRows = 1;
    t.llmHint = *hint;
    t.extractPackFromName = false;
    t.templateType = SupplierParsingTemplate::kFinancialInvoice;
    return t;
}

QString buildProductTitle(const QString& name, const std::optional<QString>& unitSize, const std::optional<double>& abv)
{
    // Each addition is checked against the title built so far, the size without regard to case.
    // "Gin" with "70cl" and 40.0 becomes "Gin 70cl 40%", while a title that already has "70CL"
    // gets no second size.
    QString title = tidyProductName(name);
    if (unitSize && !unitSize->isEmpty() && !title.toLower().contains(unitSize->toLower()))
        title += QLatin1Char(' ') + *unitSize;
    if (abv) {
        const QString percent = invoicePlainNumber(*abv) + QLatin1Char('%');
        if (!title.contains(percent))
            title += QLatin1Char(' ') + percent;
    }
    return title;
}

QString qtyCell(const std::optional<double>& raw)
{
    // An unread quantity stays an empty cell, which keeps it apart from a quantity read as 0.
    return raw ? invoicePlainNumber(*raw) : QString();
}

QList<QStringList> extractionRows(const QList<InvoiceExtractLine>& lines)
{
    // Missing values become empty cells rather than being left out, so each row has seven cells
    // and every value stays in its column.
    QList<QStringList> rows;
    rows.reserve(lines.size());
    for (const InvoiceExtractLine& line : lines) {
        rows.append({line.code.value_or(QString()), line.name, qtyCell(line.rawQty), invoicePlainNumber(line.casePrice),
            line.packSize ? QString::number(*line.packSize) : QString(), line.unitSize.value_or(QString()),
            line.abv ? invoicePlainNumber(*line.abv) : QString()});
    }
    return rows;
}

QList<std::optional<QString>> extractionUnitsOfIssue(const QList<InvoiceExtractLine>& lines)
{
    // A line without a unit still gets an entry, so index i here belongs to row i of
    // extractionRows.
    QList<std::optional<QString>> units;
    units.reserve(lines.size());
    for (const InvoiceExtractLine& line : lines)
        units.append(line.unitOfIssue);
    return units;
}

SupplierParsingTemplate extractionTemplate(const QString& supplierId, qint64 successCount, const QDateTime& now)
{
    // The numbers are the zero-based cell positions in extractionRows; change both together. There
    // are no header rows because that table starts with its first line, and the pack is not taken
    // from the name because it has a column.
    SupplierParsingTemplate t;
    t.supplierId = supplierId;
    t.mode = TemplateMode::pdfLlm;
    t.codeColumn = 0;
    t.nameColumn = 1;
    t.quantityColumn = 2;
    t.priceColumn = 3;
    t.packSizeColumn = 4;
    t.unitSizeColumn = 5;
    t.abvColumn = 6;
    t.headerRows = 0;
    t.extractPackFromName = false;
    t.templateType = SupplierParsingTemplate::kInvoice;
    t.successCount = successCount;
    t.failCount = 0;
    t.lastUsedAt = now;
    return t;
}

} // namespace ravelin
