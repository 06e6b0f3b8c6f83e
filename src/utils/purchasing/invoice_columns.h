#pragma once

#include "models/suppliers/invoice_extract_result.h"
#include "models/suppliers/supplier_parsing_template.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// How the columns of a supplier's invoice are read: the role of each column, the
// invoice template made from them and back, and the table the AI reading's lines are
// handed to the row parse as. Pure computation.
namespace ravelin {

// The roles in the order every menu lists them.
enum class ColumnRole { skip, name, code, price, qty, rrp, packSize, unitSize, abv, lineTotal };
QList<ColumnRole> allColumnRoles();
// "Skip", "Product Name", "Supplier Code", "Case Price (WSP)", …
QString columnRoleLabel(ColumnRole role);

// Gives the column the role: skip takes its role away; any other role leaves the
// column that held it first.
void assignColumnRole(QMap<int, ColumnRole>& roles, int column, ColumnRole role);

// The typed header-row count: a whole number (a negative one counts 0), else 1.
qint64 readHeaderRows(const QString& text);

struct InvoiceColumnSettings {
    QMap<int, ColumnRole> roles;
    qint64 headerRows = 1;
    QString singlesSuffix;
    bool extractPackFromName = false;
    bool isExcel = false;
};

// The supplier's invoice template of the settings, with the success count of the one
// it replaces; used now.
SupplierParsingTemplate buildInvoiceTemplate(
    const QString& supplierId, const InvoiceColumnSettings& settings, qint64 successCount, const QDateTime& now);
// "Map a column to Product Name and Case Price (WSP) before parsing. …" for the
// required roles missing, or none.
std::optional<QString> missingRolesMessage(const SupplierParsingTemplate& t);
inline const QString kNoLinesParsedMessage = QStringLiteral(
    "No product lines were read. Check the Case Price column is the right one, the header-rows count is correct, and "
    "the preview below shows your data in the expected columns.");
// The settings a stored invoice template gives; none for a template of another kind.
std::optional<InvoiceColumnSettings> columnSettingsOf(const std::optional<SupplierParsingTemplate>& stored);

// The supplier's stored invoice template's success count (the first of type
// "invoice"), or 0.
qint64 invoiceTemplateSuccessCount(const QList<SupplierParsingTemplate>& templates, const QString& supplierId);
// The finance-invoice template that keeps the AI hint; none for a blank hint.
std::optional<SupplierParsingTemplate> invoiceHintTemplate(const QString& supplierId, const std::optional<QString>& hint);

// The title of a new product from an invoice line: the tidied name with the unit size
// and the ABV ("40%", "43.5%") added when the name lacks them.
QString buildProductTitle(
    const QString& name, const std::optional<QString>& unitSize, const std::optional<double>& abv);

// The AI reading's lines as rows of code, name, quantity, price, pack, unit size and
// ABV, and the template that reads them.
QString qtyCell(const std::optional<double>& raw);
QList<QStringList> extractionRows(const QList<InvoiceExtractLine>& lines);
QList<std::optional<QString>> extractionUnitsOfIssue(const QList<InvoiceExtractLine>& lines);
SupplierParsingTemplate extractionTemplate(const QString& supplierId, qint64 successCount, const QDateTime& now);

} // namespace ravelin
