#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// What a session counts: every variant at the location, the variants of the products a
// filter matches, the variants scanned (starting empty), or a random handful.
enum class StockTakeType { full, partial, cycleCount, spotCheck };
// `cancelled` is kept as stored; nothing here sets it.
enum class StockTakeStatus { inProgress, partiallyApplied, completed, cancelled };

// Value names as stored; an unknown stored name reads as the first value.
QString storedName(StockTakeType type);
QString storedName(StockTakeStatus status);
// The text form: the type name, a dot and the value name ("StockTakeStatus.completed").
QString textForm(StockTakeType type);
QString textForm(StockTakeStatus status);

// The product filter of a partial count; nothing set means no filter. Comparisons are
// exact and case-sensitive.
struct StockTakeFilter {
    static inline const QString kProductType = QStringLiteral("productType");
    static inline const QString kVendor = QStringLiteral("vendor");
    static inline const QString kTag = QStringLiteral("tag");

    std::optional<QString> productType;
    std::optional<QString> vendor;
    std::optional<QString> tag;

    bool operator==(const StockTakeFilter&) const = default;

    // The set fields, product type, vendor, tag, joined by ", "; "" when none is set.
    QString summary() const;

    // Only the set fields (an empty map for no filter).
    QVariantMap toMap() const;
    static StockTakeFilter fromMap(const QVariantMap& map);
};

// A session's totals. Quantities are whole units, money pounds rounded to pence; the
// three cost figures are all present or all absent.
struct StockTakeSummary {
    static inline const QString kActualQty = QStringLiteral("actualQty");
    static inline const QString kShopifyQty = QStringLiteral("shopifyQty");
    static inline const QString kCommittedQty = QStringLiteral("committedQty");
    static inline const QString kDifferenceQty = QStringLiteral("differenceQty");
    static inline const QString kActualRetail = QStringLiteral("actualRetail");
    static inline const QString kShopifyRetail = QStringLiteral("shopifyRetail");
    static inline const QString kCommittedRetail = QStringLiteral("committedRetail");
    static inline const QString kDifferenceRetail = QStringLiteral("differenceRetail");
    static inline const QString kActualCost = QStringLiteral("actualCost");
    static inline const QString kShopifyCost = QStringLiteral("shopifyCost");
    static inline const QString kDifferenceCost = QStringLiteral("differenceCost");
    static inline const QString kVariantsInventoried = QStringLiteral("variantsInventoried");
    static inline const QString kVariantsUpdated = QStringLiteral("variantsUpdated");

    qint64 actualQty = 0;
    qint64 shopifyQty = 0;
    qint64 committedQty = 0;
    qint64 differenceQty = 0;
    double actualRetail = 0;
    double shopifyRetail = 0;
    double committedRetail = 0;
    double differenceRetail = 0;
    std::optional<double> actualCost;
    std::optional<double> shopifyCost;
    std::optional<double> differenceCost;
    qint64 variantsInventoried = 0;
    qint64 variantsUpdated = 0;

    bool operator==(const StockTakeSummary&) const = default;

    QVariantMap toMap() const;
    // Absent quantities and retail values read as 0; absent costs stay absent.
    static StockTakeSummary fromMap(const QVariantMap& map);
};

// One counting session of one online-store location, stored in "stock_takes" under its
// id. Its items are a sub-collection of its document.
struct StockTakeSession {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kLocationId = QStringLiteral("locationId");
    static inline const QString kLocationName = QStringLiteral("locationName");
    static inline const QString kType = QStringLiteral("type");
    static inline const QString kFilter = QStringLiteral("filter");
    static inline const QString kStatus = QStringLiteral("status");
    static inline const QString kStartedAt = QStringLiteral("startedAt");
    static inline const QString kCompletedAt = QStringLiteral("completedAt");
    static inline const QString kTotalItemCount = QStringLiteral("totalItemCount");
    static inline const QString kCountedItemCount = QStringLiteral("countedItemCount");
    static inline const QString kAppliedItemCount = QStringLiteral("appliedItemCount");
    static inline const QString kWarnThresholdPct = QStringLiteral("warnThresholdPct");
    static inline const QString kSummary = QStringLiteral("summary");
    static inline const QString kDeviceLabels = QStringLiteral("deviceLabels");
    static inline const QString kZeroUncounted = QStringLiteral("zeroUncounted");
    static constexpr int kDefaultWarnThresholdPct = 20;
    // A location name stored in place of one that was not known.
    static inline const QString kLocationIdPrefix = QStringLiteral("gid://");

    QString id;
    QString locationId;
    QString locationName;
    StockTakeType type = StockTakeType::full;
    StockTakeFilter filter;
    StockTakeStatus status = StockTakeStatus::inProgress;
    QDateTime startedAt;
    std::optional<QDateTime> completedAt;
    qint64 totalItemCount = 0;
    qint64 countedItemCount = 0;
    qint64 appliedItemCount = 0;
    qint64 warnThresholdPct = kDefaultWarnThresholdPct;
    std::optional<StockTakeSummary> summary;
    QMap<QString, QString> deviceLabels; // device id -> "A", "B", ...
    bool zeroUncounted = false;

    bool operator==(const StockTakeSession&) const = default;

    // A new session in progress, started at the moment, with a random version-4 id (or
    // the id given), no counts, no labels, no summary.
    static StockTakeSession create(StockTakeFilter filter, QString locationId, QString locationName,
        qint64 totalItemCount, StockTakeType type, QDateTime startedAt,
        qint64 warnThresholdPct = kDefaultWarnThresholdPct, bool zeroUncounted = false, QString id = {});

    // Whether the session started on the moment's local calendar day.
    bool startedOnDayOf(const QDateTime& moment) const;

    // completedAt and summary only when set, deviceLabels only when not empty,
    // zeroUncounted only when true.
    QVariantMap toMap() const;
    // Throws ravelin::Error when id, locationId or locationName is not text, startedAt
    // is not readable ISO-8601 text or totalItemCount is no number.
    static StockTakeSession fromMap(const QVariantMap& map);
};

} // namespace ravelin
