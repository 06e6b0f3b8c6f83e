#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin::platform {
class DesktopLauncher;
} // namespace ravelin::platform

namespace ravelin {

// The folders documents are written to; an empty text is a folder the system could not
// name.
struct DocumentFolders {
    QString downloads;
    QString temporary;

    // This user's downloads and temporary folders.
    static DocumentFolders system();
};

// Where documents leave the program: saved to the downloads folder and opened, shared,
// or saved with a new message opened in the user's own mail program. Nothing is shown
// here; the calling screen words the outcome. Every failure is a ravelin::Error. File
// names go through safeFileName, so a name built from outside text cannot leave the
// folder.
class DocumentOutput {
public:
    explicit DocumentOutput(std::shared_ptr<platform::DesktopLauncher> launcher,
                            DocumentFolders folders = DocumentFolders::system());

    // Saves into the downloads folder (the temporary folder where there is none),
    // replacing a file of that name, and asks the desktop to open it; a desktop that
    // cannot open it is no failure. Gives the saved file's path.
    QCoro::Task<QString> saveAndOpenPdf(QByteArray bytes, QString fileName) const;
    // The text is written as UTF-8 without a byte-order mark.
    QCoro::Task<QString> saveAndOpenCsv(QString csv, QString fileName) const;
    // Saves and opens the PDF as above, then opens a new message to the recipient (one
    // address or none) with the subject and body in the user's mail program. The PDF
    // is not attached: a "mailto" address cannot carry one.
    QCoro::Task<QString> saveAndEmailPdf(QByteArray bytes, QString fileName, QString body, QString recipient,
                                         QString subject) const;
    // Writes the PDF to the temporary folder and hands that one file to the desktop's
    // mail program as an attachment, with no text or subject. Throws when this system
    // has no way to share a file.
    QCoro::Task<> sharePdf(QByteArray bytes, QString fileName) const;
    // Saves the bytes into the downloads folder (the temporary folder where there is
    // none), whole or not at all, replacing a file of that name, without opening it.
    // Gives the saved file's path.
    QCoro::Task<QString> saveFile(QByteArray bytes, QString fileName) const;

private:
    void open(const QString& path) const;

    std::shared_ptr<platform::DesktopLauncher> launcher_;
    DocumentFolders folders_;
};

// The "mailto" address of a new message: the recipient percent-encoded as a URI path
// (the at sign, comma and plus kept), then "subject" and "body" form-encoded (a blank
// as "+"), an empty value written as its bare name.
QUrl mailtoUrl(const QString& recipient, const QString& subject, const QString& body);

} // namespace ravelin
