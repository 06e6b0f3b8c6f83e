/*
 * Converts a supplier's parsing template to and from its stored map, and decides which document a
 * template belongs to. Price sheets and invoice layouts are both column layouts and can share one
 * document, while financial invoices and purchase orders have documents of their own. Because of
 * that sharing, each column layout has a group of fields that the other does not use, and saving
 * one must carry over the other's group: otherLayoutKeys names the keys and keepingOtherLayoutOf
 * copies the values. Key lists, copying, toMap and fromMap have to be kept in step when a field is
 * added.
 */
#include "models/suppliers/supplier_parsing_template.h"

#include "models/stored_fields.h"


namespace ravelin {

namespace {
const QString kSupplierId = QStringLiteral("supplierId");
const QString kPriceListId = QStringLiteral("priceListId");
const QString kMode = QStringLiteral("mode");
const QString kNameColumn = QStringLiteral("nameColumn");
const QString kCodeColumn = QStringLiteral("codeColumn");
const QString kPriceColumn = QStringLiteral("priceColumn");
const QString kBottlePriceColumn = QStringLiteral("bottlePriceColumn");
const QString kRrpColumn = QStringLiteral("rrpColumn");
const QString kCommentsColumn = QStringLiteral("commentsColumn");
const QString kPackSizeColumn = QStringLiteral("packSizeColumn");
const QString kUnitSizeColumn = QStringLiteral("unitSizeColumn");
const QString kHeaderRows = QStringLiteral("headerRows");
const QString kColumnBoundaries = QStringLiteral("columnBoundaries");
const QString kColumnFields = QStringLiteral("columnFields");
const QString kGeneratedRowPattern = QStringLiteral("generatedRowPattern");
const QString kGeneratedFieldPatterns = QStringLiteral("generatedFieldPatterns");
const QString kLlmHint = QStringLiteral("llmHint");
const QString kQuantityColumn = QStringLiteral("quantityColumn");
const QString kSinglesSuffix = QStringLiteral("singlesSuffix");
const QString kTotalValueColumn = QStringLiteral("totalValueColumn");
const QString kAbvColumn = QStringLiteral("abvColumn");
const QString kExtractPackFromName = QStringLiteral("extractPackFromName");
const QString kTemplateType = QStringLiteral("templateType");
const QString kSuccessCount = QStringLiteral("successCount");
const QString kFailCount = QStringLiteral("failCount");
const QString kLastUsedAt = QStringLiteral("lastUsedAt");

// Leaves out an absent number but writes 0, so column 0 stays distinct from no column.
void putWhole(QVariantMap& map, const QString& key, const std::optional<qint64>& value)
{
    if (value)
        map.insert(key, *value);
}

// A stored list of integers; none when the value is no list or holds anything else.
std::optional<QList<qint64>> wholeList(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QList<qint64> list;
    for (const QVariant& element : value.toList()) {
        // One unfit element rejects the whole list, because dropping it would shift the positions
        // after it: 10, "40", 70 gives none, not 10, 70. A floating-point 40.0 is rejected as
        // well. An empty list is accepted and stays distinct from none.
        if (element.typeId() != QMetaType::LongLong && element.typeId() != QMetaType::Int)
            return std::nullopt;
        list.append(element.toLongLong());
    }
    return list;
}

// A stored list of texts; none when the value is no list or holds anything else.
std::optional<QStringList> textList(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList list;
    for (const QVariant& element : value.toList()) {
        // As in wholeList, a single element of another type discards the list; numbers are not
        // converted to text here.
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

// More lenient than the list readers: values are converted with toString, so a stored number 5
// becomes "5", and a value that has no text form becomes empty text under its key.
std::optional<QMap<QString, QString>> textMap(const QVariantMap& map, const QString& key)
{
    const std::optional<QVariantMap> stored = stored::optionalMap(map, key);
    if (!stored)
        return std::nullopt;
    QMap<QString, QString> texts;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it)
        texts.insert(it.key(), it.value().toString());
    return texts;
}

bool isInvoiceLayout(const QString& type) { return type == SupplierParsingTemplate::kInvoice; }

// These keys must name the same fields that keepingOtherLayoutOf copies for an invoice layout. The
// list is built on the first call from the key constants above, so that call must come after those
// constants are initialised, not from another source file's static initialiser.
const QStringList& priceSheetOnlyKeys()
{
    static const QStringList keys{kBottlePriceColumn, kCommentsColumn, kColumnBoundaries, kColumnFields,
        kGeneratedRowPattern, kGeneratedFieldPatterns, kLlmHint};
    return keys;
}

// The counterpart for price sheets, matching the four fields copied in the else branch of
// keepingOtherLayoutOf. Columns used by both layouts, such as name, price and ABV, are in neither
// list.
const QStringList& invoiceOnlyKeys()
{
    static const QStringList keys{kQuantityColumn, kSinglesSuffix, kTotalValueColumn, kExtractPackFromName};
    return keys;
}

} // namespace

// Names every key toMap can write, including those it leaves out of a particular map because their
// value is absent. Comparing a map with this list therefore shows which stored keys the template
// no longer fills.
const QStringList& SupplierParsingTemplate::storedKeys()
{
    static const QStringList keys{kSupplierId, kPriceListId, kMode, kNameColumn, kCodeColumn, kPriceColumn,
        kBottlePriceColumn, kRrpColumn, kCommentsColumn, kPackSizeColumn, kUnitSizeColumn, kHeaderRows,
        kColumnBoundaries, kColumnFields, kGeneratedRowPattern, kGeneratedFieldPatterns, kLlmHint, kQuantityColumn,
        kSinglesSuffix, kTotalValueColumn, kAbvColumn, kExtractPackFromName, kTemplateType, kSuccessCount, kFailCount,
        kLastUsedAt};
    return keys;
}

// For supplier "s1" with price list "p1", a financial invoice gives "s1_finvoice" and a purchase
// order "s1_po", both ignoring the price list. Other types give "p1", or "s1" when no price list
// is set, so a price sheet and an invoice layout of the same list get the same id.
QString SupplierParsingTemplate::firestoreDocId() const
{
    if (templateType == kFinancialInvoice)
        return supplierId + QStringLiteral("_finvoice");
    if (templateType == kPurchaseOrder)
        return supplierId + QStringLiteral("_po");
    return priceListId.value_or(supplierId);
}

bool SupplierParsingTemplate::isColumnLayout() const
{
    // Defined by exclusion: a type text that is not recognised counts as a column layout, and the
    // methods below then treat it as a price sheet.
    return templateType != kFinancialInvoice && templateType != kPurchaseOrder;
}

// Empty for the two types with their own documents, since no other layout is kept there.
QStringList SupplierParsingTemplate::otherLayoutKeys() const
{
    if (!isColumnLayout())
        return {};
    return isInvoiceLayout(templateType) ? priceSheetOnlyKeys() : invoiceOnlyKeys();
}

// Works on a copy, so neither this template nor the held one changes. Fields outside the other
// layout's group, among them the use counts and the shared columns, stay as this template has
// them.
SupplierParsingTemplate SupplierParsingTemplate::keepingOtherLayoutOf(const SupplierParsingTemplate& held) const
{
    SupplierParsingTemplate kept = *this;
    if (!isColumnLayout())
        return kept;
    if (isInvoiceLayout(templateType)) {
        kept.bottlePriceColumn = held.bottlePriceColumn;
        kept.commentsColumn = held.commentsColumn;
        kept.columnBoundaries = held.columnBoundaries;
        kept.columnFields = held.columnFields;
        kept.generatedRowPattern = held.generatedRowPattern;
        kept.generatedFieldPatterns = held.generatedFieldPatterns;
        kept.llmHint = held.llmHint;
    } else {
        // The held values replace this template's own, even when the held ones are absent, so a
        // value set here for the other layout does not survive.
        kept.quantityColumn = held.quantityColumn;
        kept.singlesSuffix = held.singlesSuffix;
        kept.totalValueColumn = held.totalValueColumn;
        kept.extractPackFromName = held.extractPackFromName;
    }
    return kept;
}

QVariantMap SupplierParsingTemplate::toMap() const
{
    // These five entries are written for every template; the rest depend on having a value.
    QVariantMap map{{kSupplierId, supplierId}, {kMode, stored::enumName(mode, kTemplateModeNames)},
        {kHeaderRows, headerRows}, {kSuccessCount, successCount}, {kFailCount, failCount}};
    stored::putText(map, kPriceListId, priceListId);
    putWhole(map, kNameColumn, nameColumn);
    putWhole(map, kCodeColumn, codeColumn);
    putWhole(map, kPriceColumn, priceColumn);
    putWhole(map, kBottlePriceColumn, bottlePriceColumn);
    putWhole(map, kRrpColumn, rrpColumn);
    putWhole(map, kCommentsColumn, commentsColumn);
    putWhole(map, kPackSizeColumn, packSizeColumn);
    putWhole(map, kUnitSizeColumn, unitSizeColumn);
    // An empty list is still written, so it reads back as an empty list and not as none.
    if (columnBoundaries) {
        QVariantList boundaries;
        for (const qint64 b : *columnBoundaries)
            boundaries.append(b);
        map.insert(kColumnBoundaries, boundaries);
    }
    if (columnFields)
        map.insert(kColumnFields, QVariant(*columnFields).toList());
    stored::putText(map, kGeneratedRowPattern, generatedRowPattern);
    if (generatedFieldPatterns) {
        QVariantMap patterns;
        for (auto it = generatedFieldPatterns->cbegin(); it != generatedFieldPatterns->cend(); ++it)
            patterns.insert(it.key(), it.value());
        map.insert(kGeneratedFieldPatterns, patterns);
    }
    stored::putText(map, kLlmHint, llmHint);
    putWhole(map, kQuantityColumn, quantityColumn);
    stored::putText(map, kSinglesSuffix, singlesSuffix);
    putWhole(map, kTotalValueColumn, totalValueColumn);
    putWhole(map, kAbvColumn, abvColumn);
    // Left out when false, which is the default fromMap uses.
    if (extractPackFromName)
        map.insert(kExtractPackFromName, true);
    // A price sheet is the unmarked type: its key is left out, and fromMap reads a missing type as
    // a price sheet. Changing one side without the other would turn stored templates into another
    // type.
    if (templateType != kPriceSheet)
        map.insert(kTemplateType, templateType);
    stored::putDateTime(map, kLastUsedAt, lastUsedAt);
    return map;
}

// Just the supplier id is required. Column numbers go through a checked reader, while the lists
// and the pattern map become absent when their stored value has the wrong shape.
SupplierParsingTemplate SupplierParsingTemplate::fromMap(const QVariantMap& map)
{
    SupplierParsingTemplate t;
    t.supplierId = stored::requiredText(map, kSupplierId);
    t.priceListId = stored::optionalText(map, kPriceListId);
    t.mode = stored::enumValue(map, kMode, kTemplateModeNames, TemplateMode::csv);
    t.nameColumn = stored::checkedInteger(map, kNameColumn);
    t.codeColumn = stored::checkedInteger(map, kCodeColumn);
    t.priceColumn = stored::checkedInteger(map, kPriceColumn);
    t.bottlePriceColumn = stored::checkedInteger(map, kBottlePriceColumn);
    t.rrpColumn = stored::checkedInteger(map, kRrpColumn);
    t.commentsColumn = stored::checkedInteger(map, kCommentsColumn);
    t.packSizeColumn = stored::checkedInteger(map, kPackSizeColumn);
    t.unitSizeColumn = stored::checkedInteger(map, kUnitSizeColumn);
    // A missing count means one header row, whereas a stored 0 is kept and means none.
    t.headerRows = stored::checkedInteger(map, kHeaderRows).value_or(1);
    t.columnBoundaries = wholeList(map, kColumnBoundaries);
    t.columnFields = textList(map, kColumnFields);
    t.generatedRowPattern = stored::optionalText(map, kGeneratedRowPattern);
    t.generatedFieldPatterns = textMap(map, kGeneratedFieldPatterns);
    t.llmHint = stored::optionalText(map, kLlmHint);
    t.quantityColumn = stored::checkedInteger(map, kQuantityColumn);
    t.singlesSuffix = stored::optionalText(map, kSinglesSuffix);
    t.totalValueColumn = stored::checkedInteger(map, kTotalValueColumn);
    t.abvColumn = stored::checkedInteger(map, kAbvColumn);
    t.extractPackFromName = stored::flag(map, kExtractPackFromName, false);
    t.templateType = stored::text(map, kTemplateType, kPriceSheet);
    // A template without stored counts starts from zero, and toMap then writes both counts out.
    t.successCount = stored::checkedInteger(map, kSuccessCount).value_or(0);
    t.failCount = stored::checkedInteger(map, kFailCount).value_or(0);
    t.lastUsedAt = stored::optionalDateTime(map, kLastUsedAt);
    return t;
}

} // namespace ravelin
