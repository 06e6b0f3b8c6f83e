/*
 * Checks how a finished document is written to a folder and then handed to the desktop: opened,
 * put beside an email draft, or attached through a mail program. A recording launcher takes the
 * desktop's place, so the tests read back the URLs and programs it was given. Each operation is
 * awaited before the disk or the launcher is looked at. Saving prefers the downloads folder and
 * sharing uses the temporary one. A failed write throws before anything is launched, while a file
 * that was saved but cannot be opened is no failure.
 */
#include "utils/export_service/document_output.h"

#include "platform/error.h"
#include "support/desktop_stand_ins.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::RecordingLauncher;
using ravelin::test::SearchPath;

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so comparisons need
// contents that are not empty.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// GoogleTest builds a new fixture for each test, so folders and launcher start empty. Every output
// made here shares the one launcher, which is how a test sees the calls.
class DocumentOutputTest : public ::testing::Test {
protected:
    DocumentOutput output(DocumentFolders folders) const { return DocumentOutput(launcher, std::move(folders)); }
    DocumentFolders both() const { return {downloads.path(), temporary.path()}; }

    QTemporaryDir downloads;
    QTemporaryDir temporary;
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
};

TEST_F(DocumentOutputTest, SavesToDownloadsReplacingTheSameNameAndOpensTheFile)
{
    const DocumentOutput out = output(both());
    // Longer than the second document, so that bytes left over from an overwrite without
    // truncation would show in the contents.
    const QString first = await(out.saveAndOpenPdf(QByteArray(5000, 'x'), QStringLiteral("orders_20261215.pdf")));
    const QString second = await(out.saveAndOpenPdf(QByteArrayLiteral("%PDF-2"), QStringLiteral("orders_20261215.pdf")));

    EXPECT_EQ(first, downloads.path() + QStringLiteral("/orders_20261215.pdf"));
    EXPECT_EQ(second, first);
    EXPECT_EQ(contents(second), QByteArrayLiteral("%PDF-2"));
    EXPECT_EQ(QDir(downloads.path()).entryList(QDir::Files), QStringList{QStringLiteral("orders_20261215.pdf")});
    EXPECT_EQ(launcher->urls, (QList<QUrl>{QUrl::fromLocalFile(first), QUrl::fromLocalFile(first)}));
}

TEST_F(DocumentOutputTest, CsvIsUtf8WithoutAByteOrderMarkAndAnUnopenableFileIsNoFailure)
{
    // Opening fails, yet the path must still come back with the file written.
    launcher->succeed = false;
    const QString path = await(output(both()).saveAndOpenCsv(QStringLiteral("Café,1\r\n"), QStringLiteral("a.csv")));
    EXPECT_EQ(contents(path), QByteArrayLiteral("Caf\xc3\xa9,1\r\n"));
}

TEST_F(DocumentOutputTest, WithoutADownloadsFolderTheTemporaryFolderIsUsed)
{
    // An empty path stands for a folder the system does not have.
    const QString path = await(output({QString(), temporary.path()}).saveAndOpenPdf("%PDF", QStringLiteral("r.pdf")));
    EXPECT_EQ(path, temporary.path() + QStringLiteral("/r.pdf"));
    EXPECT_TRUE(QFileInfo::exists(path));

    try {
        await(output({QString(), QString()}).saveAndOpenPdf("%PDF", QStringLiteral("r.pdf")));
        ADD_FAILURE() << "no folder at all";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to get temporary directory"));
    }
}

TEST_F(DocumentOutputTest, ANameFromOutsideTextStaysInTheFolder)
{
    // Separators become underscores, so the last two names both turn into ".._.._order.pdf", and
    // three saves leave two files.
    for (const char* name : {"stock_check_A/B Wines.pdf", "..\\..\\order.pdf", "../../order.pdf"}) {
        SCOPED_TRACE(name);
        const QString path = await(output(both()).saveAndOpenPdf("%PDF", QString::fromUtf8(name)));
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(downloads.path()).absolutePath());
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    // The Hidden filter is needed because a name that starts with a dot is hidden on Unix and
    // would be missing from the list.
    EXPECT_EQ(QDir(downloads.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral(".._.._order.pdf"), QStringLiteral("stock_check_A_B Wines.pdf")}));
}

TEST_F(DocumentOutputTest, AFileThatCannotBeWrittenReachesTheCaller)
{
    // This folder is never created, so the write fails. The temporary folder replaces an absent
    // downloads path, not one that cannot be written to.
    const QString missing = downloads.filePath(QStringLiteral("gone"));
    EXPECT_THROW(await(output({missing, temporary.path()}).saveAndOpenPdf("%PDF", QStringLiteral("r.pdf"))), Error);
    EXPECT_TRUE(launcher->urls.isEmpty());
}

TEST_F(DocumentOutputTest, EmailDraftOpensAfterTheFileWithSubjectAndBody)
{
    // The arguments after the file name are body, recipient and subject, an order unlike that of
    // mailtoUrl, which takes recipient, subject and body.
    const QString path = await(output(both()).saveAndEmailPdf("%PDF", QStringLiteral("order_1001.pdf"),
                                                              QStringLiteral("Hello there"), QString(),
                                                              QStringLiteral("Your order #1001")));
    // Ends the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(launcher->urls.size(), 2);
    EXPECT_EQ(launcher->urls[0], QUrl::fromLocalFile(path));
    EXPECT_EQ(launcher->urls[1].toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:?subject=Your+order+%231001&body=Hello+there"));
}

// The two parts of the URL are encoded by different rules: in the query a blank becomes a plus and
// a real plus would have to be escaped, while in the address a plus stays and a blank becomes %20.
TEST(MailtoUrl, Encoding)
{
    const struct {
        const char* name;
        const char* recipient;
        const char* subject;
        const char* body;
        const char* url;
    } rows[] = {
        {"address kept, blanks in the query as plus", "jo+shop@example.com", "Order ready", "See you",
            "mailto:jo+shop@example.com?subject=Order+ready&body=See+you"},
        {"an address blank is %20", "a b@example.com", "s", "b", "mailto:a%20b@example.com?subject=s&body=b"},
        {"commas stay in the address", "a@x.com,b@x.com", "s", "b", "mailto:a@x.com,b@x.com?subject=s&body=b"},
        {"query reserved characters and UTF-8", "", "£5 & more=yes?", "line\nnext ~-._",
            "mailto:?subject=%C2%A35+%26+more%3Dyes%3F&body=line%0Anext+~-._"},
        {"empty values by bare name", "a@x.com", "", "", "mailto:a@x.com?subject&body"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(mailtoUrl(QString::fromUtf8(r.recipient), QString::fromUtf8(r.subject), QString::fromUtf8(r.body))
                      .toString(QUrl::FullyEncoded),
                  QString::fromUtf8(r.url));
    }
}

TEST_F(DocumentOutputTest, SharingWritesToTheTemporaryFolderAndAttachesTheFile)
{
    {
        // The block ends this object's life before the one without a mail program is made below.
        const SearchPath path(true);
        await(output(both()).sharePdf("%PDF", QStringLiteral("receipt.pdf")));
        const QString file = temporary.path() + QStringLiteral("/receipt.pdf");
        EXPECT_EQ(contents(file), QByteArrayLiteral("%PDF"));
        EXPECT_EQ(launcher->programs, QStringList{path.mailerPath()});
        EXPECT_EQ(launcher->argumentLists, (QList<QStringList>{{QStringLiteral("--attach"), file}}));
    }
    const SearchPath none(false);
    // Sharing has no fallback: without a mail program it throws.
    EXPECT_THROW(await(output(both()).sharePdf("%PDF", QStringLiteral("receipt.pdf"))), Error);
}

} // namespace
