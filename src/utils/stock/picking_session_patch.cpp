#include "utils/stock/picking_session_patch.h"

#include "models/stock/restock_session.h"
#include "platform/whole_number.h"

namespace ravelin::restock {

namespace {

qint64 figureOf(const QVariant& value)
{
    if (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int && value.typeId() != QMetaType::Double)
        return 0;
    return platform::wholeWithin<qint64>(value.toDouble(), -kMostPickedFigure, kMostPickedFigure).value_or(0);
}

std::optional<QString> variantIdOf(const QVariantMap& entry)
{
    const QVariant value = entry.value(RestockSession::kVariantId);
    return value.typeId() == QMetaType::QString ? std::optional<QString>(value.toString()) : std::nullopt;
}

PickedFigures figuresOf(const QVariantMap& entry)
{
    return {figureOf(entry.value(RestockSession::kFoundStock)), figureOf(entry.value(RestockSession::kQuantity))};
}

} // namespace

PickedFigureMap localPickedFigures(const QList<TransferItem>& items)
{
    PickedFigureMap figures;
    for (const TransferItem& item : items)
        figures.insert(item.variant.id, {item.foundStock, item.quantity});
    return figures;
}

RemotePickedFigures remotePickedFigures(const QVariantList& items)
{
    RemotePickedFigures figures;
    for (const QVariant& item : items) {
        const QVariantMap entry = item.toMap();
        if (const std::optional<QString> variantId = variantIdOf(entry))
            figures.append({*variantId, figuresOf(entry)});
    }
    return figures;
}

bool applyPickedFigures(QVariantList& items, const PickedFigureMap& local)
{
    bool changed = false;
    for (QVariant& item : items) {
        QVariantMap entry = item.toMap();
        const std::optional<QString> variantId = variantIdOf(entry);
        if (!variantId)
            continue;
        const auto found = local.constFind(*variantId);
        if (found == local.cend() || figuresOf(entry) == *found)
            continue;
        entry.insert(RestockSession::kQuantity, found->quantity);
        entry.insert(RestockSession::kFoundStock, found->foundStock);
        item = entry;
        changed = true;
    }
    return changed;
}

std::optional<QVariantMap> patchedSession(
    QVariantMap session, const PickedFigureMap& local, const QString& savedAt, const std::optional<QString>& savedBy)
{
    QVariantList items = RestockSession::items(session);
    if (!applyPickedFigures(items, local))
        return std::nullopt;
    session.insert(RestockSession::kItems, items);
    session.insert(RestockSession::kSavedAt, savedAt);
    session.insert(RestockSession::kSavedBy, savedBy ? QVariant(*savedBy) : QVariant::fromValue(nullptr));
    return session;
}

QSet<QString> mergeRemotePickedFigures(const std::function<void(const QString&, const PickedFigures&)>& apply,
    const PickedFigureMap& local, const QSet<QString>& ownEdits, const RemotePickedFigures& remote)
{
    QSet<QString> taken;
    for (const auto& [variantId, figures] : remote) {
        if (ownEdits.contains(variantId))
            continue;
        const auto found = local.constFind(variantId);
        if (found == local.cend() || *found == figures)
            continue;
        apply(variantId, figures);
        taken.insert(variantId);
    }
    return taken;
}

} // namespace ravelin::restock
