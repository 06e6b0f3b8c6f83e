/*
 * Converts gift sets to and from stored maps, and creates new sets and answers simple questions
 * about their lines. AdventSet's toMap and fromMap hand each line, the costing and the commit
 * progress to that type's own pair, so a key is written and read within one type. Reading favours
 * keeping a set usable: unfamiliar enum names fall back to defaults and entries of the wrong shape
 * inside the line list are skipped, though a line field that is not a list is an error.
 */
#include "models/pricing/advent_set.h"

#include "models/stored_fields.h"
#include "platform/error.h"

#include <QUuid>

namespace ravelin {

namespace {

// Tests the stored type itself, because toMap() on a text or a number gives an empty map, which
// would pass for a blank line or costing.
bool isMap(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

// The fallback stands in only when there is no value; a stored 0 stays 0.
qint64 wholeOr(const QVariantMap& map, const QString& key, qint64 fallback)
{
    return stored::checkedWhole(map, key).value_or(fallback);
}

// An absent or null field means a set without lines. Entries that are not maps are skipped one by
// one, so the rest of the list is still read.
QList<QVariantMap> storedLines(const QVariantMap& map)
{
    const QVariant value = map.value(AdventSet::kLines);
    if (!value.isValid() || value.isNull())
        return {};
    // A list of texts is accepted as a list, though none of its entries is a map and the result is
    // then empty.
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        throw Error(QStringLiteral("The stored field \"%1\" is not a list.").arg(AdventSet::kLines));
    QList<QVariantMap> lines;
    for (const QVariant& entry : value.toList()) {
        if (isMap(entry))
            lines.append(entry.toMap());
    }
    return lines;
}

} // namespace

QString adventPresetLabel(AdventPreset preset)
{
    switch (preset) {
    case AdventPreset::advent25:
        return QStringLiteral("Advent (25)");
    case AdventPreset::twelveDays:
        return QStringLiteral("12 days of Christmas");
    case AdventPreset::flight:
        return QStringLiteral("Tasting flight");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new preset lacks a label.
    return {};
}

// Gives the source that suits a preset: a flight is poured from bar stock, the other presets from
// shop bottles.
AdventSource adventPresetSource(AdventPreset preset)
{
    return preset == AdventPreset::flight ? AdventSource::barShot : AdventSource::shopBottle;
}

// "Default Title" is the store's placeholder for a product without real variants and would mean
// nothing to a reader. A product "Malt" with the variant "70cl" shows as "Malt — 70cl".
QString AdventSetLine::displayTitle() const
{
    if (!variantTitle || *variantTitle == QLatin1String("Default Title"))
        return productTitle;
    return productTitle + QStringLiteral(" — ") + *variantTitle;
}

QVariantMap AdventSetLine::toMap() const
{
    QVariantMap map{{kVariantId, variantId}, {kProductTitle, productTitle},
        {kSource, stored::enumName(source, kAdventSourceNames)}, {kStockAtAdd, stockAtAdd}};
    stored::putText(map, kVariantTitle, variantTitle);
    stored::putText(map, kProductId, productId);
    stored::putText(map, kInventoryItemId, inventoryItemId);
    if (sizeCl)
        map.insert(kSizeCl, *sizeCl);
    // Written only when true; fromMap reads a missing flag as false, so nothing is lost.
    if (donated)
        map.insert(kDonated, true);
    stored::putPounds(map, kCostExVatAtAdd, costExVatAtAdd);
    stored::putPounds(map, kRetailIncVatAtAdd, retailIncVatAtAdd);
    return map;
}

AdventSetLine AdventSetLine::fromMap(const QVariantMap& map)
{
    AdventSetLine line;
    line.variantId = stored::checkedText(map, kVariantId).value_or(QString());
    line.productTitle = stored::checkedText(map, kProductTitle).value_or(line.productTitle);
    line.variantTitle = stored::checkedText(map, kVariantTitle);
    line.productId = stored::checkedText(map, kProductId);
    line.inventoryItemId = stored::checkedText(map, kInventoryItemId);
    const std::optional<QString> source = stored::checkedText(map, kSource);
    // An unfamiliar name keeps the line's default source instead of making the whole set
    // unreadable.
    line.source = stored::enumFromName<AdventSource>(source.value_or(QString()), kAdventSourceNames).value_or(line.source);
    // Stays empty when missing, so an unknown size is not taken for a size of 0.
    line.sizeCl = stored::checkedWhole(map, kSizeCl);
    line.donated = stored::checkedFlag(map, kDonated).value_or(false);
    line.costExVatAtAdd = stored::checkedPounds(map, kCostExVatAtAdd);
    line.retailIncVatAtAdd = stored::checkedPounds(map, kRetailIncVatAtAdd);
    line.stockAtAdd = wholeOr(map, kStockAtAdd, 0);
    return line;
}

QVariantMap AdventCosting::toMap() const
{
    return {{kSpiritCostExVat, spiritCostExVat}, {kConsumablesExVat, consumablesExVat}, {kSetCostExVat, setCostExVat},
        {kSuggestedSellIncVat, suggestedSellIncVat}, {kBuildableSets, buildableSets},
        {kEstimatedLineCount, estimatedLineCount}, {kDonatedLineCount, donatedLineCount}};
}

// Missing figures become 0, so a partly stored costing cannot be told from one with real zeros. A
// set with no costing at all is expressed by AdventSet leaving its costing empty.
AdventCosting AdventCosting::fromMap(const QVariantMap& map)
{
    AdventCosting costing;
    costing.spiritCostExVat = stored::checkedPounds(map, kSpiritCostExVat).value_or(0);
    costing.consumablesExVat = stored::checkedPounds(map, kConsumablesExVat).value_or(0);
    costing.setCostExVat = stored::checkedPounds(map, kSetCostExVat).value_or(0);
    costing.suggestedSellIncVat = stored::checkedPounds(map, kSuggestedSellIncVat).value_or(0);
    costing.buildableSets = wholeOr(map, kBuildableSets, 0);
    costing.estimatedLineCount = wholeOr(map, kEstimatedLineCount, 0);
    costing.donatedLineCount = wholeOr(map, kDonatedLineCount, 0);
    return costing;
}

QVariantMap AdventCommitProgress::toMap() const
{
    QVariantMap map{{kDeviceId, deviceId}, {kClaimedAt, stored::isoText(claimedAt)}};
    stored::putText(map, kDraftOrderId, draftOrderId);
    stored::putText(map, kOrderName, orderName);
    stored::putText(map, kAdjustmentKey, adjustmentKey);
    stored::putText(map, kPreparedAdjustment, preparedAdjustment);
    if (adjusted)
        map.insert(kAdjusted, true);
    return map;
}

// The device id is read as required, unlike the other fields, which may be missing: a claim has to
// say which device holds it.
AdventCommitProgress AdventCommitProgress::fromMap(const QVariantMap& map)
{
    AdventCommitProgress progress;
    progress.deviceId = stored::requiredText(map, kDeviceId);
    // A fixed date and not the present time, so reading the same map twice gives the same claim.
    progress.claimedAt = stored::optionalDateTime(map, kClaimedAt).value_or(AdventSet::defaultCreatedAt());
    progress.draftOrderId = stored::checkedText(map, kDraftOrderId);
    progress.orderName = stored::checkedText(map, kOrderName);
    progress.adjustmentKey = stored::checkedText(map, kAdjustmentKey);
    progress.preparedAdjustment = stored::checkedText(map, kPreparedAdjustment);
    progress.adjusted = stored::checkedFlag(map, kAdjusted).value_or(false);
    return progress;
}

// Midnight local time on a constant day. It stands in for missing dates, and being constant it
// keeps repeated reads equal.
QDateTime AdventSet::defaultCreatedAt()
{
    return QDateTime(QDate(2026, 1, 1), QTime(0, 0));
}

// The id is a new random UUID, so two sets made with the same arguments stay distinct. The target
// size is taken as given and not checked against the preset; status, lines and costing keep their
// defaults.
AdventSet AdventSet::create(
    QString name, AdventPreset preset, std::optional<QString> savedBy, qint64 targetSize, QDateTime now)
{
    AdventSet set;
    set.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    set.name = std::move(name);
    set.preset = preset;
    set.targetSize = targetSize;
    set.createdAt = std::move(now);
    set.savedBy = std::move(savedBy);
    return set;
}

// Returns copies in the set's order, so changing the result does not change the set.
QList<AdventSetLine> AdventSet::shopLines() const
{
    QList<AdventSetLine> shop;
    for (const AdventSetLine& line : lines) {
        if (line.source == AdventSource::shopBottle)
            shop.append(line);
    }
    return shop;
}

QList<AdventSetLine> AdventSet::barLines() const
{
    QList<AdventSetLine> bar;
    for (const AdventSetLine& line : lines) {
        if (line.source == AdventSource::barShot)
            bar.append(line);
    }
    return bar;
}

// Compares the variant id alone and ignores the source, so a variant held as a shop bottle also
// counts when a bar shot of it is to be added. AdventEdit::applyTo relies on this to keep a
// repeated add from making a second line.
bool AdventSet::holdsVariant(const QString& variantId) const
{
    for (const AdventSetLine& line : lines) {
        if (line.variantId == variantId)
            return true;
    }
    return false;
}

QVariantMap AdventSet::toMap() const
{
    QVariantList storedLines;
    storedLines.reserve(lines.size());
    for (const AdventSetLine& line : lines)
        storedLines.append(line.toMap());
    QVariantMap map{{kId, id}, {kName, name}, {kPreset, stored::enumName(preset, kAdventPresetNames)},
        {kTargetSize, targetSize}, {kStatus, stored::enumName(status, kAdventSetStatusNames)},
        {kCreatedAt, stored::isoText(createdAt)}, {kLines, storedLines}};
    stored::putDateTime(map, kCommittedAt, committedAt);
    stored::putPounds(map, kConsumablesExVat, consumablesExVat);
    stored::putPounds(map, kMarginPct, marginPct);
    // The key is absent when there is no costing, which fromMap reads back as none; commit
    // progress is handled the same way below.
    if (costing)
        map.insert(kCosting, costing->toMap());
    stored::putText(map, kSavedBy, savedBy);
    if (commitProgress)
        map.insert(kCommitProgress, commitProgress->toMap());
    return map;
}

// Starts from a default set and replaces what the map provides. An error from any line, the
// costing or the progress ends the whole read, so no half-read set is returned.
AdventSet AdventSet::fromMap(const QVariantMap& map)
{
    AdventSet set;
    set.id = stored::checkedText(map, kId).value_or(QString());
    set.name = stored::checkedText(map, kName).value_or(set.name);
    set.preset = stored::enumFromName<AdventPreset>(stored::checkedText(map, kPreset).value_or(QString()),
        kAdventPresetNames)
                     .value_or(set.preset);
    set.targetSize = wholeOr(map, kTargetSize, set.targetSize);
    set.status = stored::enumFromName<AdventSetStatus>(stored::checkedText(map, kStatus).value_or(QString()),
        kAdventSetStatusNames)
                     .value_or(set.status);
    set.createdAt = stored::optionalDateTime(map, kCreatedAt).value_or(set.createdAt);
    set.committedAt = stored::optionalDateTime(map, kCommittedAt);
    // Entries that storedLines skipped are gone from the set, so a later toMap does not write them
    // back.
    for (const QVariantMap& line : storedLines(map))
        set.lines.append(AdventSetLine::fromMap(line));
    set.consumablesExVat = stored::checkedPounds(map, kConsumablesExVat);
    set.marginPct = stored::checkedPounds(map, kMarginPct);
    // A value that is not a map counts as no costing, whereas a map with a wrong field inside is
    // left to AdventCosting::fromMap to judge.
    if (const QVariant costing = map.value(kCosting); isMap(costing))
        set.costing = AdventCosting::fromMap(costing.toMap());
    set.savedBy = stored::checkedText(map, kSavedBy);
    if (const QVariant progress = map.value(kCommitProgress); isMap(progress))
        set.commitProgress = AdventCommitProgress::fromMap(progress.toMap());
    return set;
}

} // namespace ravelin
