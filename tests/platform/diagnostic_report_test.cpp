/*
 * Builds whole diagnostic reports from a table of inputs and compares each with the full expected
 * text, so a moved line or a lost line feed fails. The head of the report is put together in the
 * loop, and each row adds its app lines and all that follows the Platform line. The operating
 * system version is asked for at run time, so the test fits whatever version it runs on.
 */
#include "platform/diagnostic_report.h"

#include "platform/paths.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ravelin::platform;

namespace {

struct ReportCase {
    const char* name;
    AppInfo app;
    ReportExtras extras;
    QString note;
    // nullopt is a log that could not be read; the report words it the same as a blank one.
    std::optional<QString> log;
    QString expectedMiddle; // from after the Platform line to the end
    // With the version empty a single line takes the place of both app lines, even though build
    // and package are given.
    QString expectedAppLines;
};

TEST(DiagnosticReport, FollowsTheFixedLineOrder)
{
    const AppInfo app{QStringLiteral("Ravelin"), QStringLiteral("2.4.1"), QStringLiteral("87"), QStringLiteral("ravelin")};
    const QString appLines = QStringLiteral("App: Ravelin 2.4.1 (build 87)\nPackage: ravelin\n");
    const QString entry = QStringLiteral("[2026-07-01T13:00:00.005] . m\n");
    const ReportCase cases[] = {
        {"extras in order, a note and the log", app,
         {{QStringLiteral("Shop"), QStringLiteral("Main Street")}, {QStringLiteral("Device"), QStringLiteral("d-1")},
          {QStringLiteral("Alpha"), QStringLiteral("last")}},
         QStringLiteral("  Closing the till\nthen it froze \n"), entry,
         QStringLiteral("Shop: Main Street\nDevice: d-1\nAlpha: last\n\n--- What the user was doing ---\n"
                        "Closing the till\nthen it froze\n\n--- Crash log ---\n") + entry,
         appLines},
        {"a note of spaces is left out", app, {}, QStringLiteral("   \t "), entry,
         QStringLiteral("\n--- Crash log ---\n") + entry, appLines},
        {"an unreadable log", app, {}, QString(), std::nullopt,
         QStringLiteral("\n--- Crash log ---\n(no entries recorded)\n"), appLines},
        {"a log of white space", app, {}, QString(), QStringLiteral("\n \n"),
         QStringLiteral("\n--- Crash log ---\n(no entries recorded)\n"), appLines},
        {"a log without a final line feed gets one", app, {}, QString(), QStringLiteral("partial"),
         QStringLiteral("\n--- Crash log ---\npartial\n"), appLines},
        {"no version", AppInfo{QStringLiteral("Ravelin"), QString(), QStringLiteral("87"), QStringLiteral("ravelin")},
         {}, QString(), entry, QStringLiteral("\n--- Crash log ---\n") + entry,
         QStringLiteral("App: version unavailable\n")},
    };
    // 08:30:05.042 UTC is expected as 09:30:05.042, so the report must show it in a zone one hour
    // ahead of UTC on that date.
    const QDateTime generated(QDate(2026, 7, 1), QTime(8, 30, 5, 42), QTimeZone::utc());
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(buildDiagnosticReport(row.app, row.extras, row.note, row.log, generated),
                  QStringLiteral("Ravelin — diagnostic report\nGenerated: 2026-07-01T09:30:05.042\n") +
                      row.expectedAppLines + QStringLiteral("Platform: linux (") + operatingSystemVersion() +
                      QStringLiteral(")\n") + row.expectedMiddle);
    }
}

} // namespace
