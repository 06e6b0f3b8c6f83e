#include "providers/stock/transfer_submission.h"

#include "platform/error.h"
#include "platform/ids.h"
#include "providers/device_providers.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/stock/restock_boxes.h"
#include "providers/stock/stock_repositories.h"
#include "providers/stock/transfer_provider.h"
#include "repositories/stock/firestore_restock_repository.h"
#include "services/online_store/shopify_exception.h"
#include "services/online_store/shopify_inventory_api.h"
#include "state/provider_container.h"
#include "utils/export_service/document_formats.h"

#include <algorithm>

namespace ravelin {

namespace {

using Kind = TransferOutcome::Kind;

QString moveKey(const TransferProgress& progress)
{
    return platform::uuidV5(QStringLiteral("restock-transfer/%1/move/%2").arg(progress.transferId).arg(progress.moveAttempt));
}

QList<InventoryMove> movesOf(const QList<TransferItem>& items, const QString& fromId, const QString& toId)
{
    QList<InventoryMove> moves;
    for (const TransferItem& item : items) {
        if (item.effectiveQty() > 0)
            moves.append({item.variant.inventoryItemId, fromId, toId, item.effectiveQty()});
    }
    return moves;
}

// The found figures, set outright: a count is the truth now.
QList<StockLevelToSet> correctionsOf(const QList<TransferItem>& items, const QString& fromId)
{
    QList<StockLevelToSet> levels;
    for (const TransferItem& item : items) {
        if (item.foundStock != item.fromStock)
            levels.append({item.variant.inventoryItemId, fromId, item.foundStock, std::nullopt});
    }
    return levels;
}

// Lines whose shop figure was below 0 when they were made and still is: raised to 0
// only while the store holds the figure read now, so a delivery or sale since stands.
QCoro::Task<QList<StockLevelToSet>> shopRaises(ShopifyInventoryApi& api, QList<TransferItem> items, QString toId)
{
    QStringList variantIds;
    for (const TransferItem& item : items) {
        if (item.toStock < 0)
            variantIds.append(item.variant.id);
    }
    if (variantIds.isEmpty())
        co_return {};
    const QMap<QString, qint64> now = co_await api.getVariantStockAtLocation(variantIds, toId);
    QList<StockLevelToSet> levels;
    for (const TransferItem& item : items) {
        const auto found = now.constFind(item.variant.id);
        if (item.toStock < 0 && found != now.cend() && *found < 0)
            levels.append({item.variant.inventoryItemId, toId, 0, *found});
    }
    co_return levels;
}

// "Transfer failed: Kestrel Dry Gin — 70cl is not stocked at Shop." for the lines of the
// items not stocked, by location (the shop's first).
QString notStockedMessage(const QList<StockDelta>& notStocked, const QList<TransferItem>& items, const TransferState& state)
{
    QStringList parts;
    for (const ShopifyLocation& location : {*state.toLocation, *state.fromLocation}) {
        QStringList labels;
        for (const StockDelta& d : notStocked) {
            if (d.locationId != location.id)
                continue;
            for (const TransferItem& item : items) {
                if (item.variant.inventoryItemId == d.inventoryItemId) {
                    labels.append(itemLabel(item.product.title, item.variant.title));
                    break;
                }
            }
        }
        if (labels.isEmpty())
            continue;
        const QString last = labels.takeLast();
        const QString named = labels.isEmpty() ? last : labels.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
        parts.append(named + (labels.isEmpty() ? QStringLiteral(" is not stocked at ") : QStringLiteral(" are not stocked at "))
            + location.name);
    }
    return QStringLiteral("Transfer failed: ") + parts.join(QStringLiteral("; ")) + u'.';
}

QList<TransferItem> notStockedAt(const QList<StockDelta>& notStocked, const QList<TransferItem>& items, const QString& locationId)
{
    QList<TransferItem> lines;
    for (const TransferItem& item : items) {
        const bool missing = std::any_of(notStocked.begin(), notStocked.end(), [&](const StockDelta& d) {
            return d.locationId == locationId && d.inventoryItemId == item.variant.inventoryItemId;
        });
        if (missing && item.effectiveQty() > 0)
            lines.append(item);
    }
    return lines;
}

} // namespace

QCoro::Task<TransferOutcome> submitTransfer(state::ProviderContainer& container, QDateTime pickedAt, bool withoutSession)
{
    TransferNotifier& transfer = container.notifier(transferProvider);
    const std::shared_ptr<ShopifyInventoryApi> api = container.read(shopifyInventoryApiProvider);
    const TransferState submitted = transfer.state();
    if (!api || !submitted.isReady())
        co_return TransferOutcome{};
    const QString fromId = submitted.fromLocation->id;
    const QString toId = submitted.toLocation->id;
    if (fromId == toId) {
        transfer.setError(kSameLocationsRefusal);
        co_return TransferOutcome{Kind::refused, kSameLocationsRefusal};
    }
    transfer.setSubmitting();
    TransferProgress progress = *transfer.state().progress;
    const QList<TransferItem> items = submitted.items;
    try {
        // Every argument of an awaited call is named first: g++ 12 destroys temporaries of a
        // co_await expression twice.
        const std::shared_ptr<FirestoreRestockRepository> repository = container.read(restockRepositoryProvider);
        const QString deviceId = container.read(deviceIdProvider);
        const QDateTime claimedAt = container.read(clockProvider)();
        const FirestoreRestockRepository::Claim claim =
            co_await repository->claimSession(deviceId, progress.transferId, claimedAt);
        if (claim == FirestoreRestockRepository::Claim::takenElsewhere
            || (claim == FirestoreRestockRepository::Claim::absent && progress.claimed)) {
            transfer.setError(kSubmittedElsewhereRefusal);
            co_return TransferOutcome{Kind::refused, kSubmittedElsewhereRefusal};
        }
        if (claim == FirestoreRestockRepository::Claim::absent && !withoutSession) {
            transfer.stopSubmitting();
            co_return TransferOutcome{Kind::askWithoutSession};
        }
        progress.claimed = claim == FirestoreRestockRepository::Claim::claimed;
        transfer.recordProgress(progress);

        if (!progress.correctionsSet) {
            const QList<StockLevelToSet> corrections = correctionsOf(items, fromId);
            co_await api->setInventoryLevels(corrections);
            progress.correctionsSet = true;
            transfer.recordProgress(progress);
        }
        if (!progress.shopRaised) {
            const QList<StockLevelToSet> raises = co_await shopRaises(*api, items, toId);
            co_await api->setInventoryLevels(raises);
            progress.shopRaised = true;
            transfer.recordProgress(progress);
        }
        const QList<InventoryMove> moves = movesOf(items, fromId, toId);
        if (!progress.moved && !moves.isEmpty()) {
            if (!progress.preparedMove) {
                const QString reference = QStringLiteral("Restock ") + pickedAt.toString(QStringLiteral("dd/MM/yyyy"));
                progress.preparedMove = co_await api->prepareMove(moves, reference);
                transfer.recordProgress(progress);
            }
            try {
                const QString key = moveKey(progress);
                co_await api->sendMove(*progress.preparedMove, key);
            } catch (const ShopifyException&) {
                // Refused, so not done: the next try reads the quantities again.
                progress.preparedMove.reset();
                ++progress.moveAttempt;
                transfer.recordProgress(progress);
                throw;
            }
            progress.moved = true;
            transfer.recordProgress(progress);
        }
        const TransferLogEntry logged{pickedAt, fromId, toId, qint64(moves.size())};
        co_await appendTransferLog(container, logged);
        transfer.reset();
        co_return TransferOutcome{Kind::completed, {}, items, submitted.fromLocation->name, submitted.toLocation->name};
    } catch (const InventoryNotStockedException& e) {
        const QString message = notStockedMessage(e.notStocked(), items, submitted);
        transfer.setError(message);
        TransferOutcome outcome{Kind::storeFailed, message};
        outcome.fromName = submitted.fromLocation->name;
        outcome.toName = submitted.toLocation->name;
        outcome.notStockedAtShop = notStockedAt(e.notStocked(), items, toId);
        co_return outcome;
    } catch (const ShopifyException& e) {
        transfer.setError(e.message());
        co_return TransferOutcome{Kind::storeFailed, e.message()};
    } catch (...) {
        const QString message = errorMessage(std::current_exception());
        transfer.setError(message);
        co_return TransferOutcome{Kind::failed, message};
    }
}

} // namespace ravelin
