/*
 * Puts finished documents on disk and hands their path, or a mailto address, to the desktop. The
 * folder and path are settled first, the write is awaited on a background job, and opening or
 * mailing follows it. The PDF and CSV savers share saveFile and the emailing one builds on the PDF
 * saver, while sharing writes to the temporary folder. Members are used after the await, so the
 * object must outlive its running tasks.
 */
#include "utils/export_service/document_output.h"

#include "platform/background.h"
#include "platform/desktop_launcher.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "utils/export_service/safe_file_name.h"

#include <QSaveFile>
#include <QStandardPaths>

namespace ravelin {

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes beside the target and replaces it only in commit(), so a failed open or a
    // short write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
}

QCoro::Task<> writeInBackground(QString path, QByteArray bytes)
{
    // The job holds its own path and bytes, so it never reaches into the coroutine's frame from
    // another thread.
    auto job = [path, bytes] { writeFile(path, bytes); };
    co_await platform::runInBackground(std::move(job));
}

QString temporaryFolder(const DocumentFolders& folders)
{
    if (folders.temporary.isEmpty())
        throw Error(QStringLiteral("Unable to get temporary directory"));
    return folders.temporary;
}

// Letters, digits and "-._~" stay; a blank is "+"; everything else is %XX of its UTF-8.
QByteArray formEncoded(const QString& value)
{
    // Blanks are left alone here and turned into "+" below; a plus in the value is already %2B by
    // then, so "a b+c" becomes "a+b%2Bc".
    QByteArray encoded = QUrl::toPercentEncoding(value, QByteArrayLiteral(" "));
    encoded.replace(' ', '+');
    return encoded;
}

} // namespace

DocumentFolders DocumentFolders::system() { return {platform::downloadsDir(), platform::temporaryDir()}; }

DocumentOutput::DocumentOutput(std::shared_ptr<platform::DesktopLauncher> launcher, DocumentFolders folders)
    : launcher_(std::move(launcher)), folders_(std::move(folders))
{
}

QCoro::Task<QString> DocumentOutput::saveFile(QByteArray bytes, QString fileName) const
{
    // With both folders empty this throws before anything is written.
    const QString folder = folders_.downloads.isEmpty() ? temporaryFolder(folders_) : folders_.downloads;
    const QString path = pathInFolder(folder, fileName);
    co_await writeInBackground(path, bytes);
    co_return path;
}

void DocumentOutput::open(const QString& path) const { launcher_->openUrl(QUrl::fromLocalFile(path)); }

QCoro::Task<QString> DocumentOutput::saveAndOpenPdf(QByteArray bytes, QString fileName) const
{
    const QString path = co_await saveFile(std::move(bytes), std::move(fileName));
    open(path);
    co_return path;
}

QCoro::Task<QString> DocumentOutput::saveAndOpenCsv(QString csv, QString fileName) const
{
    const QString path = co_await saveFile(csv.toUtf8(), std::move(fileName));
    open(path);
    co_return path;
}

QCoro::Task<QString> DocumentOutput::saveAndEmailPdf(QByteArray bytes, QString fileName, QString body,
                                                     QString recipient, QString subject) const
{
    const QString path = co_await saveAndOpenPdf(std::move(bytes), std::move(fileName));
    launcher_->openUrl(mailtoUrl(recipient, subject, body));
    co_return path;
}

QCoro::Task<> DocumentOutput::sharePdf(QByteArray bytes, QString fileName) const
{
    const QString path = pathInFolder(temporaryFolder(folders_), fileName);
    co_await writeInBackground(path, bytes);
    const QString mailer = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (mailer.isEmpty())
        throw Error(QStringLiteral("This system offers no way to share a file (xdg-email is not installed)."));
    // The mail program is given only the path, so the file has to stay in place after this
    // returns.
    if (!launcher_->startDetached(mailer, {QStringLiteral("--attach"), path}))
        throw Error(QStringLiteral("Could not start the mail program %1.").arg(mailer));
}

QUrl mailtoUrl(const QString& recipient, const QString& subject, const QString& body)
{
    const auto parameter = [](const char* name, const QString& value) {
        return value.isEmpty() ? QByteArray(name) : QByteArray(name) + '=' + formEncoded(value);
    };
    // A "?" or "#" in the recipient is still encoded, so it cannot end the address early and start
    // the query.
    const QByteArray address = QUrl::toPercentEncoding(recipient, QByteArrayLiteral("@,+!$&'()*;=:"));
    // The parts are already encoded, hence fromEncoded: treating them as plain text could encode
    // their percent signs again.
    return QUrl::fromEncoded("mailto:" + address + '?' + parameter("subject", subject) + '&' +
                                 parameter("body", body),
                             QUrl::StrictMode);
}

} // namespace ravelin
