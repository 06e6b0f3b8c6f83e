#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

// The kind of a gift set, which gives its size at creation and where its lines come from.
enum class AdventPreset { advent25, twelveDays, flight };
inline constexpr std::array<const char*, 3> kAdventPresetNames = {"advent25", "twelveDays", "flight"};

enum class AdventSetStatus { draft, committed };
inline constexpr std::array<const char*, 2> kAdventSetStatusNames = {"draft", "committed"};

// Where a sample comes from: poured from a whole shop bottle, or a shot the bar holds.
enum class AdventSource { shopBottle, barShot };
inline constexpr std::array<const char*, 2> kAdventSourceNames = {"shopBottle", "barShot"};

QString adventPresetLabel(AdventPreset preset);
// Lines of a flight are bar shots, every other kind picks shop bottles.
AdventSource adventPresetSource(AdventPreset preset);

// One door or sample of a set. The figures "at add" are the catalogue's when the line
// was added; they stand in for live ones once the variant has left the catalogue.
struct AdventSetLine {
    static inline const QString kVariantId = QStringLiteral("variantId");
    static inline const QString kProductTitle = QStringLiteral("productTitle");
    static inline const QString kVariantTitle = QStringLiteral("variantTitle");
    static inline const QString kProductId = QStringLiteral("productId");
    static inline const QString kInventoryItemId = QStringLiteral("inventoryItemId");
    static inline const QString kSource = QStringLiteral("source");
    static inline const QString kSizeCl = QStringLiteral("sizeCl");
    static inline const QString kDonated = QStringLiteral("donated");
    static inline const QString kCostExVatAtAdd = QStringLiteral("costExVatAtAdd");
    static inline const QString kRetailIncVatAtAdd = QStringLiteral("retailIncVatAtAdd");
    static inline const QString kStockAtAdd = QStringLiteral("stockAtAdd");

    QString variantId;
    QString productTitle = QStringLiteral("(unknown product)");
    std::optional<QString> variantTitle;
    std::optional<QString> productId;
    std::optional<QString> inventoryItemId;
    AdventSource source = AdventSource::shopBottle;
    std::optional<qint64> sizeCl;
    bool donated = false;
    std::optional<double> costExVatAtAdd;
    std::optional<double> retailIncVatAtAdd;
    qint64 stockAtAdd = 0;

    bool operator==(const AdventSetLine&) const = default;

    // The product title, with " — " and the variant title unless that is absent or
    // the store's "Default Title".
    QString displayTitle() const;

    // Optional keys only when present, donated only when true.
    QVariantMap toMap() const;
    // Missing values take their defaults; a value of the wrong kind throws
    // ravelin::Error naming the field.
    static AdventSetLine fromMap(const QVariantMap& map);
};

// The costing of one copy of a set, kept on a committed set as it stood at the commit.
struct AdventCosting {
    static inline const QString kSpiritCostExVat = QStringLiteral("spiritCostExVat");
    static inline const QString kConsumablesExVat = QStringLiteral("consumablesExVat");
    static inline const QString kSetCostExVat = QStringLiteral("setCostExVat");
    static inline const QString kSuggestedSellIncVat = QStringLiteral("suggestedSellIncVat");
    static inline const QString kBuildableSets = QStringLiteral("buildableSets");
    static inline const QString kEstimatedLineCount = QStringLiteral("estimatedLineCount");
    static inline const QString kDonatedLineCount = QStringLiteral("donatedLineCount");

    double spiritCostExVat = 0;
    double consumablesExVat = 0;
    double setCostExVat = 0;
    double suggestedSellIncVat = 0;
    qint64 buildableSets = 0;
    qint64 estimatedLineCount = 0;
    qint64 donatedLineCount = 0;

    bool operator==(const AdventCosting&) const = default;

    QVariantMap toMap() const;
    // A missing key reads as 0; a value that is not a number throws ravelin::Error.
    static AdventCosting fromMap(const QVariantMap& map);
};

// A device's commit of a set under way, and each step of it the online store has done,
// so that a commit again resumes after the last finished step and another device
// leaves the set alone.
struct AdventCommitProgress {
    static inline const QString kDeviceId = QStringLiteral("deviceId");
    static inline const QString kClaimedAt = QStringLiteral("claimedAt");
    static inline const QString kDraftOrderId = QStringLiteral("draftOrderId");
    static inline const QString kOrderName = QStringLiteral("orderName");
    static inline const QString kAdjustmentKey = QStringLiteral("adjustmentKey");
    static inline const QString kAdjusted = QStringLiteral("adjusted");
    static inline const QString kPreparedAdjustment = QStringLiteral("preparedAdjustment");

    QString deviceId;
    QDateTime claimedAt;
    // The draft order made of the shop lines, once created.
    std::optional<QString> draftOrderId;
    // The order it became, once completed and fulfilled.
    std::optional<QString> orderName;
    // The key the bar adjustment is sent under, recorded before it is sent, so that a
    // resend after a lost answer is applied at most once.
    std::optional<QString> adjustmentKey;
    // The bar adjustment's request as first made (compact JSON), sent again as it is
    // under its key, so that a resend never carries figures read afresh.
    std::optional<QString> preparedAdjustment;
    bool adjusted = false;

    // Nothing of the commit may have reached the online store: no draft order made and
    // no bar adjustment sent.
    bool nothingMoved() const { return !draftOrderId && !orderName && !adjustmentKey && !adjusted; }

    bool operator==(const AdventCommitProgress&) const = default;

    QVariantMap toMap() const;
    static AdventCommitProgress fromMap(const QVariantMap& map);
};

// One gift set: one document of "advent_sets" under its id. Edits make changed copies.
struct AdventSet {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kName = QStringLiteral("name");
    static inline const QString kPreset = QStringLiteral("preset");
    static inline const QString kTargetSize = QStringLiteral("targetSize");
    static inline const QString kStatus = QStringLiteral("status");
    static inline const QString kCreatedAt = QStringLiteral("createdAt");
    static inline const QString kCommittedAt = QStringLiteral("committedAt");
    static inline const QString kLines = QStringLiteral("lines");
    static inline const QString kConsumablesExVat = QStringLiteral("consumablesExVat");
    static inline const QString kMarginPct = QStringLiteral("marginPct");
    static inline const QString kCosting = QStringLiteral("costing");
    static inline const QString kSavedBy = QStringLiteral("savedBy");
    static inline const QString kCommitProgress = QStringLiteral("commitProgress");
    static constexpr qint64 kDefaultTargetSize = 25;

    // The creation time a stored set without a readable one is given.
    static QDateTime defaultCreatedAt();

    QString id;
    QString name = QStringLiteral("(untitled)");
    AdventPreset preset = AdventPreset::advent25;
    qint64 targetSize = kDefaultTargetSize;
    AdventSetStatus status = AdventSetStatus::draft;
    QDateTime createdAt = defaultCreatedAt();
    std::optional<QDateTime> committedAt;
    QList<AdventSetLine> lines;
    std::optional<double> consumablesExVat;
    std::optional<double> marginPct;
    std::optional<AdventCosting> costing;
    std::optional<QString> savedBy;
    std::optional<AdventCommitProgress> commitProgress;

    bool operator==(const AdventSet&) const = default;

    // A new draft with a fresh id, created now, without lines, overrides or costing.
    static AdventSet create(QString name, AdventPreset preset, std::optional<QString> savedBy, qint64 targetSize,
        QDateTime now);

    bool isFull() const { return lines.size() >= targetSize; }
    QList<AdventSetLine> shopLines() const;
    QList<AdventSetLine> barLines() const;
    bool holdsVariant(const QString& variantId) const;

    // The optional keys only when present; times as local ISO text.
    QVariantMap toMap() const;
    // Lenient about what is missing (every default above, an unknown name its
    // default, a costing that is not a map ignored, a line that is not a map
    // skipped); a value of the wrong kind throws ravelin::Error naming the field.
    static AdventSet fromMap(const QVariantMap& map);
};

} // namespace ravelin
