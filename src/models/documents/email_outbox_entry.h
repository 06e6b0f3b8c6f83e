#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

// The kinds of e-mail the program writes to the outbox, in stored-name order.
enum class EmailCategory { vatReceipt, posReceipt, giftCard, supplierPo, internalReport, diagnostic };
inline constexpr std::array<const char*, 6> kEmailCategoryNames = {
    "vat_receipt", "pos_receipt", "gift_card", "supplier_po", "internal_report", "diagnostic"};

QString wireName(EmailCategory category);
// "contract" for the receipts and gift cards, "legitimate_interest" for the rest.
QString lawfulBasis(EmailCategory category);
// The category whose stored name is exactly the text; none for anything else.
std::optional<EmailCategory> emailCategoryFromWire(const std::optional<QString>& text);

// Where an outbox record stands. The sending side moves it on from queued.
enum class EmailStatus { queued, sending, sent, failedPermanent, rejected, blocked };
inline constexpr std::array<const char*, 6> kEmailStatusNames = {
    "queued", "sending", "sent", "failed_permanent", "rejected", "blocked"};

QString wireName(EmailStatus status);
// The status whose stored name is exactly the text; queued for anything else.
EmailStatus emailStatusFromWire(const std::optional<QString>& text);
// The failed states: only they may be retried, and only they let a record of the same
// id be written again.
bool isFailed(EmailStatus status);

// One attachment of an outgoing e-mail: its bytes inline in Base64, or the object path
// of a large file in the store's bucket (exactly one of the two).
struct EmailAttachment {
    static inline const QString kPdfType = QStringLiteral("application/pdf");

    static inline const QString kFilename = QStringLiteral("filename");
    static inline const QString kContentType = QStringLiteral("contentType");
    static inline const QString kBase64 = QStringLiteral("base64");
    static inline const QString kStoragePath = QStringLiteral("storagePath");

    QString filename;
    QString contentType = kPdfType;
    std::optional<QString> base64;
    std::optional<QString> storagePath;

    bool operator==(const EmailAttachment&) const = default;
    QVariantMap toJson() const;
};

// One outbox document as read back for the e-mail log, and the keys of the stored record.
struct EmailOutboxEntry {
    static inline const QString kCategory = QStringLiteral("category");
    static inline const QString kTo = QStringLiteral("to");
    static inline const QString kSubject = QStringLiteral("subject");
    static inline const QString kStatus = QStringLiteral("status");
    static inline const QString kAttempts = QStringLiteral("attempts");
    static inline const QString kError = QStringLiteral("error");
    static inline const QString kCreatedAt = QStringLiteral("createdAt");
    static inline const QString kSentAt = QStringLiteral("sentAt");
    static inline const QString kOpenedAt = QStringLiteral("openedAt");
    static inline const QString kRequestedByName = QStringLiteral("requestedByName");
    static inline const QString kProviderId = QStringLiteral("providerId");
    static inline const QString kRelatedType = QStringLiteral("relatedType");
    static inline const QString kRelatedId = QStringLiteral("relatedId");
    // Written with a new record for the sending side; the log does not read them back.
    static inline const QString kLawfulBasis = QStringLiteral("lawfulBasis");
    static inline const QString kBodyText = QStringLiteral("bodyText");
    static inline const QString kRequestedBy = QStringLiteral("requestedBy");
    static inline const QString kNextAttemptAt = QStringLiteral("nextAttemptAt");
    static inline const QString kAttachments = QStringLiteral("attachments");

    QString id;
    std::optional<EmailCategory> category;
    QStringList to;
    QString subject;
    EmailStatus status = EmailStatus::queued;
    qint64 attempts = 0;
    std::optional<QString> error;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> sentAt;
    std::optional<QDateTime> openedAt;
    std::optional<QString> requestedByName;
    std::optional<QString> providerId;
    std::optional<QString> relatedType;
    std::optional<QString> relatedId;

    bool operator==(const EmailOutboxEntry&) const = default;

    // Throws ravelin::Error for a field present with a value of the wrong kind. Times
    // are database timestamps (shown in local time) or ISO-8601 text (one with a zone
    // stays in UTC); anything else, a pending server time included, gives none.
    static EmailOutboxEntry fromJson(const QString& id, const QVariantMap& data);
    // The one address, or "<n> recipients".
    QString recipientLabel() const;

    // The subject as a new record stores it: each run of line breaks and other control
    // characters (U+2028 and U+2029 among them) becomes one space, so a subject built
    // from outside text stays one header line.
    static QString storedSubject(const QString& subject);
};

// The outbox document ids: made from the kind of e-mail and its business reference, so
// that asking twice for the same e-mail finds the same record.
namespace EmailIds {
QString posReceipt(const QString& orderId);
QString vatReceipt(const QString& orderId);
QString giftCard(const QString& orderId);
QString supplierPo(const QString& contentKey, const QDate& orderDate, const QString& supplierId);
QString internalReport(const QString& reportKey, const QString& stamp);
// A send of its own for another address.
QString resend(const QString& id, int number);
// Every run of characters other than ASCII letters, digits, "_" and "-" made one "_",
// then "_" trimmed from both ends.
QString slug(const QString& text);
} // namespace EmailIds

} // namespace ravelin
