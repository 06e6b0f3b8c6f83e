#include "providers/purchasing/keyed_stock_adjustment.h"

#include "providers/operation_journal.h"
#include "services/online_store/shopify_inventory_api.h"
#include "services/online_store/store_outcome_unknown.h"

namespace ravelin {

namespace {
const QString kAttemptKey = QStringLiteral("attempt");
}

QCoro::Task<> addStockOnce(std::shared_ptr<ShopifyInventoryApi> inventory, std::shared_ptr<OperationJournal> journal,
    OperationEntry& entry, KeyedStockAdjustment adjustment, QDateTime now)
{
    using Outcome = OperationStep::Outcome;
    for (;;) {
        OperationStep stock = entry.step(adjustment.step);
        const bool sentBefore = stock.outcome == Outcome::unknown;
        const int attempt = int(stock.produced.value(kAttemptKey).toInteger());
        if (!sentBefore) {
            const QJsonObject prepared =
                co_await inventory->prepareAdjustment(adjustment.deltas, adjustment.reason, adjustment.reference);
            stock = OperationStep{adjustment.step, Outcome::unknown, now,
                QJsonObject{{"idempotencyKey", adjustment.keyOf(attempt)}, {"prepared", prepared}, {kAttemptKey, attempt}}};
            entry.setStep(stock);
            co_await journal->write(entry);
        }
        std::exception_ptr failure;
        try {
            const QJsonObject prepared = stock.produced.value(QLatin1String("prepared")).toObject();
            const QString key = stock.produced.value(QLatin1String("idempotencyKey")).toString();
            co_await inventory->sendAdjustment(prepared, key);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            entry.setStep(OperationStep{adjustment.step, Outcome::done});
            journal->note(entry);
            co_return;
        }
        if (outcomeUnknown(failure))
            std::rethrow_exception(failure);
        // Refused, whether sent first now or again: the store answers a key it carried
        // out with what it did, so nothing was added under this one. The next try is made
        // ready again from the quantities now (a sale since moves them) under the next key.
        entry.setStep(OperationStep{adjustment.step, Outcome::notStarted, std::nullopt, QJsonObject{{kAttemptKey, attempt + 1}}});
        co_await journal->write(entry);
        if (attempt + 1 >= adjustment.attempts)
            std::rethrow_exception(failure);
    }
}

} // namespace ravelin
