/*
 * Queues e-mails as outbox records and asks a cloud function to send them. enqueue checks the
 * request, reads any record under its id, writes one only if the state allows it, and then tries
 * an immediate send whose failure does not undo the queueing. idFor and resendId choose an id
 * beforehand, and prepareAttachment yields the attachment to put in the request, so both come
 * before enqueue. The work sits in free coroutines that take their arguments by value: their
 * frames own the copies, and the service object may be destroyed while they are suspended.
 */
#include "services/documents/email_service.h"

#include "platform/auth/auth_service.h"
#include "platform/cloud_functions/cloud_functions.h"
#include "platform/crash_log.h"
#include "platform/document_store/field_value.h"
#include "platform/file_storage/file_storage.h"
#include "platform/time_limit.h"
#include "models/stored_fields.h"
#include "utils/export_service/safe_file_name.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ravelin {

namespace {

using Reason = platform::WritePreconditionError::Reason;

const QString kNoShop = QStringLiteral("No shop is configured.");
const QString kNoAddress = QStringLiteral("No email address to send to.");
const QString kOneAddressEach =
    QStringLiteral("An email address holds a line break or more than one address. Enter one address for each "
                   "recipient.");
const QString kAlreadySent =
    QStringLiteral("That has already been emailed. Use Resend if you need to send it to a different address.");
const QString kOtherRecipients = QStringLiteral(
    "That email's record is for other recipients, so nothing was sent to these. Use Resend to send it to a different "
    "address.");
const QString kNoCloud = QStringLiteral(
    "Email needs the shop's cloud connection, which this installation does not have, so nothing was sent.");
const QString kNotSignedIn = QStringLiteral("Not signed in.");
const QString kTokenTimedOut = QStringLiteral("Timed out getting a sign-in token.");
const QString kSendTimedOut = QStringLiteral("Timed out contacting the email service.");
const QString kKeptChanging =
    QStringLiteral("The email's record kept being changed by another device while it was being written. Try again.");

QString notAnAddress(const QString& address)
{
    return QStringLiteral("“%1” is not an email address: it needs a name, an “@” and a domain.").arg(address);
}

// Each round re-reads after another device's write; more than a few means something
// keeps rewriting the record.
constexpr int kWriteRounds = 3;

QVariantMap recordOf(const EmailRequest& request, const std::optional<platform::AuthUser>& account)
{
    using Entry = EmailOutboxEntry;
    QVariantList to;
    for (const QString& address : request.to)
        to.append(address);
    // The same map serves a first write and the rewrite of a failed record, so a retry starts
    // again as queued with no attempts counted and no next attempt time. The creation time is left
    // to the server's clock.
    QVariantMap record{{Entry::kCategory, wireName(request.category)},
        {Entry::kLawfulBasis, lawfulBasis(request.category)}, {Entry::kTo, to}, {Entry::kSubject, Entry::storedSubject(request.subject)},
        {Entry::kBodyText, request.bodyText}, {Entry::kRelatedType, stored::nullable(request.relatedType)},
        {Entry::kRelatedId, stored::nullable(request.relatedId)},
        {Entry::kRequestedBy, account ? QVariant(account->uid) : platform::FieldValue::null()},
        {Entry::kCreatedAt, platform::FieldValue::serverTimestamp()}, {Entry::kStatus, wireName(EmailStatus::queued)},
        {Entry::kAttempts, qint64(0)}, {Entry::kNextAttemptAt, platform::FieldValue::null()}};
    // Attachments and the requester's name leave their keys out when absent, unlike the account
    // id, which is written as null.
    if (!request.attachments.isEmpty()) {
        QVariantList attachments;
        for (const EmailAttachment& attachment : request.attachments)
            attachments.append(attachment.toJson());
        record.insert(Entry::kAttachments, attachments);
    }
    if (request.requestedByName)
        record.insert(Entry::kRequestedByName, *request.requestedByName);
    return record;
}

// The server's reason: the text field "error" of a JSON object, else the body whole.
QString refusalReason(const QByteArray& body)
{
    // Text that does not parse gives a null document, which is no object, so it falls through to
    // the whole body. {"error":"Full"} gives Full, while {"error":5} gives the body as it came.
    const QJsonDocument json = QJsonDocument::fromJson(body);
    if (json.isObject()) {
        const QJsonValue error = json.object().value(QStringLiteral("error"));
        if (error.isString())
            return error.toString();
    }
    return QString::fromUtf8(body);
}

QCoro::Task<> postWith(QString storeId, EmailService::Services services, QString emailId)
{
    if (!services.auth->currentUser())
        throw EmailServiceException(kNotSignedIn);
    std::optional<QString> token;
    try {
        // Only whether a token arrived matters here; its value is not passed on. Fetching it
        // before the call lets a sign-in failure and a slow token each end in their own message.
        token = co_await platform::withinTime(services.auth->idToken(false), EmailService::kTimeLimit);
    } catch (const platform::AuthError& e) {
        if (e.code() == platform::AuthError::Code::NotSignedIn)
            throw EmailServiceException(kNotSignedIn);
        throw EmailServiceException(e.message());
    }
    if (!token)
        throw EmailServiceException(kTokenTimedOut);

    platform::FunctionCall call{EmailService::kSendFunction};
    call.body = QJsonObject{{QStringLiteral("storeId"), storeId}, {QStringLiteral("emailId"), emailId}};
    // 20 seconds becomes 20000 ms. The token and the call each get the full limit, so one post can
    // wait for about 40 seconds.
    call.timeoutMs = int(std::chrono::milliseconds(EmailService::kTimeLimit).count());
    call.notSignedInMessage = kNotSignedIn;
    call.readsAnswer = false;
    try {
        co_await services.functions->call(std::move(call));
    } catch (const platform::FunctionCallError& e) {
        if (e.kind() == platform::FunctionCallError::Kind::TimedOut)
            throw EmailServiceException(kSendTimedOut);
        throw EmailServiceException(refusalReason(e.body()));
    } catch (const Error& e) {
        throw EmailServiceException(e.message());
    }
}

// The checks run before any read or write, so a request they refuse leaves no record behind.
QCoro::Task<QString> enqueueWith(
    QString storeId, EmailService::Services services, FirestoreEmailOutboxRepository outbox, EmailRequest request)
{
    if (storeId.isEmpty())
        throw EmailServiceException(kNoShop);
    if (const std::optional<QString> problem = EmailService::addressProblem(request.to))
        throw EmailServiceException(*problem);
    // Checked ahead of the write: otherwise a record would be queued although the message says
    // that nothing was sent.
    if (!services.functions->isAvailable())
        throw EmailServiceException(kNoCloud);
    FirestoreEmailOutboxRepository::requireEmailId(request.emailId);

    // Built once and reused in each round; what changes between rounds is the state found, not the
    // content to write.
    const QVariantMap record = recordOf(request, services.auth->currentUser());
    bool written = false;
    // A round ends in an answer, a write, or another read. Both a lost race and a pending local
    // write use one up, so the loop cannot run on for ever.
    for (int round = 0; round < kWriteRounds && !written; ++round) {
        const FirestoreEmailOutboxRepository::RecordState found = co_await outbox.recordState(request.emailId);
        if (found.exists) {
            // An id serves one set of recipients: a record for others is never the answer
            // to this request, nor rewritten for it.
            if (found.to != request.to)
                throw EmailServiceException(kOtherRecipients);
            if (found.status == EmailStatus::sent)
                throw EmailServiceException(kAlreadySent);
            // Queued or sending already answers the request. Returning here skips the post below
            // too, so asking twice does not trigger a second send.
            if (!isFailed(found.status))
                co_return QString(request.emailId);
            // A failed record with no update time to hold it to is one this device
            // still has a write pending for: read again.
            if (found.updateTime.isEmpty())
                continue;
        }
        try {
            // A rewrite is held to the update time just read, and a create to there being no
            // record. If two devices both find nothing, the second create fails with
            // AlreadyExists; its next round reads the first one's record and is answered from
            // that.
            if (found.exists)
                co_await outbox.rewrite(request.emailId, record, found.updateTime);
            else
                co_await outbox.create(request.emailId, record);
            written = true;
        } catch (const platform::WritePreconditionError& e) {
            // Another device wrote the record since it was read: its state decides.
            if (e.reason() != Reason::AlreadyExists && e.reason() != Reason::Changed)
                throw;
        }
    }
    if (!written)
        throw EmailServiceException(kKeptChanging);

    // The record exists from here on. Letting an error out would tell the caller that the request
    // failed although the e-mail is queued, so every standard exception ends as a breadcrumb.
    try {
        co_await postWith(storeId, services, request.emailId);
    } catch (const std::exception& e) {
        // The record is queued: the server side sends it when it next looks.
        platform::CrashLog::breadcrumb(
            QStringLiteral("The immediate send of %1 was not made: %2").arg(request.emailId, errorMessage(e)));
    }
    co_return QString(request.emailId);
}

// The first id for these recipients: `id` itself (unless only another one will do),
// then id + "__r2", "__r3", …, whichever holds no record or one for exactly them.
QCoro::Task<QString> idForRecipients(FirestoreEmailOutboxRepository records, QString id, QStringList to, bool resendOnly)
{
    if (!resendOnly) {
        const FirestoreEmailOutboxRepository::RecordState found = co_await records.recordState(id);
        // Lists are equal only with the same addresses in the same order, so a reordered list
        // counts as other recipients.
        if (!found.exists || found.to == to)
            co_return id;
    }
    // Numbers run from 2 to 51, which makes 50 candidates. If the id belongs to ann and "__r2" to
    // bob, asking for bob gives "__r2" and asking for a third person gives "__r3". Nothing is
    // reserved by this search; enqueue checks the recipients again.
    for (int number = 2; number < 2 + EmailService::kMostResends; ++number) {
        const QString candidate = EmailIds::resend(id, number);
        const FirestoreEmailOutboxRepository::RecordState found = co_await records.recordState(candidate);
        if (!found.exists || found.to == to)
            co_return candidate;
    }
    throw EmailServiceException(
        QStringLiteral("This e-mail has been sent to %1 other addresses already.").arg(EmailService::kMostResends));
}

QCoro::Task<EmailAttachment> attachmentWith(
    QString storeId, std::shared_ptr<platform::FileStorage> files, QByteArray pdf, QString emailId, QString fileName)
{
    EmailAttachment attachment;
    attachment.filename = safeFileName(fileName);
    QString base64 = QString::fromLatin1(pdf.toBase64());
    // Base64 turns 3 bytes into 4 characters: 196,608 bytes give exactly 262,144 and stay inline,
    // while one byte more gives 262,148 and is uploaded.
    if (base64.size() <= EmailService::kMaxInlineBase64) {
        attachment.base64 = std::move(base64);
        co_return attachment;
    }
    // The id is checked only on this branch, where it becomes a segment of the storage path.
    FirestoreEmailOutboxRepository::requireEmailId(emailId);
    // The store id as one path segment: one holding "/" cannot reach another store's files.
    const QString objectPath = FirestoreRepository::kStoresCollection + u'/'
        + FirestoreRepository::storeSegment(storeId) + QStringLiteral("/email_attachments/") + emailId + u'/'
        + attachment.filename;
    // Only the storage path is set for an uploaded file; the inline text stays unset, so an
    // attachment carries one or the other.
    attachment.storagePath = co_await files->upload(objectPath, std::move(pdf), EmailAttachment::kPdfType);
    co_return attachment;
}

} // namespace

EmailService::EmailService(QString storeId, Services services)
    : storeId_(std::move(storeId)), services_(std::move(services))
{
}

FirestoreEmailOutboxRepository EmailService::outbox() const
{
    return FirestoreEmailOutboxRepository(services_.store, storeId_);
}

// Addresses are checked in order and the first problem found is the answer, so one bad address
// refuses the whole list.
std::optional<QString> EmailService::addressProblem(const QStringList& to)
{
    if (to.isEmpty())
        return kNoAddress;
    for (const QString& address : to) {
        const QString trimmed = address.trimmed();
        if (trimmed.isEmpty())
            return kNoAddress;
        // A line break would add header lines where the mail is sent, and a separator
        // or a blank inside one address would add recipients.
        for (const QChar c : address) {
            if (c.category() == QChar::Other_Control || c == u'\u2028' || c == u'\u2029')
                return kOneAddressEach;
        }
        for (const QChar c : trimmed) {
            if (c == u',' || c == u';' || c.isSpace())
                return kOneAddressEach;
        }
        if (trimmed.count(u'@') > 1)
            return kOneAddressEach;
        // Text on both sides of its one "@": "ann" and "@" would fail only at the sender.
        const qsizetype at = trimmed.indexOf(u'@');
        // No "@" gives -1 and a leading one gives 0, so one test covers both; "ann@" has it at 3,
        // the last index. A domain needs no dot, so "ann@host" passes.
        if (at <= 0 || at == trimmed.size() - 1)
            return notAnAddress(trimmed);
    }
    return std::nullopt;
}

QCoro::Task<QString> EmailService::enqueue(EmailRequest request) const
{
    return enqueueWith(storeId_, services_, outbox(), std::move(request));
}

QCoro::Task<QString> EmailService::idFor(QString id, QStringList to) const
{
    return idForRecipients(outbox(), std::move(id), std::move(to), false);
}

// `true` skips the id itself, even when it holds no record, so the search starts at "__r2".
QCoro::Task<QString> EmailService::resendId(QString id, QStringList to) const
{
    return idForRecipients(outbox(), std::move(id), std::move(to), true);
}

QCoro::Task<EmailAttachment> EmailService::prepareAttachment(QByteArray pdf, QString emailId, QString fileName) const
{
    return attachmentWith(storeId_, services_.files, std::move(pdf), std::move(emailId), std::move(fileName));
}

platform::ListenerRegistration EmailService::watchRecent(
    std::function<void(QList<EmailOutboxRow>)> onRows, platform::DocumentStore::ErrorCallback onError) const
{
    return outbox().watchRecent(std::move(onRows), std::move(onError));
}

// Unlike the send inside enqueue, a failure here reaches the caller.
QCoro::Task<> EmailService::post(QString emailId) const
{
    return postWith(storeId_, services_, std::move(emailId));
}

} // namespace ravelin
