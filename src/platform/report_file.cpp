/*
 * Writes a diagnostic report to a time-stamped file and hands that file to the user.
 * writeReportFile does the disk work on a pool thread and returns the path, which shareReportFile
 * then takes to attach to a mail or to find the folder to open.
 */
#include "platform/report_file.h"

#include "platform/desktop_launcher.h"
#include "platform/error.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace ravelin::platform {

namespace {

// The error's text, or an empty text when the file was written.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure at
    // any step leaves an earlier report of that name intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("Could not write the diagnostic report %1: %2").arg(path, file.errorString());
    return {};
}

} // namespace

QString reportFileName(const QDateTime& time)
{
    // 2024-05-01T09:07:03 becomes 20240501T090703. The first 19 characters end at the seconds, so
    // two reports within one second share a name.
    const QString stamp = time.toLocalTime().toString(Qt::ISODate).left(19).remove(u'-').remove(u':');
    return QStringLiteral("ravelin_diagnostics_") + stamp + QStringLiteral(".txt");
}

QCoro::Task<QString> writeReportFile(QString report, QString folder)
{
    // QDir takes an empty path as the working directory, so the report would land there.
    if (folder.isEmpty())
        throw Error(QStringLiteral("Could not write the diagnostic report: the temporary folder could not be found."));
    const QString path =
        QDir::toNativeSeparators(QDir(folder).filePath(reportFileName(QDateTime::currentDateTime())));
    // writeFile gives its failure back as text, which is thrown here once the coroutine resumes.
    const QString failure = co_await QtConcurrent::run(writeFile, path, report.toUtf8());
    if (!failure.isEmpty())
        throw Error(failure);
    co_return path;
}

void shareReportFile(const QString& path, const QString& supportAddress, DesktopLauncher& launcher)
{
    const QString mailer = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (mailer.isEmpty()) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!launcher.openUrl(QUrl::fromLocalFile(folder)))
            throw Error(QStringLiteral("Could not open the folder %1.").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    QString body = QStringLiteral("Diagnostic report attached.");
    // The address appears only in the body; no recipient is passed to the mail program.
    if (!supportAddress.trimmed().isEmpty())
        body += QStringLiteral(" Please send this to ") + supportAddress.trimmed() + u'.';
    const QStringList arguments{QStringLiteral("--subject"), QStringLiteral("Ravelin — diagnostic report"),
                                QStringLiteral("--body"), body, QStringLiteral("--attach"), path};
    if (!launcher.startDetached(mailer, arguments))
        throw Error(QStringLiteral("Could not start the mail program %1.").arg(mailer));
}

} // namespace ravelin::platform
