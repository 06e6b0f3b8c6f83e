/*
 * Builds up one document for each day of till takings and carries it from open to closed to
 * reconciled. Sales are merged in with store-side increments, so the first one creates the day,
 * while closing it and linking the bank transaction are updates that need the day to exist. Every
 * path goes through dayPath, which admits only real dates, and the range query relies on the same
 * day text.
 */
#include "repositories/pos/firestore_pos_settlement_repository.h"

#include "models/stored_fields.h"
#include "platform/document_store/field_value.h"
#include "platform/error.h"
#include "repositories/record_reads.h"
#include "utils/calendar_days.h"

namespace ravelin {

using platform::FieldValue::increment;

QDate FirestorePosSettlementRepository::recentFirstDay(const QDateTime& now)
{
    // Converted to local time before the date is taken, since near midnight the UTC date can be
    // another day. If the span were 48 hours, noon on 7 March would give 5 March.
    return now.toLocalTime().addSecs(-kRecentHours * 3600).date();
}

platform::ListenerRegistration FirestorePosSettlementRepository::watchSince(QDate first,
    std::function<void(QList<PosSettlement>)> onSettlements, platform::DocumentStore::ErrorCallback onError) const
{
    return repository::listenAll<PosSettlement>(store(), sinceQuery(first), std::move(onSettlements), std::move(onError));
}

QCoro::Task<std::optional<PosSettlement>> FirestorePosSettlementRepository::get(QString day) const
{
    return repository::readOne<PosSettlement>(storeHandle(), dayPath(day));
}

QCoro::Task<std::optional<FirestorePosSettlementRepository::Stored>> FirestorePosSettlementRepository::getStored(QString day) const
{
    const std::shared_ptr<platform::DocumentStore> documents = storeHandle();
    const platform::DocumentSnapshot snapshot = co_await documents->get(dayPath(day));
    // A document without fields counts as no settlement, so fromMap is never given an empty map
    // here.
    if (!snapshot.exists || snapshot.data.isEmpty())
        co_return std::nullopt;
    // The update time goes along so that a caller can pass it to linkBankTransactionWrite and have
    // the link refused if the day has changed since.
    co_return Stored{PosSettlement::fromMap(snapshot.data), snapshot.updateTime};
}

QCoro::Task<> FirestorePosSettlementRepository::addTransaction(QString day, PosTransaction transaction, qint64 giftCardPence) const
{
    const auto documents = storeForWrite();
    // Nothing is read first: the store adds to the list and the sums, so tills selling at the same
    // moment keep each other's takings. A cash sale of 1200 with a tip of 100 adds 1 to the count,
    // 100 to the tips and, below, 1200 to the cash total.
    QVariantMap fields{{PosSettlement::kDate, day},
        {PosSettlement::kStatus, stored::enumName(PosSettlementStatus::open, kPosSettlementStatusNames)},
        {PosSettlement::kTransactions, platform::FieldValue::arrayUnion({transaction.toMap()})},
        {PosSettlement::kTransactionCount, increment(qint64(1))},
        {PosSettlement::kTipsPence, increment(transaction.tipPence)}};
    // The field stays absent until a day has its first gift card sale.
    if (giftCardPence > 0)
        fields.insert(PosSettlement::kGiftCardSalesPence, increment(giftCardPence));
    // A transaction with no positive sale amount is still listed and counted with its tip, but
    // moves neither sales total. Every method other than cash goes to the card total.
    if (transaction.salePence > 0) {
        const QString total = transaction.method == PosPaymentMethod::cash ? PosSettlement::kCashSalesPence
                                                                           : PosSettlement::kCardSalesPence;
        fields.insert(total, increment(transaction.salePence));
    }
    co_await documents->merge(dayPath(day), fields);
}

QCoro::Task<> FirestorePosSettlementRepository::closeDay(
    QString day, QDateTime expectedPayout, qint64 netCardPayoutPence, qint64 feesPence) const
{
    const auto documents = storeForWrite();
    // Plain values, not increments, so closing a day again replaces its figures instead of adding
    // to them.
    const QVariantMap fields{
        {PosSettlement::kStatus, stored::enumName(PosSettlementStatus::closed, kPosSettlementStatusNames)},
        {PosSettlement::kStripeFeesPence, feesPence}, {PosSettlement::kNetCardPayoutPence, netCardPayoutPence},
        {PosSettlement::kExpectedPayoutDate, stored::isoText(expectedPayout)}};
    // An update fails on a day that has no document, where a merge would create a closed day
    // without takings.
    co_await documents->update(dayPath(day), fields);
}

QCoro::Task<> FirestorePosSettlementRepository::linkBankTransaction(QString day, QString bankTransactionId) const
{
    const auto documents = storeForWrite();
    platform::WriteBatch batch;
    // Uses the shared builder so that the link is the same whether it is committed alone or within
    // a larger batch.
    linkBankTransactionWrite(day, bankTransactionId)(batch);
    co_await documents->commit(std::move(batch));
}

platform::WriteBuilder FirestorePosSettlementRepository::linkBankTransactionWrite(
    const QString& day, const QString& bankTransactionId, const QString& updateTime) const
{
    QVariantMap fields{{PosSettlement::kStatus, stored::enumName(PosSettlementStatus::reconciled, kPosSettlementStatusNames)},
        {PosSettlement::kBankTransactionId, bankTransactionId}};
    // The path is worked out now, so a bad day throws here and not while a batch is being filled.
    // The builder holds its own copies and can run after the arguments are gone.
    return [path = dayPath(day), fields = std::move(fields), updateTime](platform::WriteBatch& batch) {
        batch.update(path, fields);
        // The call names no document, so it has to stay directly behind the update it guards. An
        // empty time leaves the update unconditional.
        if (!updateTime.isEmpty())
            batch.requireUpdateTime(updateTime);
    };
}

QString FirestorePosSettlementRepository::dayPath(const QString& day) const
{
    // The text must be a date that exists: "2025-02-30" is refused, as is anything with a slash
    // that would change the path.
    if (!QDate::fromString(day, QStringLiteral("yyyy-MM-dd")).isValid())
        throw Error(QStringLiteral("\"%1\" is not a day of till takings.").arg(day));
    return document(kCollection, day);
}

platform::Query FirestorePosSettlementRepository::sinceQuery(const QDate& first) const
{
    // Days are compared as text, which works because year, month and day are zero-padded:
    // "2025-03-07" sorts before "2025-03-10". The newest day comes first.
    return platform::Query(collection(kCollection))
        .where(PosSettlement::kDate, platform::Query::Op::GreaterOrEqual, CalendarDays::dayText(QDateTime(first, QTime(0, 0))))
        .orderBy(PosSettlement::kDate, platform::Query::Direction::Descending);
}

QList<RepositoryQuery> FirestorePosSettlementRepository::queries() const
{
    // A fixed moment stands in for the current time, so the listed query is the same on every run.
    return {
        {QStringLiteral("settlements of the last 90 days"), sinceQuery(recentFirstDay(QDateTime(QDate(2025, 3, 7), QTime(12, 0))))},
    };
}

} // namespace ravelin
