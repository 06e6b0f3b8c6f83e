/*
 * Declares a regular outgoing, the frequencies it can have and the keys of its stored form. The
 * record holds the next date and the frequency side by side; nothing in it moves the date on.
 */
#pragma once

#include "models/bank_category.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

// The enumerators stand in the same order as kCostFrequencyNames, so a new one needs its name at
// the same position there.
enum class CostFrequency { weekly, monthly, quarterly, annual };
// These are stored texts as well as names: renaming one stops existing records from matching it.
inline constexpr std::array<const char*, 4> kCostFrequencyNames = {"weekly", "monthly", "quarterly", "annual"};

// A known regular outgoing; the amount is the size of one occurrence, without sign.
struct RecurringCost {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kName = QStringLiteral("name");
    static inline const QString kAmount = QStringLiteral("amount");
    static inline const QString kFrequency = QStringLiteral("frequency");
    static inline const QString kNextDate = QStringLiteral("nextDate");
    static inline const QString kCategory = QStringLiteral("category");
    static inline const QString kIsEstimate = QStringLiteral("isEstimate");
    static inline const QString kActive = QStringLiteral("active");
    static inline const QString kCreatedAt = QStringLiteral("createdAt");

    QString id;
    QString name;
    double amount = 0;
    CostFrequency frequency = CostFrequency::monthly;
    QDateTime nextDate;
    // None means no category is recorded, and toMap then leaves the key out.
    std::optional<BankCategory> category;
    bool isEstimate = false;
    // True here and as the fallback in fromMap, so a record without the key counts as active.
    bool active = true;
    QDateTime createdAt;

    bool operator==(const RecurringCost&) const = default;

    QVariantMap toMap() const;
    static RecurringCost fromMap(const QVariantMap& map);
};

} // namespace ravelin
