/*
 * Converts restock lines and screen settings into a session document held as a QVariantMap, and
 * reads such a document back. buildSessionData writes each line through sessionEntry;
 * readStoredSession reverses that through entryLine, which finds the product in the catalogue
 * again because an entry holds its id and not its data. The small readers at the top return none
 * for a value of another type, so one bad entry is left out without ending the read.
 * restoreFigures and restoreQuestion describe a stored session without needing the catalogue, and
 * withStoredPickedFigures merges stored picking figures into a document about to be saved.
 */
#include "utils/stock/restock_session_data.h"

#include "models/stock/restock_session.h"

#include <QHash>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ravelin::restock {

namespace {

using S = RestockSession;

// An absent text becomes a null value under its key, which text() reads back as none.
QVariant textOrNull(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(); }

// Milliseconds are kept; date() parses with the same format, so the two must change together.
QString isoText(const QDateTime& time) { return time.toString(Qt::ISODateWithMs); }

// Accepts numbers only: the text "3" or a bool gives none instead of being converted, so entryLine
// can tell a wrong kind from a real figure.
std::optional<qint64> wholeNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::ULongLong:
        // Above the qint64 maximum the cast would come out negative, so such a value is refused.
        return value.toULongLong() > quint64(std::numeric_limits<qint64>::max())
            ? std::nullopt
            : std::optional<qint64>(qint64(value.toULongLong()));
    case QMetaType::Double: {
        // A document that went through JSON may give a whole number as a double.
        const double d = value.toDouble();
        // 12.0 gives 12, while 12.5, NaN and infinity give none. The bound lies just under 2^53,
        // beyond which a double no longer holds every whole number exactly.
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15)
            return qint64(d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// No conversion: a number 1 or the text "true" gives none.
std::optional<bool> flag(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return std::nullopt;
}

bool flagOr(const QVariantMap& map, const QString& key, bool fallback)
{
    // A missing key and a value of the wrong kind both end in the fallback.
    return flag(map.value(key)).value_or(fallback);
}

std::optional<QString> text(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    // An empty text is still a value here; only a missing key or another type gives none.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QDateTime> date(const QVariant& value)
{
    // Takes a real date value or ISO text, and an invalid date in either form gives none.
    if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
        return value.toDateTime();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}

// One stored entry as a line; none when a field is missing or of the wrong kind, or
// (with `known` true) when its product is not in the catalogue.
std::optional<SuggestedItem> entryLine(
    const QVariantMap& entry, const QHash<QString, ProductRecord>& products, bool& known)
{
    // Stays true through the field checks, so the caller counts those failures as unreadable; it
    // turns false only for a product the catalogue lacks.
    known = true;
    const std::optional<QString> productId = text(entry, S::kProductId);
    const std::optional<qint64> reason = wholeNumber(entry.value(S::kReason));
    const std::optional<qint64> fromStock = wholeNumber(entry.value(S::kFromStock));
    const std::optional<qint64> toStock = wholeNumber(entry.value(S::kToStock));
    const std::optional<qint64> quantity = wholeNumber(entry.value(S::kQuantity));
    const std::optional<qint64> maxQuantity = wholeNumber(entry.value(S::kMaxQuantity));
    const std::optional<qint64> foundStock = wholeNumber(entry.value(S::kFoundStock));
    const std::optional<qint64> maxNormal = wholeNumber(entry.value(S::kEditedMaxNormal));
    const std::optional<qint64> maxDecember = wholeNumber(entry.value(S::kEditedMaxDecember));
    const std::optional<bool> maxWasNull = flag(entry.value(S::kMaxWasNull));
    const std::optional<bool> included = flag(entry.value(S::kIncluded));
    const QVariant soldValue = entry.value(S::kSoldQty);
    const QVariant minValue = entry.value(S::kEditedMinStock);
    const std::optional<qint64> soldQty = wholeNumber(soldValue);
    const std::optional<qint64> minStock = wholeNumber(minValue);
    // These two figures may be null or missing, but a value that is there and is not a whole
    // number makes the entry unreadable.
    const bool soldReadable = soldValue.isNull() || soldQty;
    const bool minReadable = minValue.isNull() || minStock;
    // The reason must lie in 0 to 3 because it is cast straight to RestockReason below; a stored 4
    // drops the entry.
    if (!productId || !reason || *reason < 0 || *reason > 3 || !fromStock || !toStock || !quantity || !maxQuantity
        || !foundStock || !maxNormal || !maxDecember || !maxWasNull || !included || !soldReadable || !minReadable)
        return std::nullopt;
    const ProductRecord product = products.value(*productId);
    // Looked up after the field checks, so an entry with a bad field counts as unreadable even
    // when its product is gone too.
    if (!product) {
        known = false;
        return std::nullopt;
    }
    SuggestedItem line;
    line.product = product;
    const std::optional<QString> variantId = text(entry, S::kVariantId);
    // A variant id that is missing or no longer on the product falls back to the product's first
    // variant. A product without variants gives no line, and with `known` still true the entry
    // counts as unreadable.
    const auto variant = std::find_if(product->variants.cbegin(), product->variants.cend(),
        [&](const ProductVariant& v) { return variantId && v.id == *variantId; });
    if (variant != product->variants.cend())
        line.variant = *variant;
    else if (!product->variants.isEmpty())
        line.variant = product->variants.first();
    else
        return std::nullopt;
    line.reason = RestockReason(*reason);
    line.fromStock = *fromStock;
    line.toStock = *toStock;
    line.quantity = *quantity;
    line.maxQuantity = *maxQuantity;
    line.foundStock = *foundStock;
    line.editedMaxNormal = *maxNormal;
    line.editedMaxDecember = *maxDecember;
    line.maxWasNull = *maxWasNull;
    line.included = *included;
    line.soldQty = soldQty;
    // Without a stored minimum the product's own applies, and without that the entry's normal
    // maximum: no minimum anywhere and a maximum of 12 gives 12.
    line.editedMinStock = minStock ? *minStock : product->minStock.value_or(*maxNormal);
    // The restored levels serve as the originals too, since the entry does not hold the earlier
    // ones. Comparing edited with original therefore finds no change until a level is edited
    // again.
    line.originalMaxNormal = line.editedMaxNormal;
    line.originalMaxDecember = line.editedMaxDecember;
    line.originalMinStock = line.editedMinStock;
    return line;
}

} // namespace

// The counterpart of entryLine: a key dropped here makes the entry unreadable there, except for
// the variant id, sold quantity and minimum stock, which may be absent. The reason is stored as
// its enum value, so reordering RestockReason would change the meaning of stored entries.
QVariantMap sessionEntry(const SuggestedItem& line)
{
    return {
        {S::kProductId, line.productId()},
        {S::kVariantId, line.variantId()},
        {S::kReason, qint64(line.reason)},
        {S::kFromStock, line.fromStock},
        {S::kToStock, line.toStock},
        {S::kSoldQty, line.soldQty ? QVariant(*line.soldQty) : QVariant()},
        {S::kMaxQuantity, line.maxQuantity},
        {S::kMaxWasNull, line.maxWasNull},
        {S::kIncluded, line.included},
        {S::kQuantity, line.quantity},
        {S::kFoundStock, line.foundStock},
        {S::kEditedMaxNormal, line.editedMaxNormal},
        {S::kEditedMaxDecember, line.editedMaxDecember},
        {S::kEditedMinStock, line.editedMinStock},
    };
}

QVariantMap buildSessionData(const RestockSessionHeader& header, const QList<SuggestedItem>& lines)
{
    QVariantList items;
    items.reserve(lines.size());
    for (const SuggestedItem& line : lines)
        items.append(sessionEntry(line));
    const SuggestionFilters& f = header.filters;
    // Each size is wrapped as its own text value, as readStoredSession keeps only the text
    // elements of this list.
    QVariantList sizes;
    for (const QString& size : f.selectedSizes)
        sizes.append(size);
    return {
        {S::kSavedAt, isoText(header.savedAt)},
        {S::kSavedBy, textOrNull(header.savedBy)},
        {S::kSavedByDeviceId, header.deviceId},
        {S::kFromLocationId, textOrNull(header.fromLocationId)},
        {S::kToLocationId, textOrNull(header.toLocationId)},
        {S::kSinceDate, header.sinceDate ? QVariant(isoText(*header.sinceDate)) : QVariant()},
        {S::kSelectedSizes, sizes},
        {S::kCategoryFilter, textOrNull(f.categoryFilter)},
        {S::kGroupByType, f.groupByType},
        {S::kShowOutOfStock, f.showOutOfStock},
        {S::kShowRecentlySold, f.showRecentlySold},
        {S::kHideOverstockedSold, f.hideOverstockedSold},
        {S::kShowMinMax, f.showMinMax},
        {S::kItems, items},
    };
}

// Gives four keys in the same form as buildSessionData; the lines, the filters and who saved the
// session are not among them.
QVariantMap sinceDateFields(const QDateTime& savedAt, const QDateTime& sinceDate,
    const std::optional<QString>& fromLocationId, const std::optional<QString>& toLocationId)
{
    return {
        {S::kSavedAt, isoText(savedAt)},
        {S::kSinceDate, isoText(sinceDate)},
        {S::kFromLocationId, textOrNull(fromLocationId)},
        {S::kToLocationId, textOrNull(toLocationId)},
    };
}

QVariantMap withStoredPickedFigures(QVariantMap data, const QVariantMap& stored, const QSet<QString>& changedHere)
{
    // Indexed by variant id, with the last entry winning if a variant is stored twice. Entries
    // without a text id cannot be matched and are passed over.
    QHash<QString, QVariantMap> storedByVariant;
    for (const QVariant& value : S::items(stored)) {
        const QVariantMap entry = value.toMap();
        if (const std::optional<QString> variant = text(entry, S::kVariantId))
            storedByVariant.insert(*variant, entry);
    }
    if (storedByVariant.isEmpty())
        return data;
    QVariantList items = S::items(data);
    bool changed = false;
    for (QVariant& value : items) {
        QVariantMap entry = value.toMap();
        const QString variant = entry.value(S::kVariantId).toString();
        // A line changed on this screen keeps its own figures over the stored ones.
        if (changedHere.contains(variant))
            continue;
        const auto there = storedByVariant.constFind(variant);
        if (there == storedByVariant.constEnd())
            continue;
        const std::optional<qint64> quantity = wholeNumber(there->value(S::kQuantity));
        const std::optional<qint64> found = wholeNumber(there->value(S::kFoundStock));
        // Both figures are taken or neither, so a line never pairs a quantity from one document
        // with a found stock from the other. With 6 and 0 here and 4 and 4 stored, the line
        // becomes 4 and 4.
        if (!quantity || !found)
            continue;
        entry.insert(S::kQuantity, *quantity);
        entry.insert(S::kFoundStock, *found);
        // sessionEntry does not write this key, so without the copy the save would lose which
        // device picked the line.
        if (there->contains(S::kPickedByDeviceId))
            entry.insert(S::kPickedByDeviceId, there->value(S::kPickedByDeviceId));
        value = entry;
        changed = true;
    }
    // `items` is a copy of the list in `data`, so the merged entries reach the document only
    // through this insert.
    if (changed)
        data.insert(S::kItems, items);
    return data;
}

// Counts entries without checking that they can be restored, so `entries` may exceed the lines
// readStoredSession returns. Found stocks of 0, 2, 3 and null give 4 entries, 2 of them counted.
RestoreFigures restoreFigures(const QVariantMap& session, const QString& deviceId)
{
    RestoreFigures figures;
    figures.savedAt = date(session.value(S::kSavedAt));
    if (const std::optional<QString> by = text(session, S::kSavedBy))
        figures.savedBy = by->trimmed();
    // The type check keeps a missing device id from matching an empty `deviceId`; such a session
    // counts as saved elsewhere.
    figures.savedHere = session.value(S::kSavedByDeviceId).typeId() == QMetaType::QString
        && session.value(S::kSavedByDeviceId).toString() == deviceId;
    const QVariantList items = S::items(session);
    figures.entries = int(items.size());
    for (const QVariant& value : items) {
        const std::optional<qint64> found = wholeNumber(value.toMap().value(S::kFoundStock));
        if (found && *found > 0)
            ++figures.counted;
    }
    return figures;
}

// `unreadable` is passed in because restoreFigures does not work it out. With 12 entries, 3
// counted, the second paragraph reads "12 items, 3 already counted."
QString restoreQuestion(const RestoreFigures& figures, int unreadable)
{
    QStringList paragraphs;
    QString first = QStringLiteral("A restock session");
    // The name is left out when this device saved the session, or when trimming left nothing of
    // it.
    if (figures.savedBy && !figures.savedBy->isEmpty() && !figures.savedHere)
        first += QStringLiteral(" started by ") + *figures.savedBy;
    first += QStringLiteral(" from ")
        + (figures.savedAt ? figures.savedAt->toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QStringLiteral("an earlier session"))
        + QStringLiteral(" was found.");
    paragraphs.append(first);
    if (figures.entries > 0) {
        QString count = QString::number(figures.entries) + QStringLiteral(" item")
            + (figures.entries == 1 ? QString() : QStringLiteral("s"));
        if (figures.counted >= 1)
            count += QStringLiteral(", ") + QString::number(figures.counted) + QStringLiteral(" already counted");
        paragraphs.append(count + QLatin1Char('.'));
    }
    if (unreadable > 0) {
        paragraphs.append(QString::number(unreadable)
            + (unreadable == 1 ? QStringLiteral(" item cannot be read and is left out.")
                               : QStringLiteral(" items cannot be read and are left out.")));
    }
    // Also added when the session holds no device id, since savedHere is false then.
    if (!figures.savedHere)
        paragraphs.append(QStringLiteral("This was picked on another device \u2014 discarding it loses that work."));
    return paragraphs.join(QStringLiteral("\n\n"));
}

RestoredSession readStoredSession(const QVariantMap& session, const Catalogue& catalogue)
{
    RestoredSession restored;
    // Indexed once by id, so each entry's lookup does not walk the catalogue.
    QHash<QString, ProductRecord> products;
    products.reserve(catalogue.size());
    for (const ProductRecord& product : catalogue)
        products.insert(product->id, product);
    for (const QVariant& value : S::items(session)) {
        bool known = true;
        if (value.typeId() != QMetaType::QVariantMap) {
            ++restored.unreadable;
            continue;
        }
        // Of 10 entries, one without a quantity and two of vanished products, 7 become lines and
        // `unreadable` is 1.
        if (std::optional<SuggestedItem> line = entryLine(value.toMap(), products, known))
            restored.lines.append(std::move(*line));
        else if (known)
            ++restored.unreadable;
    }
    restored.fromLocationId = text(session, S::kFromLocationId);
    restored.toLocationId = text(session, S::kToLocationId);
    restored.sinceDate = S::sinceDate(session);
    const QVariant sizes = session.value(S::kSelectedSizes);
    // buildSessionData writes the first kind; a plain string list is accepted as well. Repeated
    // sizes are dropped and the order is kept.
    if (sizes.typeId() == QMetaType::QVariantList || sizes.typeId() == QMetaType::QStringList) {
        for (const QVariant& size : sizes.toList()) {
            if (size.typeId() == QMetaType::QString && !restored.selectedSizes.contains(size.toString()))
                restored.selectedSizes.append(size.toString());
        }
    }
    restored.categoryFilter = text(session, S::kCategoryFilter);
    // The fallbacks repeat the member defaults of RestoredSession, so a change to one needs the
    // other.
    restored.groupByType = flagOr(session, S::kGroupByType, false);
    restored.showOutOfStock = flagOr(session, S::kShowOutOfStock, true);
    restored.showRecentlySold = flagOr(session, S::kShowRecentlySold, true);
    restored.hideOverstockedSold = flagOr(session, S::kHideOverstockedSold, false);
    restored.showMinMax = flagOr(session, S::kShowMinMax, true);
    return restored;
}

} // namespace ravelin::restock
