#pragma once

#include "models/documents/email_outbox_entry.h"
#include "platform/document_store/document_store.h"
#include "platform/error.h"
#include "repositories/documents/firestore_email_outbox_repository.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ravelin::platform {
class AuthService;
class CloudFunctions;
class FileStorage;
} // namespace ravelin::platform

namespace ravelin {

// A failure of the e-mail service, worded for the user: its text is the message
// alone, so "Could not email it: " + the error reads as one sentence.
class EmailServiceException : public Error {
public:
    using Error::Error;
    const QString& error() const { return message(); }
};

// One e-mail to queue. The caller builds the id (EmailIds), the subject, the body and
// the attachments (prepareAttachment).
struct EmailRequest {
    QList<EmailAttachment> attachments;
    QString bodyText;
    EmailCategory category = EmailCategory::diagnostic;
    QString emailId;
    std::optional<QString> relatedId;
    std::optional<QString> relatedType;
    std::optional<QString> requestedByName; // the staff user selected on this device
    QString subject;
    QStringList to;
};

// The only way the program sends e-mail: it writes the outbox record of one store and
// asks the shop's cloud function "sendEmailNow" to send it at once; the server side
// sends it and writes its progress back into the record. Holds nothing but its store
// id and the services it reaches; each call keeps what it needs, so the service may
// go while a call is under way.
class EmailService {
public:
    static inline const QString kSendFunction = QStringLiteral("sendEmailNow");
    // Base64 of 196,608 bytes; a larger file goes through the store's bucket.
    static constexpr qsizetype kMaxInlineBase64 = 262144;
    static constexpr std::chrono::seconds kTimeLimit{20};

    struct Services {
        std::shared_ptr<platform::DocumentStore> store;
        std::shared_ptr<platform::FileStorage> files;
        std::shared_ptr<platform::CloudFunctions> functions;
        std::shared_ptr<platform::AuthService> auth;
    };

    EmailService(QString storeId, Services services);

    const QString& storeId() const { return storeId_; }

    // Writes the record and asks for the immediate send; gives the id. An existing
    // record for other recipients is refused, its answer not being this request's;
    // one for these recipients decides: queued or sending is the answer as it stands
    // (nothing written, no send asked); sent is refused; a failed one is written anew
    // while it is still failed. The record is written only where nobody wrote since it
    // was read, so two devices asking at once give one record. Throws
    // EmailServiceException for no store, no usable address, or an installation without
    // the shop's cloud; a failed immediate send is logged and ignored (the record is
    // queued). Database and storage failures reach the caller as they are.
    QCoro::Task<QString> enqueue(EmailRequest request) const;
    // The id for sending the e-mail of `id` to these recipients: `id` itself while it
    // holds no record or one for exactly them, else resendId's.
    QCoro::Task<QString> idFor(QString id, QStringList to) const;
    // The id for sending the e-mail of `id` again to other recipients: an id serves one
    // set of recipients, so this is the first of id + "__r2", "__r3", … that holds no
    // record or one for exactly these recipients (asking again for the same address
    // finds its record). Fails after kMostResends records of other recipients.
    QCoro::Task<QString> resendId(QString id, QStringList to) const;
    static constexpr int kMostResends = 50;

    // The PDF as an attachment named by the safe form of the file name: inline up to
    // 196,608 bytes, else uploaded first to
    // "stores/<store id>/email_attachments/<email id>/<name>".
    QCoro::Task<EmailAttachment> prepareAttachment(QByteArray pdf, QString emailId, QString fileName) const;

    // The 100 newest records, newest first, after every change.
    platform::ListenerRegistration watchRecent(
        std::function<void(QList<EmailOutboxRow>)> onRows, platform::DocumentStore::ErrorCallback onError) const;

    // Asks the server side to send the record now. Throws EmailServiceException: "Not
    // signed in.", a time-out, or the server's own reason.
    QCoro::Task<> post(QString emailId) const;

    // The message for an address list that cannot be sent to, or none when it can:
    // empty, a blank address, one holding a line break or several addresses, or one
    // without text on both sides of its one "@".
    static std::optional<QString> addressProblem(const QStringList& to);

private:
    FirestoreEmailOutboxRepository outbox() const;

    QString storeId_;
    Services services_;
};

} // namespace ravelin
