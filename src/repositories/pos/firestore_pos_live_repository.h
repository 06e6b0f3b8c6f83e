#pragma once

#include "models/pos/pos_live_models.h"
#include "models/pos/pos_payment.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ravelin {

struct PosCartState;

// One live customer-display document per till, id = the till's device id. Every write
// is one merge of the fields it owns, so the till's writes and the display's
// (`customerEmail`, `printRequest`) keep apart; the till alone deletes the display's
// fields, when a new sale starts, when it goes idle and (the print request) once a
// sale is paid. Writes are refused without a store id and pass the store's failure on.
class FirestorePosLiveRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("pos_live");

    FirestorePosLiveRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // The till's side.
    QCoro::Task<> publishSelling(
        QString tillId, PosCartState cart, bool newSession, QString sessionId, QString tillName) const;
    QCoro::Task<> setIdle(QString tillId, QString tillName) const;
    // Without a method the stored one stays.
    QCoro::Task<> publishPaymentStage(QString tillId, std::optional<PosPaymentMethod> method, QString sessionId,
        PosPaymentStage stage, QString tillName) const;
    QCoro::Task<> publishPaid(
        QString tillId, PosCartState cart, PosLiveReceipt receipt, QString sessionId, QString tillName) const;
    // The paid sale's receipt block again, as it now stands (with the order's status
    // page once known); the rest of the document is left as it is.
    QCoro::Task<> updatePaidReceipt(QString tillId, PosLiveReceipt receipt) const;
    // Adds the till's time to the request the display wrote.
    QCoro::Task<> markPrintFulfilled(QString tillId) const;

    // The display's side; none touches `updatedAt`.
    QCoro::Task<> requestPrint(QString tillId, QString requestId) const;
    QCoro::Task<> setCustomerEmail(QString tillId, QString email) const;
    // The display's sign of life, in the store's time, which the till's presence check reads.
    QCoro::Task<> markDisplaySeen(QString tillId) const;

    // The document after every change: none while it does not exist. A document that
    // cannot be decoded reaches onError with its reason and the watch goes on.
    using SessionCallback = std::function<void(const std::optional<PosLiveSession>&)>;
    platform::ListenerRegistration watch(
        const QString& tillId, SessionCallback onSession, platform::DocumentStore::ErrorCallback onError) const;

private:
    QString liveDocument(const QString& tillId) const;
    QCoro::Task<> mergeInto(QString tillId, QVariantMap fields) const;
};

} // namespace ravelin
