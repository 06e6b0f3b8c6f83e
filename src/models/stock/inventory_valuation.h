#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// Where a stock valuation came from; stored by value name.
enum class InventoryValuationSource { autoSnapshot, manual };

// The value of the stock at cost, ex VAT, on one calendar day, for the accounts' cost of
// sales. A day holds at most one daily snapshot (its id the bare day key) and one manual
// entry (the id "manual_" + the day key).
struct InventoryValuation {
    static inline const QString kDate = QStringLiteral("date");
    static inline const QString kAtCost = QStringLiteral("atCost");
    static inline const QString kSource = QStringLiteral("source");
    static inline const QString kNote = QStringLiteral("note");
    static inline const QString kManualPrefix = QStringLiteral("manual_");

    QString id;
    QDateTime date; // local midnight of the day
    double atCost = 0;
    InventoryValuationSource source = InventoryValuationSource::manual;
    std::optional<QString> note;

    bool operator==(const InventoryValuation&) const = default;

    // The stored fields; the id is the document's and is not repeated.
    QVariantMap toMap() const;
    // A document without a readable `date` cannot be read (ravelin::Error).
    static InventoryValuation fromMap(const QString& id, const QVariantMap& map);

    // The local calendar date of the time as "yyyy-MM-dd".
    static QString dateKey(const QDateTime& at);
    static QString manualId(const QDateTime& at) { return kManualPrefix + dateKey(at); }
};

} // namespace ravelin
