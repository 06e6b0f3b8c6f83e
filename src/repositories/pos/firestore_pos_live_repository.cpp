/*
 * Writes and watches the document through which a till and its customer display talk. Each writing
 * method fills a map with just the fields it means to change and hands it to mergeInto, so a field
 * left out keeps its stored value and one goes away only by an explicit deleteField. The till's
 * status moves through selling, payment, paid and idle by separate calls, and later ones lean on
 * what earlier ones stored. In the other direction, watch decodes each snapshot into a session.
 */
#include "repositories/pos/firestore_pos_live_repository.h"

#include "models/pos/pos_cart.h"
#include "models/stored_fields.h"
#include "platform/document_store/field_value.h"
#include "platform/error.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ravelin {

namespace {

using platform::FieldValue::deleteField;
using platform::FieldValue::serverTimestamp;

// Short aliases of the model's own field names, so a name changed there changes here as well.
const QString& kStatus = PosLiveSession::kStatus;
const QString& kCart = PosLiveSession::kCart;
const QString& kSubtotal = PosLiveSession::kSubtotal;
const QString& kSaleTotal = PosLiveSession::kSaleTotal;
const QString& kAmountDue = PosLiveSession::kAmountDue;
const QString& kSessionId = PosLiveSession::kSessionId;
const QString& kTillName = PosLiveSession::kTillName;
const QString& kUpdatedAt = PosLiveSession::kUpdatedAt;
const QString& kPaymentStage = PosLiveSession::kPaymentStage;
const QString& kPaymentMethod = PosLiveSession::kPaymentMethod;
const QString& kReceipt = PosLiveSession::kReceipt;
const QString& kPrintRequest = PosLiveSession::kPrintRequest;
const QString& kCustomerEmail = PosLiveSession::kCustomerEmail;

QString statusText(PosLiveStatus status) { return stored::enumName(status, kPosLiveStatusNames); }

// The cart in its stored form with the three totals its own getters give.
void putCart(QVariantMap& fields, const PosCartState& cart)
{
    // Parsed back from its JSON text so that the cart is stored as a nested map, not as one
    // string.
    fields.insert(kCart, QJsonDocument::fromJson(cart.toJsonText()).object().toVariantMap());
    fields.insert(kSubtotal, cart.subtotalPence());
    fields.insert(kSaleTotal, cart.saleTotalPence());
    fields.insert(kAmountDue, cart.amountDuePence());
}

// What the four status writes have in common. The time is the store's, so a till with a wrong
// clock does not distort it, and it moves only with a status write: a new receipt or a fulfilled
// print leaves it alone.
void putTill(QVariantMap& fields, PosLiveStatus status, const QString& tillName)
{
    fields.insert(kStatus, statusText(status));
    fields.insert(kTillName, tillName);
    fields.insert(kUpdatedAt, serverTimestamp());
}

} // namespace

QString FirestorePosLiveRepository::liveDocument(const QString& tillId) const
{
    // A slash would make the path point at another level of the store, and an empty id would name
    // no document. From watch this throws at the call itself; from the writes it comes out when
    // the task is awaited.
    if (tillId.isEmpty() || tillId.contains(QLatin1Char('/')))
        throw Error(QStringLiteral("\"%1\" is not a till id.").arg(tillId));
    return document(kCollection, tillId);
}

QCoro::Task<> FirestorePosLiveRepository::mergeInto(QString tillId, QVariantMap fields) const
{
    // The handle is held in the coroutine until the merge is done. It is asked for before the path
    // is built, so a missing store id is reported ahead of a bad till id.
    const auto documents = storeForWrite();
    const QString path = liveDocument(tillId);
    co_await documents->merge(path, std::move(fields));
}

QCoro::Task<> FirestorePosLiveRepository::publishSelling(
    QString tillId, PosCartState cart, bool newSession, QString sessionId, QString tillName) const
{
    QVariantMap fields;
    putTill(fields, PosLiveStatus::selling, tillName);
    putCart(fields, cart);
    fields.insert(kSessionId, sessionId);
    // Pass true only for the first write of a sale: it clears what the last customer left behind.
    // Passing true again during the sale would erase the e-mail the customer has just entered.
    if (newSession) {
        fields.insert(kReceipt, deleteField());
        fields.insert(kPrintRequest, deleteField());
        fields.insert(kCustomerEmail, deleteField());
    }
    co_await mergeInto(std::move(tillId), std::move(fields));
}

QCoro::Task<> FirestorePosLiveRepository::setIdle(QString tillId, QString tillName) const
{
    QVariantMap fields;
    putTill(fields, PosLiveStatus::idle, tillName);
    // The totals are set to zero, not removed, so an idle document still has amounts to read,
    // while the cart and everything tied to the sale go.
    fields.insert(kSubtotal, qint64(0));
    fields.insert(kSaleTotal, qint64(0));
    fields.insert(kAmountDue, qint64(0));
    for (const QString& key : {kCart, kReceipt, kPrintRequest, kCustomerEmail, kSessionId})
        fields.insert(key, deleteField());
    co_await mergeInto(std::move(tillId), std::move(fields));
}

QCoro::Task<> FirestorePosLiveRepository::publishPaymentStage(QString tillId, std::optional<PosPaymentMethod> method,
    QString sessionId, PosPaymentStage stage, QString tillName) const
{
    // Neither cart nor totals are sent, so the display goes on showing those of the last
    // publishSelling, which has to come first.
    QVariantMap fields;
    putTill(fields, PosLiveStatus::payment, tillName);
    fields.insert(kPaymentStage, posPaymentStageText(stage));
    if (method)
        fields.insert(kPaymentMethod, stored::enumName(*method, kPosPaymentMethodNames));
    fields.insert(kSessionId, sessionId);
    co_await mergeInto(std::move(tillId), std::move(fields));
}

QCoro::Task<> FirestorePosLiveRepository::publishPaid(
    QString tillId, PosCartState cart, PosLiveReceipt receipt, QString sessionId, QString tillName) const
{
    QVariantMap fields;
    putTill(fields, PosLiveStatus::paid, tillName);
    // The cart is sent again so that the totals shown beside the receipt are those of the cart as
    // paid.
    putCart(fields, cart);
    fields.insert(kReceipt, receipt.toJson());
    fields.insert(kSessionId, sessionId);
    // A request made before payment must not be taken for one to print this receipt. The
    // customer's e-mail is kept.
    fields.insert(kPrintRequest, deleteField());
    co_await mergeInto(std::move(tillId), std::move(fields));
}

QCoro::Task<> FirestorePosLiveRepository::updatePaidReceipt(QString tillId, PosLiveReceipt receipt) const
{
    QVariantMap fields{{kReceipt, receipt.toJson()}};
    co_await mergeInto(std::move(tillId), std::move(fields));
}

QCoro::Task<> FirestorePosLiveRepository::markPrintFulfilled(QString tillId) const
{
    // Only the one key is sent inside the nested map and the merge goes down into it, so the
    // request's id and time stay beside the new one.
    QVariantMap request{{PrintRequest::kFulfilledAt, serverTimestamp()}};
    QVariantMap fields{{kPrintRequest, request}};
    co_await mergeInto(std::move(tillId), std::move(fields));
}

QCoro::Task<> FirestorePosLiveRepository::requestPrint(QString tillId, QString requestId) const
{
    // Both this time and the fulfilment time come from the store's clock, so they can be compared
    // although two devices write them.
    QVariantMap request{{PrintRequest::kId, requestId}, {PrintRequest::kRequestedAt, serverTimestamp()}};
    QVariantMap fields{{kPrintRequest, request}};
    co_await mergeInto(std::move(tillId), std::move(fields));
}

QCoro::Task<> FirestorePosLiveRepository::setCustomerEmail(QString tillId, QString email) const
{
    QVariantMap fields{{kCustomerEmail, email}};
    co_await mergeInto(std::move(tillId), std::move(fields));
}

QCoro::Task<> FirestorePosLiveRepository::markDisplaySeen(QString tillId) const
{
    QVariantMap fields{{PosLiveSession::kDisplaySeenAt, serverTimestamp()}};
    co_await mergeInto(std::move(tillId), std::move(fields));
}

platform::ListenerRegistration FirestorePosLiveRepository::watch(
    const QString& tillId, SessionCallback onSession, platform::DocumentStore::ErrorCallback onError) const
{
    // onError is copied here, not moved, because the listen call below still needs it for the
    // store's own failures.
    auto decoded = [onSession = std::move(onSession), onError](const platform::DocumentSnapshot& snapshot) {
        if (!snapshot.exists) {
            onSession(std::nullopt);
            return;
        }
        // Declared outside the try so that onSession runs after it: an exception thrown by the
        // callback is not reported as a document that cannot be decoded.
        std::optional<PosLiveSession> session;
        try {
            session = PosLiveSession::fromMap(snapshot.data);
        } catch (const std::exception& e) {
            onError(errorMessage(e));
            return;
        }
        onSession(session);
    };
    return store().listen(liveDocument(tillId), std::move(decoded), std::move(onError));
}

} // namespace ravelin
