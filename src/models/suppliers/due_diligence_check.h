#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>
#include <limits>
#include <optional>

namespace ravelin {

// Which register a supplier was checked against: the AWRS register, the VAT number
// check or the company register.
enum class CheckType { awrs, vat, companiesHouse };
inline constexpr std::array<const char*, 3> kCheckTypeNames = {"awrs", "vat", "companiesHouse"};
// What the register answered. notApproved and notFound are findings against the
// supplier; invalidFormat (no check made) and error (none completed) say nothing of it.
enum class CheckOutcome { approved, notApproved, notFound, invalidFormat, error };
inline constexpr std::array<const char*, 5> kCheckOutcomeNames = {
    "approved", "notApproved", "notFound", "invalidFormat", "error"};

// The outcome of that value name; error for any other text, also for none.
CheckOutcome checkOutcomeFromWire(const std::optional<QString>& text);

// "Approved", "NOT approved", "Not found on register", "Invalid reference — not
// checked", "Check failed".
QString checkOutcomeLabel(CheckOutcome outcome);
// "AWRS", "VAT", "Companies House".
QString checkTypeLabel(CheckType type);

// One recorded check of a supplier against a register, with what the register answered
// and the evidence. A recorded check is never changed, except that its certificate's
// path is added once the certificate is stored.
struct DueDiligenceCheck {
    // The stored key of the supplier the record belongs to.
    static inline const QString kSupplierId = QStringLiteral("supplierId");

    QString id;
    QString supplierId;
    QString supplierName; // the name the check was made against
    CheckType type = CheckType::awrs;
    CheckOutcome outcome = CheckOutcome::error;
    QDateTime checkedAt; // local time
    QString identifier; // the reference submitted
    std::optional<QString> checkedByName;
    std::optional<QString> consultationNumber;
    std::optional<QString> hmrcName;
    std::optional<QString> hmrcAddress;
    std::optional<QDateTime> processingDate;
    std::optional<QString> pdfStoragePath; // the stored certificate
    std::optional<QString> statusText;
    std::optional<QString> rawResponse;
    std::optional<QString> errorMessage;

    bool operator==(const DueDiligenceCheck&) const = default;

    // A new check from the given fields: its id derived from them, no certificate yet.
    static DueDiligenceCheck create(DueDiligenceCheck fields);
    // A version-5 UUID over "due-diligence/<supplier id>/<type>/<checkedAt as stored>",
    // so two checks of one supplier and register at one instant share an id.
    static QString idFor(const QString& supplierId, CheckType type, const QDateTime& checkedAt);
    DueDiligenceCheck withPdfStoragePath(QString path) const;

    // Every field present, by its own name; times as local ISO text.
    QVariantMap toMap() const;
    // Lenient: missing texts are empty, an unknown type is awrs, an unknown outcome
    // error, and a missing or unreadable checkedAt the epoch.
    static DueDiligenceCheck fromMap(const QVariantMap& map);

    // 183 calendar days after the check, at its hour and minute (seconds dropped), in
    // local time.
    QDateTime nextReviewDue() const;
    // A check that did not complete (invalidFormat, error) is always overdue; another
    // once its review date has passed.
    bool isOverdue(const QDateTime& now) const;
    // Not overdue, with at most 30 whole days left to its review date.
    bool isDueSoon(const QDateTime& now) const;
    // Both at once: the review date, a local date-time and costly to make, is worked
    // out once.
    struct ReviewStanding {
        bool overdue = false;
        bool dueSoon = false;
    };
    ReviewStanding reviewStanding(const QDateTime& now) const;
    // The time standings are asked at, both as milliseconds since the epoch and as the
    // local wall-clock time counted alike from the epoch's date: made once for asking
    // many checks, whose times then need no conversion unless a review date is close.
    struct ReviewClock {
        qint64 epochMs = 0;
        qint64 localMs = 0;

        static ReviewClock at(const QDateTime& now);
        static ReviewClock atMSecs(qint64 epochMs);
    };
    ReviewStanding reviewStandingAt(const ReviewClock& now) const;
    ReviewStanding reviewStandingAt(qint64 nowMs) const;
    // A standing with the stretch of time it holds over, from fromMs up to but not
    // including untilMs, so that what is made from it can be kept until it changes.
    struct ReviewWindow {
        ReviewStanding standing;
        qint64 fromMs = std::numeric_limits<qint64>::min();
        qint64 untilMs = std::numeric_limits<qint64>::max();

        bool holdsAt(qint64 ms) const { return ms >= fromMs && ms < untilMs; }
        // The stretch both hold over, with this standing.
        ReviewWindow within(const ReviewWindow& other) const;
    };
    ReviewWindow reviewWindowAt(qint64 nowMs) const;
    // Whether the name the register holds looks like another business: neither name
    // (trimmed, lower case) contains the other, and their first words (the first piece
    // longer than two characters between runs of characters other than a-z and 0-9)
    // both exist and differ. Never without a register name or a supplier name.
    bool nameLooksMismatched() const;
};

} // namespace ravelin
