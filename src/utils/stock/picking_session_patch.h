#pragma once

#include "models/stock/transfer_item.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace ravelin::restock {

// What a picker entered for one line: the stock found in storage and the quantity to
// move.
struct PickedFigures {
    qint64 foundStock = 0;
    qint64 quantity = 0;

    bool operator==(const PickedFigures&) const = default;
};
using PickedFigureMap = QHash<QString, PickedFigures>;
using RemotePickedFigures = QList<QPair<QString, PickedFigures>>;

// A stored figure beyond this size, or not a number, reads as 0.
inline constexpr qint64 kMostPickedFigure = 1'000'000;

// The figures of the lines by variant id; a variant listed twice gives its later line.
PickedFigureMap localPickedFigures(const QList<TransferItem>& items);
// The figures of the session's entries in document order, skipping entries whose
// `variantId` is not text; an absent or unreadable figure reads as 0.
RemotePickedFigures remotePickedFigures(const QVariantList& items);

// Sets `quantity` and `foundStock` of every entry whose variant has local figures that
// differ from the entry's; true when it changed any.
bool applyPickedFigures(QVariantList& items, const PickedFigureMap& local);
// The session with the local figures written into its entries, `savedAt` and
// `savedBy` set and every other field as it was; none when no entry changed.
std::optional<QVariantMap> patchedSession(
    QVariantMap session, const PickedFigureMap& local, const QString& savedAt, const std::optional<QString>& savedBy);

// Hands every remote entry to `apply` unless its variant was edited on this device,
// has no line here, or already shows the same figures; gives the variant ids handed.
QSet<QString> mergeRemotePickedFigures(const std::function<void(const QString&, const PickedFigures&)>& apply,
    const PickedFigureMap& local, const QSet<QString>& ownEdits, const RemotePickedFigures& remote);

} // namespace ravelin::restock
