#include "models/suppliers/due_diligence_check.h"

#include "models/stored_fields.h"
#include "platform/ids.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace ravelin {

namespace {

constexpr int kReviewAfterDays = 183;
constexpr qint64 kDueSoonDays = 30;
constexpr qint64 kDayMs = qint64(24) * 60 * 60 * 1000;
// The review date lies within this of kReviewAfterDays whole days after the check,
// whatever the zone's offsets do between the two (seconds dropped, summer time, a zone
// moving its clocks by up to a day).
constexpr qint64 kReviewDriftMs = 2 * kDayMs;

QString firstWord(const QString& lowerName)
{
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
    for (const QString& piece : lowerName.split(separators, Qt::SkipEmptyParts)) {
        if (piece.size() > 2)
            return piece;
    }
    return {};
}

} // namespace

CheckOutcome checkOutcomeFromWire(const std::optional<QString>& text)
{
    return text ? stored::enumFromName<CheckOutcome>(*text, kCheckOutcomeNames).value_or(CheckOutcome::error)
                : CheckOutcome::error;
}

QString DueDiligenceCheck::idFor(const QString& supplierId, CheckType type, const QDateTime& checkedAt)
{
    return platform::uuidV5(QStringLiteral("due-diligence/") + supplierId + QLatin1Char('/')
        + stored::enumName(type, kCheckTypeNames) + QLatin1Char('/') + stored::isoText(checkedAt));
}

DueDiligenceCheck DueDiligenceCheck::create(DueDiligenceCheck fields)
{
    fields.id = idFor(fields.supplierId, fields.type, fields.checkedAt);
    fields.pdfStoragePath.reset();
    return fields;
}

DueDiligenceCheck DueDiligenceCheck::withPdfStoragePath(QString path) const
{
    DueDiligenceCheck copy = *this;
    copy.pdfStoragePath = std::move(path);
    return copy;
}

QDateTime DueDiligenceCheck::nextReviewDue() const
{
    const QDateTime local = checkedAt.toLocalTime();
    const QTime time(local.time().hour(), local.time().minute());
    return QDateTime(local.date().addDays(kReviewAfterDays), time);
}

bool DueDiligenceCheck::isOverdue(const QDateTime& now) const { return reviewStanding(now).overdue; }

bool DueDiligenceCheck::isDueSoon(const QDateTime& now) const { return reviewStanding(now).dueSoon; }

DueDiligenceCheck::ReviewStanding DueDiligenceCheck::reviewStanding(const QDateTime& now) const
{
    return reviewStandingAt(now.toMSecsSinceEpoch());
}

DueDiligenceCheck::ReviewStanding DueDiligenceCheck::reviewStandingAt(qint64 nowMs) const
{
    return reviewWindowAt(nowMs).standing;
}

DueDiligenceCheck::ReviewWindow DueDiligenceCheck::ReviewWindow::within(const ReviewWindow& other) const
{
    return {standing, std::max(fromMs, other.fromMs), std::min(untilMs, other.untilMs)};
}

DueDiligenceCheck::ReviewWindow DueDiligenceCheck::reviewWindowAt(qint64 nowMs) const
{
    constexpr qint64 kEver = std::numeric_limits<qint64>::max();
    constexpr qint64 kNever = std::numeric_limits<qint64>::min();
    if (outcome == CheckOutcome::invalidFormat || outcome == CheckOutcome::error)
        return {{true, false}, kNever, kEver};
    // Whole days left: the time difference truncated, not a count of calendar days, so
    // due soon is under kDueSoonDays + 1 days before the review date.
    constexpr qint64 kSoonMs = (kDueSoonDays + 1) * kDayMs;
    // The local review date is costly to work out; far enough from both boundaries the
    // rough date answers alone, and holds as far as that test does.
    const qint64 roughDueMs = checkedAt.toMSecsSinceEpoch() + kReviewAfterDays * kDayMs;
    if (nowMs > roughDueMs + kReviewDriftMs)
        return {{true, false}, roughDueMs + kReviewDriftMs + 1, kEver};
    if (nowMs < roughDueMs - kReviewDriftMs - kSoonMs)
        return {{false, false}, kNever, roughDueMs - kReviewDriftMs - kSoonMs};
    if (nowMs > roughDueMs + kReviewDriftMs - kSoonMs && nowMs < roughDueMs - kReviewDriftMs)
        return {{false, true}, roughDueMs + kReviewDriftMs - kSoonMs + 1, roughDueMs - kReviewDriftMs};
    // Overdue after the review date, due soon after kSoonMs before it.
    const qint64 dueMs = nextReviewDue().toMSecsSinceEpoch();
    if (nowMs > dueMs)
        return {{true, false}, dueMs + 1, kEver};
    if (dueMs - nowMs < kSoonMs)
        return {{false, true}, dueMs - kSoonMs + 1, dueMs + 1};
    return {{false, false}, kNever, dueMs - kSoonMs + 1};
}

bool DueDiligenceCheck::nameLooksMismatched() const
{
    if (!hmrcName)
        return false;
    const QString held = hmrcName->trimmed().toLower();
    const QString ours = supplierName.trimmed().toLower();
    if (held.isEmpty() || ours.isEmpty())
        return false;
    if (held.contains(ours) || ours.contains(held))
        return false;
    const QString heldWord = firstWord(held);
    const QString ourWord = firstWord(ours);
    return !heldWord.isEmpty() && !ourWord.isEmpty() && heldWord != ourWord;
}

QString checkOutcomeLabel(CheckOutcome outcome)
{
    switch (outcome) {
    case CheckOutcome::approved:
        return QStringLiteral("Approved");
    case CheckOutcome::notApproved:
        return QStringLiteral("NOT approved");
    case CheckOutcome::notFound:
        return QStringLiteral("Not found on register");
    case CheckOutcome::invalidFormat:
        return QStringLiteral("Invalid reference \u2014 not checked");
    case CheckOutcome::error:
        break;
    }
    return QStringLiteral("Check failed");
}

QString checkTypeLabel(CheckType type)
{
    switch (type) {
    case CheckType::awrs:
        return QStringLiteral("AWRS");
    case CheckType::vat:
        return QStringLiteral("VAT");
    case CheckType::companiesHouse:
        break;
    }
    return QStringLiteral("Companies House");
}

QVariantMap DueDiligenceCheck::toMap() const
{
    QVariantMap map{{QStringLiteral("id"), id}, {QStringLiteral("supplierId"), supplierId},
        {QStringLiteral("supplierName"), supplierName}, {QStringLiteral("type"), stored::enumName(type, kCheckTypeNames)},
        {QStringLiteral("outcome"), stored::enumName(outcome, kCheckOutcomeNames)},
        {QStringLiteral("checkedAt"), stored::isoText(checkedAt)}, {QStringLiteral("identifier"), identifier}};
    stored::putText(map, QStringLiteral("checkedByName"), checkedByName);
    stored::putText(map, QStringLiteral("consultationNumber"), consultationNumber);
    stored::putText(map, QStringLiteral("hmrcName"), hmrcName);
    stored::putText(map, QStringLiteral("hmrcAddress"), hmrcAddress);
    stored::putDateTime(map, QStringLiteral("processingDate"), processingDate);
    stored::putText(map, QStringLiteral("pdfStoragePath"), pdfStoragePath);
    stored::putText(map, QStringLiteral("statusText"), statusText);
    stored::putText(map, QStringLiteral("rawResponse"), rawResponse);
    stored::putText(map, QStringLiteral("errorMessage"), errorMessage);
    return map;
}

DueDiligenceCheck DueDiligenceCheck::fromMap(const QVariantMap& map)
{
    DueDiligenceCheck check;
    check.id = stored::text(map, QStringLiteral("id"));
    check.supplierId = stored::text(map, QStringLiteral("supplierId"));
    check.supplierName = stored::text(map, QStringLiteral("supplierName"));
    check.type = stored::enumValue(map, QStringLiteral("type"), kCheckTypeNames, CheckType::awrs);
    check.outcome = checkOutcomeFromWire(stored::optionalText(map, QStringLiteral("outcome")));
    check.checkedAt = stored::optionalDateTime(map, QStringLiteral("checkedAt"))
                          .value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))
                          .toLocalTime();
    check.identifier = stored::text(map, QStringLiteral("identifier"));
    check.checkedByName = stored::optionalText(map, QStringLiteral("checkedByName"));
    check.consultationNumber = stored::optionalText(map, QStringLiteral("consultationNumber"));
    check.hmrcName = stored::optionalText(map, QStringLiteral("hmrcName"));
    check.hmrcAddress = stored::optionalText(map, QStringLiteral("hmrcAddress"));
    check.processingDate = stored::optionalDateTime(map, QStringLiteral("processingDate"));
    check.pdfStoragePath = stored::optionalText(map, QStringLiteral("pdfStoragePath"));
    check.statusText = stored::optionalText(map, QStringLiteral("statusText"));
    check.rawResponse = stored::optionalText(map, QStringLiteral("rawResponse"));
    check.errorMessage = stored::optionalText(map, QStringLiteral("errorMessage"));
    return check;
}

} // namespace ravelin
