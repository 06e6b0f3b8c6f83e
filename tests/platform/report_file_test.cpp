#include "platform/report_file.h"

#include "platform/desktop_launcher.h"
#include "platform/error.h"
#include "support/desktop_stand_ins.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ravelin::platform;
using ravelin::test::await;
using ravelin::test::RecordingLauncher;
using ravelin::test::SearchPath;

namespace {

TEST(ReportFile, NameCarriesTheLocalTimeToTheSecond)
{
    const QDateTime summer(QDate(2026, 7, 1), QTime(23, 59, 58, 999), QTimeZone::utc());
    EXPECT_EQ(reportFileName(summer), QStringLiteral("ravelin_diagnostics_20260702T005958.txt"));
}

TEST(ReportFile, WritesUtf8AndReplacesAFileOfTheSameName)
{
    QTemporaryDir folder;
    const QDateTime now = QDateTime::currentDateTime();
    for (const QDateTime& time : {now, now.addSecs(1)}) {
        QFile old(folder.filePath(reportFileName(time)));
        old.open(QIODevice::WriteOnly);
        old.write(QByteArray(5000, 'x'));
    }

    const QString report = QStringLiteral("Ravelin — diagnostic report\nNote: café\n");
    const QString path = await(writeReportFile(report, folder.path()));

    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^ravelin_diagnostics_\d{8}T\d{6}\.txt$)"))
                    .match(QFileInfo(path).fileName())
                    .hasMatch());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), report.toUtf8());
}

TEST(ReportFile, AFailedWriteReachesTheCaller)
{
    QTemporaryDir folder;
    EXPECT_THROW(await(writeReportFile(QStringLiteral("r"), folder.filePath(QStringLiteral("missing")))),
                 ravelin::Error);
    EXPECT_THROW(await(writeReportFile(QStringLiteral("r"), QString())), ravelin::Error);
}

TEST(ReportFile, AttachesTheFileToTheMailProgram)
{
    const SearchPath path(true);
    const QString file = QStringLiteral("/tmp/ravelin_diagnostics_20260701T120000.txt");
    const struct {
        const char* name;
        QString address;
        QString body;
    } cases[] = {
        {"with a support address", QStringLiteral("help@example.com"),
         QStringLiteral("Diagnostic report attached. Please send this to help@example.com.")},
        {"without one", QStringLiteral(" "), QStringLiteral("Diagnostic report attached.")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        RecordingLauncher launcher;
        shareReportFile(file, row.address, launcher);
        EXPECT_EQ(launcher.programs, QStringList{path.mailerPath()});
        const QStringList expected{QStringLiteral("--subject"), QStringLiteral("Ravelin — diagnostic report"),
                                   QStringLiteral("--body"),    row.body,
                                   QStringLiteral("--attach"),  file};
        EXPECT_EQ(launcher.argumentLists, QList<QStringList>{expected});
        EXPECT_TRUE(launcher.urls.isEmpty());
    }
}

TEST(ReportFile, WithoutAMailProgramOpensTheFolder)
{
    const SearchPath path(false);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("ravelin_diagnostics_20260701T120000.txt"));
    RecordingLauncher launcher;
    shareReportFile(file, QStringLiteral("help@example.com"), launcher);
    EXPECT_TRUE(launcher.programs.isEmpty());
    EXPECT_EQ(launcher.urls, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
}

TEST(ReportFile, AFailedHandOverReachesTheCaller)
{
    for (const bool withMailer : {true, false}) {
        SCOPED_TRACE(withMailer ? "mail program" : "folder");
        const SearchPath path(withMailer);
        RecordingLauncher launcher;
        launcher.succeed = false;
        EXPECT_THROW(shareReportFile(QStringLiteral("/tmp/r.txt"), QString(), launcher), ravelin::Error);
    }
}

} // namespace
