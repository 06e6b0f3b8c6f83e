#pragma once

#include "models/pos/pos_settlement.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace ravelin {

// One till settlement per calendar day, id "yyyy-MM-dd". Several tills record sales in
// the same day at once: a sale is one merge write of server-side increments and an
// array union, so no till's sale overwrites another's. Writes without a store id are
// refused.
class FirestorePosSettlementRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("posSettlements");
    // The live list reaches this far back.
    static constexpr qint64 kRecentHours = 2160;

    // A settlement as read, with the version of its document (empty while this device
    // still has a write of it on its way).
    struct Stored {
        PosSettlement settlement;
        QString updateTime;
    };

    FirestorePosSettlementRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // The first day of the recent settlements: the day of the moment 90 days (2,160
    // hours) before now.
    static QDate recentFirstDay(const QDateTime& now);
    // The settlements of the days from `first` on, newest first. A document that cannot
    // be read turns that answer into an error.
    platform::ListenerRegistration watchSince(QDate first, std::function<void(QList<PosSettlement>)> onSettlements,
        platform::DocumentStore::ErrorCallback onError) const;
    // None when the day has no document or it holds no data.
    QCoro::Task<std::optional<PosSettlement>> get(QString day) const;
    // The same with its version; none when the day has no document or it holds no data.
    QCoro::Task<std::optional<Stored>> getStored(QString day) const;
    // Adds the sale to the day, creating its document with the first sale: the day and
    // "open", the sale in the list, the count and tips raised, the gift-card part when
    // above 0, and the sale into cash (for cash) or card (otherwise) when above 0.
    QCoro::Task<> addTransaction(QString day, PosTransaction transaction, qint64 giftCardPence) const;
    // Sets the day closed with its fees, net payout and expected payout; the document
    // must exist.
    QCoro::Task<> closeDay(QString day, QDateTime expectedPayout, qint64 netCardPayoutPence, qint64 feesPence) const;
    // Sets the day reconciled with the bank ledger line; the document must exist.
    QCoro::Task<> linkBankTransaction(QString day, QString bankTransactionId) const;
    // The write of linkBankTransaction, for a caller that commits it with writes of its
    // own; with the version a read gave, it applies only while the document still has it
    // (else the batch fails with WritePreconditionError).
    platform::WriteBuilder linkBankTransactionWrite(
        const QString& day, const QString& bankTransactionId, const QString& updateTime = {}) const;

    QList<RepositoryQuery> queries() const override;

private:
    // The document of a day; a text that is not a "yyyy-MM-dd" day is refused.
    QString dayPath(const QString& day) const;
    platform::Query sinceQuery(const QDate& first) const;
};

} // namespace ravelin
