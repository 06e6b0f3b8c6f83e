#include "models/suppliers/due_diligence_check.h"

#include "models/stored_fields.h"
#include "platform/ids.h"
#include "utils/ascii_lowered.h"

#include <algorithm>
#include <limits>

namespace ravelin {

namespace {

constexpr int kReviewAfterDays = 183;
constexpr qint64 kDueSoonDays = 30;
constexpr qint64 kDayMs = qint64(24) * 60 * 60 * 1000;
// In local wall-clock time the review date lies kReviewAfterDays whole days after the
// check, seconds dropped; the time from now to it differs from the wall-clock
// difference by at most this, whatever the zone's offsets do between the two (summer
// time, a zone moving its clocks by up to a day).
constexpr qint64 kReviewDriftMs = 2 * kDayMs;
constexpr qint64 kEpochJulianDay = 2'440'588;
// Whole days left are the time difference truncated, not a count of calendar days, so
// due soon is under kDueSoonDays + 1 days before the review date.
constexpr qint64 kSoonMs = (kDueSoonDays + 1) * kDayMs;
constexpr qint64 kEverMs = std::numeric_limits<qint64>::max();
constexpr qint64 kNeverMs = std::numeric_limits<qint64>::min();

// The local wall-clock time, as milliseconds counted from the epoch's date: arithmetic
// on a local time, one conversion for another.
qint64 localWallMs(const QDateTime& time)
{
    const QDateTime local = time.timeSpec() == Qt::LocalTime ? time : time.toLocalTime();
    return (local.date().toJulianDay() - kEpochJulianDay) * kDayMs + local.time().msecsSinceStartOfDay();
}

bool isWordCharacter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }

// The first run of a-z and 0-9 longer than two characters; empty when there is none.
QStringView firstWord(QStringView lowerName)
{
    qsizetype at = 0;
    while (at < lowerName.size()) {
        while (at < lowerName.size() && !isWordCharacter(lowerName[at]))
            ++at;
        const qsizetype start = at;
        while (at < lowerName.size() && isWordCharacter(lowerName[at]))
            ++at;
        if (at - start > 2)
            return lowerName.sliced(start, at - start);
    }
    return {};
}

// The standing from the review date itself, with the stretch it holds over.
DueDiligenceCheck::ReviewWindow windowAtDue(qint64 dueMs, qint64 nowMs)
{
    // Overdue after the review date, due soon after kSoonMs before it.
    if (nowMs > dueMs)
        return {{true, false}, dueMs + 1, kEverMs};
    if (dueMs - nowMs < kSoonMs)
        return {{false, true}, dueMs - kSoonMs + 1, dueMs + 1};
    return {{false, false}, kNeverMs, dueMs - kSoonMs + 1};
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
    const QDate date = local.date().addDays(kReviewAfterDays);
    const QDateTime due(date, time);
    // A time the clocks skip that day (spring forward) falls as long after the day's
    // start as the check's time of day, so later by the jump.
    return due.isValid() ? due : date.startOfDay().addMSecs(time.msecsSinceStartOfDay());
}

bool DueDiligenceCheck::isOverdue(const QDateTime& now) const { return reviewStanding(now).overdue; }

bool DueDiligenceCheck::isDueSoon(const QDateTime& now) const { return reviewStanding(now).dueSoon; }

DueDiligenceCheck::ReviewClock DueDiligenceCheck::ReviewClock::at(const QDateTime& now)
{
    return {now.toMSecsSinceEpoch(), localWallMs(now)};
}

DueDiligenceCheck::ReviewClock DueDiligenceCheck::ReviewClock::atMSecs(qint64 epochMs)
{
    return {epochMs, localWallMs(QDateTime::fromMSecsSinceEpoch(epochMs))};
}

DueDiligenceCheck::ReviewStanding DueDiligenceCheck::reviewStanding(const QDateTime& now) const
{
    return reviewStandingAt(ReviewClock::at(now));
}

DueDiligenceCheck::ReviewStanding DueDiligenceCheck::reviewStandingAt(qint64 nowMs) const
{
    return reviewWindowAt(nowMs).standing;
}

DueDiligenceCheck::ReviewStanding DueDiligenceCheck::reviewStandingAt(const ReviewClock& now) const
{
    if (outcome == CheckOutcome::invalidFormat || outcome == CheckOutcome::error)
        return {true, false};
    // The review date as a time is costly to work out; far enough from both boundaries
    // the wall-clock date answers alone.
    const qint64 roughDueMs = localWallMs(checkedAt) + kReviewAfterDays * kDayMs;
    if (now.localMs > roughDueMs + kReviewDriftMs)
        return {true, false};
    if (now.localMs < roughDueMs - kReviewDriftMs - kSoonMs)
        return {false, false};
    if (now.localMs > roughDueMs + kReviewDriftMs - kSoonMs && now.localMs < roughDueMs - kReviewDriftMs)
        return {false, true};
    return windowAtDue(nextReviewDue().toMSecsSinceEpoch(), now.epochMs).standing;
}

DueDiligenceCheck::ReviewWindow DueDiligenceCheck::ReviewWindow::within(const ReviewWindow& other) const
{
    return {standing, std::max(fromMs, other.fromMs), std::min(untilMs, other.untilMs)};
}

DueDiligenceCheck::ReviewWindow DueDiligenceCheck::reviewWindowAt(qint64 nowMs) const
{
    if (outcome == CheckOutcome::invalidFormat || outcome == CheckOutcome::error)
        return {{true, false}, kNeverMs, kEverMs};
    // The local review date is costly to work out; far enough from both boundaries the
    // rough date answers alone, and holds as far as that test does.
    const qint64 roughDueMs = checkedAt.toMSecsSinceEpoch() + kReviewAfterDays * kDayMs;
    if (nowMs > roughDueMs + kReviewDriftMs)
        return {{true, false}, roughDueMs + kReviewDriftMs + 1, kEverMs};
    if (nowMs < roughDueMs - kReviewDriftMs - kSoonMs)
        return {{false, false}, kNeverMs, roughDueMs - kReviewDriftMs - kSoonMs};
    if (nowMs > roughDueMs + kReviewDriftMs - kSoonMs && nowMs < roughDueMs - kReviewDriftMs)
        return {{false, true}, roughDueMs + kReviewDriftMs - kSoonMs + 1, roughDueMs - kReviewDriftMs};
    return windowAtDue(nextReviewDue().toMSecsSinceEpoch(), nowMs);
}

bool DueDiligenceCheck::nameLooksMismatched() const
{
    if (!hmrcName)
        return false;
    const QString held = lowerCased(hmrcName->trimmed());
    const QString ours = lowerCased(supplierName.trimmed());
    if (held.isEmpty() || ours.isEmpty())
        return false;
    if (held.contains(ours) || ours.contains(held))
        return false;
    const QStringView heldWord = firstWord(held);
    const QStringView ourWord = firstWord(ours);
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
    QVariantMap map{{QStringLiteral("id"), id}, {kSupplierId, supplierId},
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
    check.supplierId = stored::text(map, kSupplierId);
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
