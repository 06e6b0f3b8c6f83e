/*
 * Turns an unfinished invoice import into a nested QVariantMap and back, and forms the keys that
 * tell drafts, their PDFs and their line reviews apart. On the way out, buildLineReviews condenses
 * the lines to the reviews that hold something, and toMap nests these beside the extraction. On
 * the way back, fromMap rebuilds the draft and hands each stored review to
 * InvoiceLineReview::fromJson. The two directions share the key constants below, so a change to
 * one side has to be matched on the other.
 */
#include "models/purchasing/invoice_import_draft.h"

#include "models/stored_fields.h"
#include "platform/error.h"
#include "platform/whole_number.h"

namespace ravelin {

namespace {

// These strings are the stored names: with one changed, a review saved earlier reads that tick as
// false or that override as absent.
const QString kUpdateCostPrice = QStringLiteral("updateCostPrice");
const QString kUpdateSellPrice = QStringLiteral("updateSellPrice");
const QString kReceiveStock = QStringLiteral("receiveStock");
const QString kOverrideCostPrice = QStringLiteral("overrideCostPrice");
const QString kOverrideSellPrice = QStringLiteral("overrideSellPrice");
const QString kOverrideQty = QStringLiteral("overrideQty");

const QString kSupplierId = QStringLiteral("supplierId");
const QString kSavedAt = QStringLiteral("savedAt");
const QString kFileName = QStringLiteral("fileName");
const QString kHint = QStringLiteral("hint");
const QString kCurrentStep = QStringLiteral("currentStep");
const QString kExtraction = QStringLiteral("extraction");
const QString kAddToCatalogue = QStringLiteral("addToCatalogue");
const QString kPackOverrides = QStringLiteral("packOverrides");
const QString kPdfSize = QStringLiteral("pdfSize");
const QString kPdfBase64 = QStringLiteral("pdfBase64");
const QString kLineReviews = QStringLiteral("lineReviews");
const QString kSavedBy = QStringLiteral("savedBy");

// A whole number stored as a number (cut toward zero) or as its text.
std::optional<qint64> packOverrideOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toLongLong();
    // Casting a double outside the range of qint64 is undefined in C++, so the conversion goes
    // through wholeWithin with a limit on either side of zero.
    if (value.typeId() == QMetaType::Double)
        return platform::wholeWithin<qint64>(value.toDouble(), -platform::kLargestExactWhole, platform::kLargestExactWhole);
    // Any other kind, such as a bool or a null, gives no value, and fromMap then drops the entry.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // The whole text must be a number: " 12 " gives 12, while "12.5" and an empty text give none.
    bool ok = false;
    const qint64 whole = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional(whole) : std::nullopt;
}

} // namespace

// The values are matched to the fields by position, so they must keep the order in which
// InvoiceLineReview declares them; two swapped ticks would still compile. A corrected pack size is
// not part of a review, as the draft holds those in packOverrides.
InvoiceLineReview InvoiceLineReview::of(const InvoiceLine& line)
{
    return {line.updateCostPrice, line.updateSellPrice, line.receiveStock, line.overrideCostPrice, line.overrideSellPrice,
        line.overrideQty};
}

// An override counts by being present, not by its value, so a confirmed quantity of 0 still makes
// the review worth keeping.
bool InvoiceLineReview::isEmpty() const
{
    return !updateCostPrice && !updateSellPrice && !receiveStock && !overrideCostPrice && !overrideSellPrice && !overrideQty;
}

QVariantMap InvoiceLineReview::toJson() const
{
    QVariantMap map{{kUpdateCostPrice, updateCostPrice}, {kUpdateSellPrice, updateSellPrice}, {kReceiveStock, receiveStock}};
    stored::putPounds(map, kOverrideCostPrice, overrideCostPrice);
    stored::putPounds(map, kOverrideSellPrice, overrideSellPrice);
    if (overrideQty)
        map.insert(kOverrideQty, *overrideQty);
    return map;
}

// Also filled by position, in the order of declaration. An Error thrown here costs a draft only
// this one review, since InvoiceImportDraft::fromMap catches it per entry.
InvoiceLineReview InvoiceLineReview::fromJson(const QVariantMap& map)
{
    return {stored::checkedFlag(map, kUpdateCostPrice).value_or(false), stored::checkedFlag(map, kUpdateSellPrice).value_or(false),
        stored::checkedFlag(map, kReceiveStock).value_or(false), stored::checkedPounds(map, kOverrideCostPrice),
        stored::checkedPounds(map, kOverrideSellPrice), stored::checkedWhole(map, kOverrideQty)};
}

// The name's case and outer spaces make no difference, but the code goes in as it stands. The
// first line, without a code, gives "0||old malt". Stored reviews are found by this exact text, so
// a new format would no longer match them.
QString invoiceLineKey(qsizetype index, const InvoiceLine& line)
{
    return QString::number(index) + u'|' + line.supplierCode.value_or(QString()) + u'|' + line.productName.trimmed().toLower();
}

QMap<QString, InvoiceLineReview> buildLineReviews(const QList<InvoiceLine>& lines)
{
    QMap<QString, InvoiceLineReview> reviews;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The index counts every line, also those left out: when only the third line has a review,
        // its key begins "2|".
        const InvoiceLineReview review = InvoiceLineReview::of(lines.at(i));
        if (!review.isEmpty())
            reviews.insert(invoiceLineKey(i, lines.at(i)), review);
    }
    return reviews;
}

// Store "s1" and supplier "sup9" give "s1::sup9", so two stores importing from one supplier keep
// separate drafts.
QString InvoiceImportDraft::keyFor(const QString& supplierId, const QString& storeId)
{
    return storeId.isEmpty() ? supplierId : storeId + QStringLiteral("::") + supplierId;
}

// The suffix gives the PDF an entry of its own next to the draft, as in "s1::sup9|pdf".
QString InvoiceImportDraft::pdfKeyFor(const QString& draftKey) { return draftKey + QStringLiteral("|pdf"); }

QVariantMap InvoiceImportDraft::toMap() const
{
    QVariantMap ticks;
    for (auto at = addToCatalogue.cbegin(); at != addToCatalogue.cend(); ++at)
        ticks.insert(at.key(), at.value());
    QVariantMap packs;
    // A QVariantMap has text keys only, so line index 4 is stored as "4" and turned back into a
    // number by fromMap.
    for (auto at = packOverrides.cbegin(); at != packOverrides.cend(); ++at)
        packs.insert(QString::number(at.key()), at.value());
    QVariantMap map{
        {kSupplierId, supplierId},
        {kSavedAt, savedAt},
        {kFileName, stored::nullable(fileName)},
        {kHint, stored::nullable(hint)},
        {kCurrentStep, currentStep},
        {kExtraction, extraction.toJson()},
        {kAddToCatalogue, ticks},
        {kPackOverrides, packs},
    };
    if (pdfSize)
        map.insert(kPdfSize, *pdfSize);
    if (pdfBase64)
        map.insert(kPdfBase64, *pdfBase64);
    // Left out when empty, which fromMap reads back as no reviews; the ticks and pack sizes are
    // written even when empty.
    if (!lineReviews.isEmpty()) {
        QVariantMap reviews;
        for (auto at = lineReviews.cbegin(); at != lineReviews.cend(); ++at)
            reviews.insert(at.key(), at.value().toJson());
        map.insert(kLineReviews, reviews);
    }
    stored::putText(map, kSavedBy, savedBy);
    return map;
}

// The single fields come first and may throw, which abandons the whole draft; the three maps after
// them drop only the entries that do not read.
InvoiceImportDraft InvoiceImportDraft::fromMap(const QVariantMap& map)
{
    InvoiceImportDraft draft;
    draft.supplierId = stored::checkedText(map, kSupplierId).value_or(QString());
    draft.savedAt = stored::checkedText(map, kSavedAt).value_or(QString());
    draft.fileName = stored::checkedText(map, kFileName);
    draft.hint = stored::checkedText(map, kHint);
    draft.currentStep = stored::checkedWhole(map, kCurrentStep).value_or(0);
    if (const std::optional<QVariantMap> extraction = stored::checkedMap(map, kExtraction))
        draft.extraction = InvoiceExtractResult::fromJson(*extraction);
    draft.pdfSize = stored::checkedWhole(map, kPdfSize);
    draft.pdfBase64 = stored::checkedText(map, kPdfBase64);
    draft.savedBy = stored::checkedText(map, kSavedBy);

    // An absent key gives an empty map here, so the loop has nothing to do; the same holds for the
    // two maps below.
    const QVariantMap ticks = map.value(kAddToCatalogue).toMap();
    for (auto at = ticks.cbegin(); at != ticks.cend(); ++at) {
        // Only a real bool is taken, since toBool would also convert numbers and text.
        if (at.value().typeId() == QMetaType::Bool)
            draft.addToCatalogue.insert(at.key(), at.value().toBool());
    }
    const QVariantMap packs = map.value(kPackOverrides).toMap();
    for (auto at = packs.cbegin(); at != packs.cend(); ++at) {
        bool ok = false;
        const qint64 index = at.key().toLongLong(&ok);
        const std::optional<qint64> pack = packOverrideOf(at.value());
        // Both the key and the value have to read as whole numbers, or the entry is left out.
        if (ok && pack)
            draft.packOverrides.insert(index, *pack);
    }
    const QVariantMap reviews = map.value(kLineReviews).toMap();
    for (auto at = reviews.cbegin(); at != reviews.cend(); ++at) {
        // Without this check toMap would turn a value of another kind into an empty map, which
        // reads as a review with every tick off.
        if (at.value().typeId() != QMetaType::QVariantMap)
            continue;
        // A review that does not read is left out, as the other maps' entries are.
        try {
            draft.lineReviews.insert(at.key(), InvoiceLineReview::fromJson(at.value().toMap()));
        } catch (const Error&) {
        }
    }
    return draft;
}

} // namespace ravelin
