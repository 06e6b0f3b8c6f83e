/*
 * Tests the crash log from single entries up to the process-wide CrashLog facade: entry format,
 * opening, trimming by size, reading back, redaction and the report. Most tests use a fixture with
 * its own temporary folder, call init first because earlier writes are dropped, and then compare
 * the file's bytes. Times differ on each run, so withoutStamps checks them and replaces them by
 * "T". DebugCapture collects the debug output, where the log reports its own failures instead of
 * throwing them at the writer. The expected start entry names linux, so the tests hold on that
 * platform.
 */
#include "platform/crash_log_file.h"

#include "debug_capture.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ravelin::platform;
using ravelin::test::DebugCapture;

namespace {

// The multiline option lets ^ match at each line start; without it only the first entry's time
// would be found. The group captures the 23 characters of the time, without the brackets.
const QRegularExpression kStamp(QStringLiteral(R"(^\[(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3})\] )"),
                                QRegularExpression::MultilineOption);
// "[" + the 23-character time + "] " before the text, a line feed after it.
constexpr qint64 kEntryOverhead = 27;

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same
// here.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns nothing because the ASSERT macros need a void function. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The text with each entry's time replaced by "T", after checking that every time is
// the local time of about now.
QString withoutStamps(const QString& text)
{
    for (auto it = kStamp.globalMatch(text); it.hasNext();) {
        const QDateTime time = QDateTime::fromString(it.next().captured(1), Qt::ISODateWithMs);
        EXPECT_TRUE(time.isValid());
        EXPECT_LT(std::abs(time.secsTo(QDateTime::currentDateTime())), 60);
    }
    return QString(text).replace(kStamp, QStringLiteral("[T] "));
}

class CrashLogFileTest : public ::testing::Test {
protected:
    QString logFile() const { return dir.filePath(QStringLiteral("crash_log.txt")); }
    QByteArray contents() const { return fileBytes(logFile()); }

    // Declared before the log so that the folder is created first and removed last.
    QTemporaryDir dir;
    CrashLogFile log{[this] { return dir.path(); }};
};

TEST_F(CrashLogFileTest, WritesEntriesInTheirExactForm)
{
    log.init();
    log.record(QStringLiteral("Boom"), QStringLiteral("#0 main\n#1 start"), QStringLiteral("zone"));
    // An empty stack leaves no line of its own: the blank line that closes the entry follows the
    // message directly.
    log.record(QStringLiteral("Lost"), QString(), QStringLiteral("platform"));
    log.breadcrumb(QStringLiteral("Synced 3 orders — £12"));

    const QByteArray bytes = contents();
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_EQ(withoutStamps(QString::fromUtf8(bytes)),
              QStringLiteral("[T] --- session start (linux) ---\n"
                             "[T] === zone ===\nBoom\n#0 main\n#1 start\n\n"
                             "[T] === platform ===\nLost\n\n"
                             "[T] . Synced 3 orders — £12\n"));
    EXPECT_EQ(log.logPath(), QDir::toNativeSeparators(logFile()));
    EXPECT_EQ(log.readOrNull(), QString::fromUtf8(bytes));
    EXPECT_TRUE(log.hasContent());
}

TEST(CrashLogTimestamp, IsLocalTimeWithMillisecondsAndNoZone)
{
    // 12:00 UTC must come out as 13:00, so this test needs a local time zone one hour ahead of UTC
    // in July, such as Europe/London.
    const QDateTime summerNoon(QDate(2026, 7, 1), QTime(12, 0, 0, 5), QTimeZone::utc());
    EXPECT_EQ(crashLogTimestamp(summerNoon), QStringLiteral("2026-07-01T13:00:00.005"));
}

TEST_F(CrashLogFileTest, InitTwiceWritesOneStartEntry)
{
    log.init();
    log.init();
    EXPECT_EQ(withoutStamps(QString::fromUtf8(contents())), QStringLiteral("[T] --- session start (linux) ---\n"));
}

TEST_F(CrashLogFileTest, WritesBeforeInitDoNothing)
{
    log.record(QStringLiteral("early"), QString(), QStringLiteral("zone"));
    log.breadcrumb(QStringLiteral("early"));
    EXPECT_FALSE(QFileInfo::exists(logFile()));
    EXPECT_EQ(log.readOrNull(), std::nullopt);
    EXPECT_EQ(log.logPath(), std::nullopt);
    EXPECT_FALSE(log.hasContent());

    // Opening the log afterwards brings only the start entry, which shows that the early writes
    // were dropped and not held back for later.
    log.init();
    EXPECT_EQ(withoutStamps(QString::fromUtf8(contents())), QStringLiteral("[T] --- session start (linux) ---\n"));
}

TEST(CrashLogFileInit, AFailedInitLeavesTheLogClosedForGood)
{
    QTemporaryDir dir;
    // A plain file stands where the folder should be, so the log cannot be opened inside it.
    const QString notAFolder = dir.filePath(QStringLiteral("plain-file"));
    writeBytes(notAFolder, "x");
    int lookups = 0;
    CrashLogFile log([&] {
        ++lookups;
        return notAFolder;
    });

    DebugCapture debug;
    log.init();
    ASSERT_EQ(debug.messages().size(), 1);
    EXPECT_TRUE(debug.messages().front().startsWith(QStringLiteral("CrashLog init failed: ")));

    log.breadcrumb(QStringLiteral("after"));
    log.record(QStringLiteral("after"), QStringLiteral("stack"), QStringLiteral("zone"));
    EXPECT_EQ(log.logPath(), std::nullopt);
    EXPECT_EQ(log.readOrNull(), std::nullopt);
    EXPECT_FALSE(log.hasContent());

    // Now the path is a real folder and a second try could succeed. The lookup count staying at 1
    // and the folder staying empty show that init does not try again.
    QFile::remove(notAFolder);
    QDir().mkpath(notAFolder);
    log.init();
    log.breadcrumb(QStringLiteral("later"));
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(log.logPath(), std::nullopt);
    EXPECT_TRUE(QDir(notAFolder).isEmpty());
}

TEST(CrashLogFileInit, WithoutASupportFolderSaysSo)
{
    // An empty path from the lookup means that there is no support folder.
    CrashLogFile log([] { return QString(); });
    DebugCapture debug;
    log.init();
    EXPECT_EQ(debug.messages(),
              QStringList{QStringLiteral("CrashLog init failed: the application support folder could not be found")});
    EXPECT_EQ(log.logPath(), std::nullopt);
}

TEST_F(CrashLogFileTest, AFailedAppendIsReportedAndSwallowed)
{
    log.init();
    // A folder in the file's place makes the append fail whatever rights the user running the test
    // has, which a read-only file would not.
    QFile::remove(logFile());
    QDir().mkpath(logFile());

    DebugCapture debug;
    log.breadcrumb(QStringLiteral("lost"));
    ASSERT_EQ(debug.messages().size(), 1);
    EXPECT_TRUE(debug.messages().front().startsWith(QStringLiteral("CrashLog append failed: ")));
}

TEST_F(CrashLogFileTest, RecordWritesToTheDebugOutputFirst)
{
    log.init();
    DebugCapture debug;
    log.record(QStringLiteral("Boom"), QStringLiteral("#0 main"), QStringLiteral("zone"));
    log.record(QStringLiteral("Lost"), QString(), QStringLiteral("platform"));
    // The debug text joins message and stack with a line feed even when the stack is empty, hence
    // the "\n" after "Lost".
    EXPECT_EQ(debug.messages(), (QStringList{QStringLiteral("[zone] Boom\n#0 main"), QStringLiteral("[platform] Lost\n")}));
}

// A message handler that feeds the debug output back into the log must not loop,
// even while every append fails and says so.
TEST_F(CrashLogFileTest, DebugOutputFedBackIntoTheLogDoesNotRecurse)
{
    log.init();
    // The handler calls breadcrumb while record is still writing its debug output. That nested
    // call must be dropped, so the file holds the record alone.
    DebugCapture debug([this](const QString& message) { log.breadcrumb(message); });
    log.record(QStringLiteral("Boom"), QString(), QStringLiteral("zone"));
    EXPECT_EQ(withoutStamps(QString::fromUtf8(contents())),
              QStringLiteral("[T] --- session start (linux) ---\n[T] === zone ===\nBoom\n\n"));

    QFile::remove(logFile());
    QDir().mkpath(logFile());
    log.breadcrumb(QStringLiteral("lost"));
    // One message comes from the record and one from the failed append. If the failure message
    // were logged in turn, it would fail again and add more.
    EXPECT_EQ(debug.messages().size(), 2);
}

TEST_F(CrashLogFileTest, ReadingAFileThatIsNotUtf8GivesNothing)
{
    log.init();
    // In UTF-8 the byte e9 opens a three-byte character, so a line feed straight after it makes
    // the text invalid.
    writeBytes(logFile(), "caf\xe9\n");
    DebugCapture debug;
    try {
        // read throws on such a file, while readOrNull below reports the error to the debug output
        // and gives nothing.
        log.read();
        ADD_FAILURE() << "read gave a text";
    } catch (const ravelin::Error& e) {
        EXPECT_EQ(e.message(), *log.logPath() + QStringLiteral(" is not valid UTF-8 text"));
    }
    EXPECT_EQ(log.readOrNull(), std::nullopt);
    EXPECT_FALSE(log.hasContent());
    ASSERT_FALSE(debug.messages().isEmpty());
    EXPECT_TRUE(debug.messages().front().startsWith(QStringLiteral("CrashLog read failed: ")));
}

TEST_F(CrashLogFileTest, ReadingAMissingFileGivesNothingQuietly)
{
    log.init();
    QFile::remove(logFile());
    DebugCapture debug;
    // A missing file is not an error, even for read, so nothing is reported.
    EXPECT_EQ(log.read(), std::nullopt);
    EXPECT_EQ(log.readOrNull(), std::nullopt);
    EXPECT_TRUE(debug.messages().isEmpty());
}

// Each row fills the log so that one breadcrumb ". m" (30 bytes) takes it to
// 204800 + over bytes; the file must then start at keptFrom of the filling.
struct SizeCase {
    const char* name;
    QByteArray head;
    qint64 over;
    qsizetype keptFrom;
};

TEST_F(CrashLogFileTest, SizeRuleKeepsTheTailFromALineStart)
{
    // The cut first drops the excess and then goes on to the next line start, even if it already
    // stands at one. One byte over "first\n" lands inside "first", so 6 bytes go. With
    // "\nsecond\n" it lands on "second", which is dropped too: 1 + 7 = 8. At 100 over, the cut
    // falls in the first filler line, which begins at 13 and is 100 bytes long, so the file starts
    // at 113.
    const SizeCase cases[] = {
        {"exactly the limit is untouched", "first\nsecond\n", 0, 0},
        {"one byte over", "first\nsecond\n", 1, 6},
        {"tail already at a line start", "\nsecond\nthird\n", 1, 8},
        {"two bytes over, tail at a line start", "x\nsecond\nthird\n", 2, 9},
        {"far over, cut inside a line", "first\nsecond\n", 100, 113},
    };
    log.init();
    const QByteArray entryText = ". m"; // the breadcrumb "m"
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QByteArray filling = row.head;
        // The entry to come takes 27 + 3 = 30 bytes, so the filling is 204770 + over bytes long.
        const qint64 fillingSize = kCrashLogMaxBytes + row.over - (kEntryOverhead + entryText.size());
        // Adds lines of 99 letters and a line feed. The last one is shortened, with one byte kept
        // for its line feed, so that the size comes out exactly and the text ends at a line end.
        while (filling.size() < fillingSize)
            filling += QByteArray(std::min<qint64>(99, fillingSize - filling.size() - 1), 'a') + '\n';
        ASSERT_EQ(filling.size(), fillingSize);
        writeBytes(logFile(), filling);

        log.breadcrumb(QStringLiteral("m"));

        const QByteArray after = contents();
        // The limit applies to the file with the new entry in it, so the entry counts and
        // survives. For the last row that is 204800 + 100 - 113 = 204787 bytes.
        EXPECT_EQ(after.size(), kCrashLogMaxBytes + row.over - row.keptFrom);
        EXPECT_TRUE(after.startsWith(filling.mid(row.keptFrom, 64)));
        EXPECT_EQ(withoutStamps(QString::fromUtf8(after.right(kEntryOverhead + entryText.size()))),
                  QStringLiteral("[T] . m\n"));
    }
}

TEST_F(CrashLogFileTest, MultiByteTextAboveTheLimitTrimsAgainOnTheNextAppend)
{
    log.init();
    // 120 lines of 2001 bytes but 1001 characters: over the byte limit, under the
    // character limit, so each trim drops only the first line.
    QByteArray filling;
    // The letters alternate so that neighbouring lines differ and the checks can tell which line
    // comes first. Each letter takes two bytes, and 120 lines of 2001 bytes make 240120.
    for (int line = 0; line < 120; ++line)
        filling += QString(1000, line % 2 ? QChar(0xe9) : QChar(0xe8)).toUtf8() + '\n';
    writeBytes(logFile(), filling);

    log.breadcrumb(QStringLiteral("one"));
    const QByteArray once = contents();
    // 240120 - 2001 + 32 for the entry ". one" leaves 238151 bytes, still above the limit, so the
    // next append trims again.
    EXPECT_GT(once.size(), kCrashLogMaxBytes);
    EXPECT_TRUE(once.startsWith(filling.mid(2001, 2001)));

    log.breadcrumb(QStringLiteral("two"));
    const QByteArray twice = contents();
    EXPECT_TRUE(twice.startsWith(filling.mid(4002, 2001)));
    // Two lines of 2001 bytes are gone, so what is left of the filling ends at this offset and the
    // two new entries follow it.
    EXPECT_EQ(withoutStamps(QString::fromUtf8(twice.mid(filling.size() - 4002))),
              QStringLiteral("[T] . one\n[T] . two\n"));
}

TEST_F(CrashLogFileTest, SizeRuleLeavesAFileThatIsNotUtf8)
{
    log.init();
    // The byte ff does not occur in UTF-8, so the file cannot be cut as text. It stays whole
    // although it is over the limit, and the entry is still appended.
    const QByteArray filling = QByteArray(kCrashLogMaxBytes, 'a') + "\xff\n";
    writeBytes(logFile(), filling);
    log.breadcrumb(QStringLiteral("m"));
    const QByteArray after = contents();
    EXPECT_EQ(after.size(), filling.size() + kEntryOverhead + 3);
    EXPECT_TRUE(after.startsWith(filling));
}

struct TailCase {
    const char* name;
    QString text;
    QString expected;
};

TEST(CrashLogTail, CutsToTheLimitThenToTheFirstLineStart)
{
    const QString emoji = QStringLiteral("😀");
    // The first line goes even when the text is short, since the start may be the rest of a cut
    // line; without a line feed there is nothing to cut to. The emoji takes two UTF-16 units, so
    // with "y" the text is one unit too long and the cut splits the first pair. Its second half is
    // dropped too, which leaves one emoji fewer. This row relies on an even kCrashLogMaxChars.
    const TailCase cases[] = {
        {"short text without a line feed is kept whole", QStringLiteral("abc"), QStringLiteral("abc")},
        {"long text without a line feed keeps its last characters", QString(kCrashLogMaxChars + 1, u'a'),
         QString(kCrashLogMaxChars, u'a')},
        {"short text drops its first line", QStringLiteral("a\nb\n"), QStringLiteral("b\n")},
        {"text starting at a line start still drops a line", QStringLiteral("\nb\nc"), QStringLiteral("b\nc")},
        {"a cut through a character drops the half",
         emoji.repeated(kCrashLogMaxChars / 2) + u'y', emoji.repeated(kCrashLogMaxChars / 2 - 1) + u'y'},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(crashLogTail(row.text), row.expected);
    }
}

TEST_F(CrashLogFileTest, EntriesAreRedactedInTheFileAndTheDebugOutput)
{
    log.init();
    // Registers a text to be hidden wherever it occurs. The other values below are found by their
    // form: the query of a URL, an Authorization line and a Bearer token.
    log.addSecret(QStringLiteral("shpat_0123456789"));
    DebugCapture debug;
    log.record(QStringLiteral("GET https://storage.example/o/logo.png?alt=media&token=f00d failed\n"
                              "Authorization: Bearer eyJ.secret.sig"),
               QStringLiteral("#0 upload with Bearer eyJ.secret.sig"), QStringLiteral("logo"));
    log.breadcrumb(QStringLiteral("token shpat_0123456789 refreshed"));

    // The whole query goes, including the harmless "alt=media", and the Authorization line loses
    // the word "Bearer" as well. In the stack, outside such a line, "Bearer" stays and only the
    // token is hidden.
    const QString expectedError = QStringLiteral("GET https://storage.example/o/logo.png?[redacted] failed\n"
                                                 "Authorization: [redacted]");
    EXPECT_EQ(withoutStamps(QString::fromUtf8(contents())),
              QStringLiteral("[T] --- session start (linux) ---\n[T] === logo ===\n") + expectedError +
                  QStringLiteral("\n#0 upload with Bearer [redacted]\n\n[T] . token [redacted] refreshed\n"));
    EXPECT_EQ(debug.messages().front(),
              QStringLiteral("[logo] ") + expectedError + QStringLiteral("\n#0 upload with Bearer [redacted]"));

    const QString report = log.buildReport(AppInfo::current(), {}, QString());
    EXPECT_TRUE(report.contains(expectedError));
    // Short pieces of the secrets are searched for, so a token that was only partly hidden would
    // be noticed too.
    for (const char* secret : {"f00d", "eyJ", "shpat_0123456789"})
        EXPECT_FALSE(report.contains(QLatin1String(secret))) << secret;
}

TEST_F(CrashLogFileTest, ReportCarriesTheLogOrSaysItIsEmpty)
{
    const QString emptyLog = QStringLiteral("\n--- Crash log ---\n(no entries recorded)\n");
    // The log is not open yet, and the report must still be built, with the note in place of
    // entries.
    EXPECT_TRUE(log.buildReport(AppInfo::current(), {}, QString()).endsWith(emptyLog));

    log.init();
    log.breadcrumb(QStringLiteral("m"));
    const QString report = log.buildReport(AppInfo::current(), {}, QString());
    EXPECT_TRUE(report.endsWith(QStringLiteral("\n--- Crash log ---\n") + *log.readOrNull()));

    // A log of nothing but white space counts as empty.
    writeBytes(logFile(), " \n\t\n");
    EXPECT_TRUE(log.buildReport(AppInfo::current(), {}, QString()).endsWith(emptyLog));
}

TEST(CrashLogFacade, OpensOneLogInTheSupportFolder)
{
    // The facade keeps one log for the whole process, so the second init must not write another
    // start entry. The full file is compared below, so any other entry that reached it would fail
    // the test.
    CrashLog::init();
    CrashLog::init();
    CrashLog::breadcrumb(QStringLiteral("hello"));
    const QString path = QDir(applicationSupportDir()).filePath(QStringLiteral("crash_log.txt"));
    EXPECT_EQ(CrashLog::logPath(), QDir::toNativeSeparators(path));
    EXPECT_EQ(withoutStamps(QString::fromUtf8(fileBytes(path))),
              QStringLiteral("[T] --- session start (linux) ---\n[T] . hello\n"));
}

} // namespace
