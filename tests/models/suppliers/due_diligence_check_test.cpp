/*
 * Works out when a due diligence check has to be repeated and makes sure that the different ways
 * of asking agree. The review falls 183 calendar days after the check, cut to the minute, but the
 * warning before it counts elapsed time, so clock changes pull the two apart. The tests take
 * nextReviewDue as the reference and hold isDueSoon, isOverdue, reviewStandingAt and
 * reviewWindowAt against it. Tests whose local times must follow London's clocks first make a
 * LondonLocalTime, which keeps the process in that zone until they end. The rest cover ids, the
 * stored form and supplier names.
 */
#include "models/suppliers/due_diligence_check.h"

#include <QTimeZone>
#include <QUuid>

#include <ctime>
#include <limits>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(DueDiligenceCheck, ReviewFallsDue183CalendarDaysLaterAtTheMinute)
{
    // From 1 March, 183 days end on 31 August, and 10:15:42.120 loses its seconds; from 30 August
    // they end on 1 March, past a 28-day February.
    DueDiligenceCheck check;
    check.checkedAt = QDateTime(QDate(2025, 3, 1), QTime(10, 15, 42, 120));
    EXPECT_EQ(check.nextReviewDue(), QDateTime(QDate(2025, 8, 31), QTime(10, 15)));
    check.checkedAt = QDateTime(QDate(2025, 8, 30), QTime(9, 0));
    EXPECT_EQ(check.nextReviewDue(), QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
}

// Other fields keep their defaults. The outcome matters to the review tests because error and
// invalidFormat override the review date.
DueDiligenceCheck checkAt(const QDateTime& checkedAt, CheckOutcome outcome = CheckOutcome::approved)
{
    DueDiligenceCheck check;
    check.checkedAt = checkedAt;
    check.outcome = outcome;
    return check;
}

TEST(DueDiligenceCheck, DueSoonCountsElapsedTimeNotCalendarDays)
{
    const QTimeZone london("Europe/London");
    // Reviews due in winter, checked from summer time: the clocks go back on 26 October.
    const QDateTime winterDue(QDate(2025, 11, 20), QTime(10, 0), london);
    const QDateTime checkedAt = winterDue.addDays(-183);
    ASSERT_EQ(checkAt(checkedAt).nextReviewDue(), winterDue);
    constexpr qint64 day = 24 * 60 * 60;
    constexpr qint64 hour = 60 * 60;
    // Due soon means that fewer than 31 full days of 24 hours are left and the review time has not
    // passed, so no row sets both flags. A negative secondsBefore puts now after the review.
    const struct {
        const char* name;
        QDateTime due;
        qint64 secondsBefore;
        bool dueSoon;
        bool overdue;
    } rows[] = {
        {"30 days 23 hours left", QDateTime(QDate(2025, 8, 31), QTime(10, 15)), 30 * day + 23 * hour, true, false},
        {"31 days left", QDateTime(QDate(2025, 8, 31), QTime(10, 15)), 31 * day, false, false},
        {"30 days 23 hours left across the October change", winterDue, 30 * day + 23 * hour, true, false},
        {"31 days left across the October change", winterDue, 31 * day, false, false},
        {"at the review time", winterDue, 0, true, false},
        {"a second after it", winterDue, -1, false, true},
    };
    for (const auto& row : rows) {
        const DueDiligenceCheck check = checkAt(row.due.addDays(-183));
        ASSERT_EQ(check.nextReviewDue(), row.due) << row.name;
        // addSecs moves by elapsed time: 31 days before the winter review at 10:00 is 20 October
        // at 11:00 summer time.
        const QDateTime now = row.due.addSecs(-row.secondsBefore);
        EXPECT_EQ(check.isDueSoon(now), row.dueSoon) << row.name;
        EXPECT_EQ(check.isOverdue(now), row.overdue) << row.name;
    }
    // 20 October 12:00 summer time is 31 calendar days before 20 November yet under 31 days ahead of it.
    const QDateTime summerNoon(QDate(2025, 10, 20), QTime(12, 0), london);
    ASSERT_EQ(summerNoon.date().daysTo(winterDue.date()), 31);
    // 12:00 summer time is 11:00 UTC, so 30 days 23 hours are left until 10:00 UTC on 20 November,
    // which counts as 30 days.
    EXPECT_TRUE(checkAt(checkedAt).isDueSoon(summerNoon));

    // With these outcomes the check is overdue from the moment it was made, and it is not due soon
    // even at the time an approved one would be.
    for (const CheckOutcome outcome : {CheckOutcome::error, CheckOutcome::invalidFormat}) {
        const DueDiligenceCheck failed = checkAt(checkedAt, outcome);
        EXPECT_TRUE(failed.isOverdue(checkedAt));
        EXPECT_FALSE(failed.isDueSoon(winterDue));
    }
}

// Runs the body with the machine's zone set to London, summer time and all.
class LondonLocalTime {
public:
    LondonLocalTime() : old_(qgetenv("TZ")), hadOld_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", "Europe/London");
        // Makes the C library read TZ again; without it local times could go on using the former
        // zone.
        tzset();
    }
    // Runs even when an ASSERT leaves the test early, so the next test gets the former zone back.
    ~LondonLocalTime()
    {
        if (hadOld_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray old_;
    // qgetenv gives an empty array both for an unset TZ and for an empty one. This tells them
    // apart, so that an unset TZ is removed again rather than set to empty. It has to be read
    // before the constructor's body sets TZ.
    bool hadOld_;
};

TEST(DueDiligenceCheck, StandingAtAnyTimeMatchesTheReviewDateAcrossClockChanges)
{
    const LondonLocalTime london;
    // Checks whose reviews fall either side of the clock changes, at awkward minutes.
    const QList<QDateTime> checks{QDateTime(QDate(2024, 9, 28), QTime(0, 30, 59)),
        QDateTime(QDate(2024, 10, 1), QTime(23, 59)), QDateTime(QDate(2025, 4, 25), QTime(1, 30)),
        QDateTime(QDate(2025, 4, 27), QTime(12, 0, 30))};
    for (const QDateTime& checkedAt : checks) {
        const DueDiligenceCheck check = checkAt(checkedAt);
        const QDateTime due = check.nextReviewDue();
        // The uneven step of 3 h 7 min 11 s shifts the time of day from sample to sample, and the
        // range takes in both the 31-day edge and the review itself.
        for (QDateTime now = due.addDays(-40); now < due.addDays(4); now = now.addSecs(3 * 3600 + 7 * 60 + 11)) {
            const bool overdue = now > due;
            // Whole-number division drops the part day, so 30 days 23:59:59 still gives 30.
            // Overdue is ruled out first, because a negative remainder would pass the comparison
            // too.
            const bool dueSoon = !overdue && now.secsTo(due) / (24 * 60 * 60) <= 30;
            const DueDiligenceCheck::ReviewStanding standing = check.reviewStandingAt(now.toMSecsSinceEpoch());
            ASSERT_EQ(standing.overdue, overdue) << qPrintable(checkedAt.toString(Qt::ISODate) + " at " + now.toString(Qt::ISODate));
            ASSERT_EQ(standing.dueSoon, dueSoon) << qPrintable(checkedAt.toString(Qt::ISODate) + " at " + now.toString(Qt::ISODate));
        }
        // Each side of both boundaries, to the second.
        for (const qint64 offset : {-31LL * 86400 - 1, -31LL * 86400, -31LL * 86400 + 1, -1LL, 0LL, 1LL}) {
            const QDateTime now = due.addSecs(offset);
            const DueDiligenceCheck::ReviewStanding standing = check.reviewStandingAt(now.toMSecsSinceEpoch());
            EXPECT_EQ(standing.overdue, offset > 0) << offset;
            EXPECT_EQ(standing.dueSoon, offset <= 0 && offset > -31LL * 86400) << offset;
        }
    }
}

TEST(DueDiligenceCheck, AReviewTimeTheClocksSkipFallsAnHourLater)
{
    const LondonLocalTime london;
    // 183 days on is 30 March 2025, when 01:00 to 02:00 does not happen in London.
    const DueDiligenceCheck check = checkAt(QDateTime(QDate(2024, 9, 28), QTime(1, 30, 20)));
    const QDateTime due = check.nextReviewDue();
    ASSERT_TRUE(due.isValid());
    // 01:30 counted with the winter offset is 01:30 UTC, and at that moment London's clocks show
    // 02:30.
    EXPECT_EQ(due, QDateTime(QDate(2025, 3, 30), QTime(2, 30)));
    EXPECT_EQ(due.toUTC(), QDateTime(QDate(2025, 3, 30), QTime(1, 30), Qt::UTC));
    const qint64 dueMs = due.toMSecsSinceEpoch();
    EXPECT_FALSE(check.reviewStandingAt(dueMs).overdue);
    EXPECT_TRUE(check.reviewStandingAt(dueMs + 1).overdue);
}

// Called inside EXPECT_TRUE and ASSERT_TRUE, as the EQ macros would not find it: gtest's templates
// look operators up through the arguments' own namespaces, and this one sits in an unnamed
// namespace.
bool operator==(DueDiligenceCheck::ReviewStanding a, DueDiligenceCheck::ReviewStanding b)
{
    return a.overdue == b.overdue && a.dueSoon == b.dueSoon;
}

TEST(DueDiligenceCheck, AStandingHoldsOverItsWholeWindowAndChangesAtTheEdgeNearTheReviewDate)
{
    const LondonLocalTime london;
    // As fromMs this means the window has no start, and kEver as untilMs that it has no end; the
    // loop probes neither.
    constexpr qint64 kNever = std::numeric_limits<qint64>::min();
    constexpr qint64 kEver = std::numeric_limits<qint64>::max();
    constexpr qint64 kSoonMs = 31LL * 86'400'000;
    for (const QDateTime& checkedAt : {QDateTime(QDate(2024, 9, 28), QTime(0, 30, 59)), QDateTime(QDate(2025, 4, 27), QTime(12, 0, 30))}) {
        const DueDiligenceCheck check = checkAt(checkedAt);
        const qint64 dueMs = check.nextReviewDue().toMSecsSinceEpoch();
        // The standing only moves from neither to due soon to overdue, so a window whose
        // two ends give its standing gives it throughout.
        for (qint64 nowMs = dueMs - 200LL * 86'400'000; nowMs < dueMs + 200LL * 86'400'000; nowMs += 3 * 3'600'000 + 7'011) {
            const DueDiligenceCheck::ReviewWindow window = check.reviewWindowAt(nowMs);
            ASSERT_TRUE(window.holdsAt(nowMs)) << nowMs;
            ASSERT_TRUE(window.standing == check.reviewStandingAt(nowMs)) << nowMs;
            if (window.fromMs != kNever) {
                ASSERT_TRUE(check.reviewStandingAt(window.fromMs) == window.standing) << nowMs;
            }
            // The start belongs to the window and the end does not, so the last moment inside it
            // is untilMs - 1.
            if (window.untilMs != kEver) {
                ASSERT_TRUE(check.reviewStandingAt(window.untilMs - 1) == window.standing) << nowMs;
            }
        }
        // Beside a boundary the window ends exactly where the standing changes.
        const struct {
            qint64 nowMs;
            qint64 untilMs;
            DueDiligenceCheck::ReviewStanding then;
        } edges[] = {{dueMs - kSoonMs, dueMs - kSoonMs + 1, {false, true}}, {dueMs, dueMs + 1, {true, false}}};
        for (const auto& edge : edges) {
            const DueDiligenceCheck::ReviewWindow window = check.reviewWindowAt(edge.nowMs);
            EXPECT_EQ(window.untilMs, edge.untilMs);
            EXPECT_TRUE(check.reviewStandingAt(window.untilMs) == edge.then);
            EXPECT_EQ(check.reviewWindowAt(window.untilMs).fromMs, window.untilMs);
        }
        EXPECT_EQ(check.reviewWindowAt(dueMs + 1).untilMs, kEver);
    }
    // A failed check is overdue even at time 0, long before it was made, so its standing has no
    // edges and the window spans the whole range.
    const DueDiligenceCheck failed = checkAt(QDateTime(QDate(2025, 3, 1), QTime(9, 0)), CheckOutcome::error);
    const DueDiligenceCheck::ReviewWindow always = failed.reviewWindowAt(0);
    EXPECT_TRUE(always.standing.overdue);
    EXPECT_EQ(always.fromMs, kNever);
    EXPECT_EQ(always.untilMs, kEver);
}

TEST(DueDiligenceCheck, EveryFieldRoundTripsAndTheIdComesFromSupplierTypeAndTime)
{
    const QDateTime checkedAt(QDate(2025, 3, 1), QTime(10, 15, 42, 120));
    // create ignores the id and PDF path it is given: the id is worked out from other fields, and
    // the path is set afterwards through withPdfStoragePath, once the id it contains is known.
    const DueDiligenceCheck check = DueDiligenceCheck::create({.id = "ignored",
        .supplierId = "s1",
        .supplierName = "Kestrel Wines Ltd",
        .type = CheckType::vat,
        .outcome = CheckOutcome::notApproved,
        .checkedAt = checkedAt,
        .identifier = "GB123456789",
        .checkedByName = "Ada",
        .consultationNumber = "ABC-123",
        .hmrcName = "KESTREL WINES LIMITED",
        .hmrcAddress = "1 Quay Street\nLeith",
        .processingDate = QDateTime(QDate(2025, 3, 1), QTime(10, 15, 40), QTimeZone::utc()),
        .pdfStoragePath = "stale",
        .statusText = "deregistered",
        .rawResponse = "{}",
        .errorMessage = "The number is no longer registered."});
    // A version 5 UUID is a hash of its text, so the same supplier, type and millisecond give the
    // same id again. Changing the layout of the text would change the id that a given check gets.
    const QString expectedId
        = QUuid::createUuidV5(QUuid("6ba7b811-9dad-11d1-80b4-00c04fd430c8"), QString("due-diligence/s1/vat/2025-03-01T10:15:42.120"))
              .toString(QUuid::WithoutBraces);
    EXPECT_EQ(check.id, expectedId);
    EXPECT_EQ(check.pdfStoragePath, std::nullopt);
    EXPECT_EQ(DueDiligenceCheck::fromMap(check.toMap()), check);
    const DueDiligenceCheck withPdf = check.withPdfStoragePath("stores/S/due_diligence/" + check.id + "/certificate.pdf");
    EXPECT_EQ(DueDiligenceCheck::fromMap(withPdf.toMap()), withPdf);
    const QVariantMap map = withPdf.toMap();
    EXPECT_EQ(map.value("checkedAt"), "2025-03-01T10:15:42.120");
    EXPECT_EQ(map.value("type"), "vat");
    EXPECT_EQ(map.value("outcome"), "notApproved");
    EXPECT_EQ(map.size(), 16);

    DueDiligenceCheck bare = DueDiligenceCheck::create(
        {.supplierId = "s2", .type = CheckType::awrs, .outcome = CheckOutcome::approved, .checkedAt = checkedAt});
    // The blank identifier and supplier name are written all the same, while optional fields left
    // unset get no key. QMap returns its keys sorted.
    EXPECT_EQ(bare.toMap().keys(),
        QStringList({"checkedAt", "id", "identifier", "outcome", "supplierId", "supplierName", "type"}));
    EXPECT_EQ(DueDiligenceCheck::fromMap(bare.toMap()), bare);
}

TEST(DueDiligenceCheck, StoredChecksReadLeniently)
{
    const DueDiligenceCheck empty = DueDiligenceCheck::fromMap({});
    EXPECT_EQ(empty.checkedAt, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    // Built anew as approved, since the empty check's own error outcome would make it overdue
    // whatever its date. This way the 1970 date alone has to do it.
    EXPECT_TRUE(checkAt(empty.checkedAt).isOverdue(QDateTime::currentDateTime()));
    EXPECT_EQ(empty.type, CheckType::awrs);
    EXPECT_EQ(empty.outcome, CheckOutcome::error);
    EXPECT_TRUE(empty.id.isEmpty() && empty.supplierId.isEmpty() && empty.identifier.isEmpty());

    const DueDiligenceCheck odd = DueDiligenceCheck::fromMap({{"type", "postcode"}, {"outcome", "maybe"},
        {"checkedAt", "last Tuesday"}, {"processingDate", 20250301}, {"supplierName", 7}});
    EXPECT_EQ(odd.type, CheckType::awrs);
    // An unknown outcome reads as error, so a value that cannot be understood does not pass for an
    // approval.
    EXPECT_EQ(odd.outcome, CheckOutcome::error);
    EXPECT_EQ(odd.checkedAt, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    EXPECT_EQ(odd.processingDate, std::nullopt);

    EXPECT_EQ(DueDiligenceCheck::fromMap({{"type", "companiesHouse"}}).type, CheckType::companiesHouse);
    const struct {
        std::optional<QString> wire;
        CheckOutcome outcome;
    } outcomes[] = {{"approved", CheckOutcome::approved}, {"notFound", CheckOutcome::notFound},
        {"invalidFormat", CheckOutcome::invalidFormat}, {"NotFound", CheckOutcome::error}, {"", CheckOutcome::error},
        {std::nullopt, CheckOutcome::error}};
    for (const auto& row : outcomes)
        EXPECT_EQ(checkOutcomeFromWire(row.wire), row.outcome) << row.wire.value_or("(none)").toStdString();
}

TEST(DueDiligenceCheck, StandingFromOneClockMatchesTheReviewDateWhateverZoneTheTimesAreIn)
{
    const LondonLocalTime london;
    // Reviews due just after the October change, just before the March one, and a check
    // made in the hour the clocks go back; each held as local time, UTC and another offset.
    const QList<QDateTime> localTimes{QDateTime(QDate(2025, 4, 27), QTime(0, 59, 30)),
        QDateTime(QDate(2024, 9, 28), QTime(0, 30)), QDateTime(QDate(2025, 10, 26), QTime(1, 15))};
    for (const QDateTime& local : localTimes) {
        // One instant in three forms. The expected values come from that form's own nextReviewDue,
        // so the three need not share a review time.
        for (const QDateTime& checkedAt : {local, local.toUTC(), local.toOffsetFromUtc(-5 * 3600)}) {
            const DueDiligenceCheck check = checkAt(checkedAt);
            const QDateTime due = check.nextReviewDue();
            for (QDateTime now = due.addDays(-33); now < due.addDays(3); now = now.addSecs(5 * 3600 + 13 * 60 + 7)) {
                for (const QDateTime& asked : {now, now.toUTC()}) {
                    const bool overdue = asked > due;
                    const bool dueSoon = !overdue && asked.secsTo(due) / (24 * 60 * 60) <= 30;
                    const auto standing = check.reviewStandingAt(DueDiligenceCheck::ReviewClock::at(asked));
                    ASSERT_EQ(standing.overdue, overdue) << qPrintable(checkedAt.toString(Qt::ISODate) + " at " + asked.toString(Qt::ISODate));
                    ASSERT_EQ(standing.dueSoon, dueSoon) << qPrintable(checkedAt.toString(Qt::ISODate) + " at " + asked.toString(Qt::ISODate));
                }
            }
        }
    }
}

TEST(DueDiligenceCheck, NameMismatch)
{
    struct Row {
        const char* name;
        std::optional<QString> held;
        QString ours;
        bool mismatched;
    };
    // Names agree when one contains the other, ignoring case, or when their first words of more
    // than two characters match; if either name has no such word, no mismatch is reported. "A1
    // Spirits Ltd" against "A1 Drinks" skips A1 and compares spirits with drinks. The accented
    // letter ends its word, so "caf" meets "cafe" and the two differ.
    const Row rows[] = {
        {"different first words", QStringLiteral("A1 Spirits Ltd"), "A1 Drinks", true},
        {"no word longer than two characters", QStringLiteral("AB Ltd"), "CD Co", false},
        {"ours inside theirs", QStringLiteral("Kestrel Wines Limited"), "kestrel wines", false},
        {"theirs inside ours", QStringLiteral("Vintners"), "The Vintners Guild", false},
        {"same first word", QStringLiteral("Oak Barrel Trading"), "Oak Cellars", false},
        {"no register name", std::nullopt, "Oak Cellars", false},
        {"blank register name", QStringLiteral("   "), "Oak Cellars", false},
        {"blank supplier name", QStringLiteral("Oak Cellars"), "  ", false},
        {"a letter beyond a-z ends a word", QStringLiteral("Caf\u00E9 Noir"), "Cafe Bleu", true},
        {"digits are part of a word", QStringLiteral("123 Drinks"), "456 Drinks", true},
        {"the first word after punctuation and short pieces", QStringLiteral("--A & B: Oakwood!"), "oakwood, a&b", false},
    };
    for (const Row& row : rows) {
        DueDiligenceCheck check;
        check.hmrcName = row.held;
        check.supplierName = row.ours;
        EXPECT_EQ(check.nameLooksMismatched(), row.mismatched) << row.name;
    }
}

} // namespace
