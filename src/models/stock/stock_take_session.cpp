/*
 * Turns stock take sessions, with their filter and summary, into variant maps for storage and
 * reads them back. The session's toMap and fromMap call those of the filter and summary for the
 * nested maps, and the enums travel as the names in the two tables. Parts that are unset are left
 * out, so reading has to give an absent key the same meaning. A fresh session comes from create,
 * without a map.
 */
#include "models/stock/stock_take_session.h"

#include "models/stored_fields.h"
#include "platform/ids.h"

#include <array>

namespace ravelin {

namespace {

// The names stand in the order of the enumerators, which is what ties a value to its text. Stored
// sessions hold these names: rename "completed" and sessions stored before that read back as
// inProgress.
constexpr std::array<const char*, 4> kTypeNames{"full", "partial", "cycleCount", "spotCheck"};
constexpr std::array<const char*, 4> kStatusNames{"inProgress", "partiallyApplied", "completed", "cancelled"};

} // namespace

QString storedName(StockTakeType type) { return stored::enumName(type, kTypeNames); }
QString storedName(StockTakeStatus status) { return stored::enumName(status, kStatusNames); }
QString textForm(StockTakeType type) { return QStringLiteral("StockTakeType.") + storedName(type); }
QString textForm(StockTakeStatus status) { return QStringLiteral("StockTakeStatus.") + storedName(status); }

// A field that is set but empty still counts as a part. Product type "Shoes" and tag "sale" with
// no vendor give "Shoes, sale".
QString StockTakeFilter::summary() const
{
    QStringList parts;
    for (const std::optional<QString>* part : {&productType, &vendor, &tag}) {
        if (*part)
            parts.append(**part);
    }
    return parts.join(QStringLiteral(", "));
}

QVariantMap StockTakeFilter::toMap() const
{
    QVariantMap map;
    stored::putText(map, kProductType, productType);
    stored::putText(map, kVendor, vendor);
    stored::putText(map, kTag, tag);
    return map;
}

StockTakeFilter StockTakeFilter::fromMap(const QVariantMap& map)
{
    // Filled by position: the order must follow the field declarations, and as all three have the
    // same type a swap would still compile.
    return {stored::optionalText(map, kProductType), stored::optionalText(map, kVendor), stored::optionalText(map, kTag)};
}

QVariantMap StockTakeSummary::toMap() const
{
    QVariantMap map{{kActualQty, actualQty}, {kShopifyQty, shopifyQty}, {kCommittedQty, committedQty},
        {kDifferenceQty, differenceQty}, {kActualRetail, actualRetail}, {kShopifyRetail, shopifyRetail},
        {kCommittedRetail, committedRetail}, {kDifferenceRetail, differenceRetail},
        {kVariantsInventoried, variantsInventoried}, {kVariantsUpdated, variantsUpdated}};
    stored::putPounds(map, kActualCost, actualCost);
    stored::putPounds(map, kShopifyCost, shopifyCost);
    stored::putPounds(map, kDifferenceCost, differenceCost);
    return map;
}

StockTakeSummary StockTakeSummary::fromMap(const QVariantMap& map)
{
    StockTakeSummary summary;
    summary.actualQty = stored::whole(map, kActualQty);
    summary.shopifyQty = stored::whole(map, kShopifyQty);
    summary.committedQty = stored::whole(map, kCommittedQty);
    summary.differenceQty = stored::whole(map, kDifferenceQty);
    summary.actualRetail = stored::pounds(map, kActualRetail);
    summary.shopifyRetail = stored::pounds(map, kShopifyRetail);
    summary.committedRetail = stored::pounds(map, kCommittedRetail);
    summary.differenceRetail = stored::pounds(map, kDifferenceRetail);
    // An absent cost stays unset, which keeps an unknown cost apart from a cost of 0.
    summary.actualCost = stored::optionalPounds(map, kActualCost);
    summary.shopifyCost = stored::optionalPounds(map, kShopifyCost);
    summary.differenceCost = stored::optionalPounds(map, kDifferenceCost);
    summary.variantsInventoried = stored::whole(map, kVariantsInventoried);
    summary.variantsUpdated = stored::whole(map, kVariantsUpdated);
    return summary;
}

// Status, counts, completion time, labels and summary are not touched here and keep the defaults
// of the struct. The total is taken as given, not worked out from items.
StockTakeSession StockTakeSession::create(StockTakeFilter filter, QString locationId, QString locationName,
    qint64 totalItemCount, StockTakeType type, QDateTime startedAt, qint64 warnThresholdPct, bool zeroUncounted,
    QString id)
{
    StockTakeSession session;
    session.id = id.isEmpty() ? platform::uuidV4() : std::move(id);
    session.locationId = std::move(locationId);
    session.locationName = std::move(locationName);
    session.type = type;
    session.filter = std::move(filter);
    session.startedAt = std::move(startedAt);
    session.totalItemCount = totalItemCount;
    session.warnThresholdPct = warnThresholdPct;
    session.zeroUncounted = zeroUncounted;
    return session;
}

// Both moments are put in the machine's time zone before the dates are compared: where local time
// is one hour ahead, 23:30 UTC already belongs to the next day.
bool StockTakeSession::startedOnDayOf(const QDateTime& moment) const
{
    return startedAt.toLocalTime().date() == moment.toLocalTime().date();
}

QVariantMap StockTakeSession::toMap() const
{
    QVariantMap map{{kId, id}, {kLocationId, locationId}, {kLocationName, locationName}, {kType, storedName(type)},
        {kFilter, filter.toMap()}, {kStatus, storedName(status)}, {kStartedAt, stored::isoText(startedAt)},
        {kTotalItemCount, totalItemCount}, {kCountedItemCount, countedItemCount},
        {kAppliedItemCount, appliedItemCount}, {kWarnThresholdPct, warnThresholdPct}};
    stored::putDateTime(map, kCompletedAt, completedAt);
    if (summary)
        map.insert(kSummary, summary->toMap());
    // The labels are copied into a variant map, the form in which fromMap asks for them.
    if (!deviceLabels.isEmpty()) {
        QVariantMap labels;
        for (auto it = deviceLabels.begin(); it != deviceLabels.end(); ++it)
            labels.insert(it.key(), it.value());
        map.insert(kDeviceLabels, labels);
    }
    // fromMap reads a missing flag as false, so leaving it out loses nothing.
    if (zeroUncounted)
        map.insert(kZeroUncounted, true);
    return map;
}

StockTakeSession StockTakeSession::fromMap(const QVariantMap& map)
{
    StockTakeSession session;
    session.id = stored::requiredText(map, kId);
    session.locationId = stored::requiredText(map, kLocationId);
    session.locationName = stored::requiredText(map, kLocationName);
    session.type = stored::enumValue(map, kType, kTypeNames, StockTakeType::full);
    // A stored session without a filter gives an empty map here, and so a filter with nothing set.
    session.filter = StockTakeFilter::fromMap(stored::optionalMap(map, kFilter).value_or(QVariantMap()));
    session.status = stored::enumValue(map, kStatus, kStatusNames, StockTakeStatus::inProgress);
    session.startedAt = stored::requiredDateTime(map, kStartedAt);
    session.completedAt = stored::optionalDateTime(map, kCompletedAt);
    session.totalItemCount = stored::requiredWhole(map, kTotalItemCount);
    session.countedItemCount = stored::whole(map, kCountedItemCount);
    session.appliedItemCount = stored::whole(map, kAppliedItemCount);
    // The two counts above fall back to 0, but an absent threshold becomes 20.
    session.warnThresholdPct = stored::whole(map, kWarnThresholdPct, kDefaultWarnThresholdPct);
    if (const std::optional<QVariantMap> summary = stored::optionalMap(map, kSummary))
        session.summary = StockTakeSummary::fromMap(*summary);
    const QVariantMap labels = stored::optionalMap(map, kDeviceLabels).value_or(QVariantMap());
    for (auto it = labels.begin(); it != labels.end(); ++it) {
        // Labels that are not text are dropped without an error: {"d1": "A", "d2": 7} keeps d1
        // alone. Without this test toString would turn the 7 into the label "7".
        if (it.value().typeId() == QMetaType::QString)
            session.deviceLabels.insert(it.key(), it.value().toString());
    }
    session.zeroUncounted = stored::flag(map, kZeroUncounted, false);
    return session;
}

} // namespace ravelin
