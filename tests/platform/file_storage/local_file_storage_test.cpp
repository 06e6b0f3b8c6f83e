#include "platform/error.h"
#include "platform/file_storage/local_file_storage.h"
#include "support/wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace ravelin::platform;
using ravelin::test::await;

namespace {

template <typename T>
QString failureOf(QCoro::Task<T>&& task)
{
    try {
        await(std::move(task));
    } catch (const ravelin::Error& e) {
        return e.message();
    }
    return {};
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LocalFileStorageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(outer.isValid()); }

    QStringList filesUnder(const QString& folder) const
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(outer.path()).relativeFilePath(it.next()));
        files.sort();
        return files;
    }

    // The storage folder sits inside another, so that an escape would be seen.
    QTemporaryDir outer;
    QString folder = outer.filePath(QStringLiteral("storage"));
    LocalFileStorage storage{folder};
};

TEST_F(LocalFileStorageTest, StoresReplacesAndRemovesAnObject)
{
    const QString path = QStringLiteral("stores/s1/due_diligence/c1/certificate.pdf");
    const QString disposition = QStringLiteral("inline; filename=\"due-diligence-certificate.pdf\"");
    EXPECT_EQ(await(storage.upload(path, "%PDF-1.4 first", QStringLiteral("application/pdf"), disposition)), path);
    EXPECT_EQ(await(storage.metadata(path)),
              (ObjectMetadata{QStringLiteral("application/pdf"), disposition, 14}));
    EXPECT_EQ(await(storage.download(path, 1024)), QByteArray("%PDF-1.4 first"));

    const QUrl url = await(storage.downloadUrl(path));
    ASSERT_TRUE(url.isLocalFile());
    EXPECT_EQ(fileBytes(url.toLocalFile()), QByteArray("%PDF-1.4 first"));
    EXPECT_EQ(storage.objectPathOf(url), path);

    await(storage.upload(path, "PNG", QStringLiteral("image/png")));
    EXPECT_EQ(await(storage.download(path, 1024)), QByteArray("PNG"));
    EXPECT_EQ(await(storage.metadata(path)), (ObjectMetadata{QStringLiteral("image/png"), QString(), 3}));
    EXPECT_EQ(filesUnder(outer.path()).size(), 2) << filesUnder(outer.path()).join(u' ').toStdString();

    await(storage.remove(path));
    await(storage.remove(path));
    EXPECT_EQ(await(storage.metadata(path)), std::nullopt);
    EXPECT_EQ(failureOf(storage.download(path, 1024)),
              QStringLiteral("The stored file \"%1\" does not exist.").arg(path));
    EXPECT_EQ(failureOf(storage.downloadUrl(path)),
              QStringLiteral("The stored file \"%1\" does not exist.").arg(path));
    EXPECT_EQ(filesUnder(outer.path()), QStringList());

    // The emptied folders went with it, so a former folder can now be an object.
    await(storage.upload(QStringLiteral("stores/s1"), "x", QStringLiteral("text/plain")));
    EXPECT_EQ(await(storage.download(QStringLiteral("stores/s1"), 1)), QByteArray("x"));
}

TEST_F(LocalFileStorageTest, AnUploadWhoseMetadataCannotBeWrittenLeavesNothing)
{
    // A file where the metadata folder should be makes the second write fail.
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile blocker(folder + QStringLiteral("/metadata"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = QStringLiteral("stores/s1/config/logo");
    EXPECT_TRUE(failureOf(storage.upload(path, "PNG", QStringLiteral("image/png"))).startsWith("Could not store"));
    EXPECT_EQ(filesUnder(folder), QStringList{"storage/metadata"});
    EXPECT_FALSE(await(storage.metadata(path)).has_value());
}

TEST_F(LocalFileStorageTest, RefusesAnObjectLargerThanAllowed)
{
    const QString path = QStringLiteral("stores/s1/config/logo");
    await(storage.upload(path, QByteArray(10, 'x'), QStringLiteral("image/png")));
    EXPECT_EQ(await(storage.download(path, 10)).size(), 10);
    EXPECT_EQ(failureOf(storage.download(path, 9)),
              QStringLiteral("The stored file \"stores/s1/config/logo\" is larger than the 9 bytes allowed."));
}

TEST_F(LocalFileStorageTest, RefusesPathsThatCouldLeaveItsFolder)
{
    struct Row {
        QString path;
        QString why;
    };
    const Row rows[] = {
        {QStringLiteral("../x"), QStringLiteral("it has a \".\" or \"..\" segment")},
        {QStringLiteral("a/../../b"), QStringLiteral("it has a \".\" or \"..\" segment")},
        {QStringLiteral("a/./b"), QStringLiteral("it has a \".\" or \"..\" segment")},
        {QStringLiteral("/abs"), QStringLiteral("it is absolute")},
        {QStringLiteral("a//b"), QStringLiteral("it has an empty segment")},
        {QStringLiteral("a/"), QStringLiteral("it has an empty segment")},
        {QStringLiteral("a\\b"), QStringLiteral("it contains a backslash")},
        {QStringLiteral("..\\x"), QStringLiteral("it contains a backslash")},
        {QStringLiteral("C:/x"), QStringLiteral("it contains a colon")},
        {QStringLiteral("a\nb"), QStringLiteral("it contains a control character")},
        {QString(), QStringLiteral("it is empty")},
    };
    using Operation = std::function<QString(LocalFileStorage&, const QString&)>;
    const Operation operations[] = {
        [](auto& s, const QString& p) { return failureOf(s.upload(p, "x", QStringLiteral("text/plain"))); },
        [](auto& s, const QString& p) { return failureOf(s.download(p, 10)); },
        [](auto& s, const QString& p) { return failureOf(s.downloadUrl(p)); },
        [](auto& s, const QString& p) { return failureOf(s.metadata(p)); },
        [](auto& s, const QString& p) { return failureOf(s.remove(p)); },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        for (const Operation& operation : operations)
            EXPECT_EQ(operation(storage, row.path),
                      QStringLiteral("The storage path \"%1\" is not allowed: %2.").arg(row.path, row.why));
    }
    EXPECT_EQ(filesUnder(outer.path()), QStringList());
}

#ifdef Q_OS_UNIX
TEST_F(LocalFileStorageTest, RefusesToFollowALinkOutOfItsFolder)
{
    await(storage.upload(QStringLiteral("inside"), "x", QStringLiteral("text/plain")));
    QFile secret(outer.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("outside");
    secret.close();
    ASSERT_TRUE(QFile::link(outer.path(), folder + QStringLiteral("/objects/out")));

    const QString refused = QStringLiteral("it leads outside the storage folder.");
    EXPECT_TRUE(failureOf(storage.download(QStringLiteral("out/secret.txt"), 100)).endsWith(refused));
    EXPECT_TRUE(failureOf(storage.upload(QStringLiteral("out/planted"), "x", QStringLiteral("text/plain")))
                    .endsWith(refused));
    EXPECT_TRUE(failureOf(storage.remove(QStringLiteral("out/secret.txt"))).endsWith(refused));
    EXPECT_FALSE(QFile::exists(outer.filePath(QStringLiteral("planted"))));
    EXPECT_TRUE(QFile::exists(secret.fileName()));
}
#endif

TEST_F(LocalFileStorageTest, MapsOnlyItsOwnAddressesBackToObjectPaths)
{
    const QString odd = QStringLiteral("stores/s1/email_attachments/e1/Invoice #12 (50% off).pdf");
    await(storage.upload(odd, "x", QStringLiteral("application/pdf")));
    const QUrl own = await(storage.downloadUrl(odd));
    EXPECT_EQ(storage.objectPathOf(own), odd);

    const QString objects = QDir::cleanPath(folder) + QStringLiteral("/objects/");
    const QUrl foreign[] = {
        QUrl(QStringLiteral(
            "https://firebasestorage.googleapis.com/v0/b/bucket/o/stores%2Fs1%2Fconfig%2Flogo?alt=media")),
        QUrl::fromLocalFile(QStringLiteral("/etc/passwd")),
        QUrl::fromLocalFile(QDir::cleanPath(folder) + QStringLiteral("/metadata/") + odd + QStringLiteral(".json")),
        QUrl::fromLocalFile(QDir::cleanPath(folder) + QStringLiteral("/objects")),
        QUrl(QUrl::fromLocalFile(objects).toString() + QStringLiteral("../metadata/x.json")),
        QUrl(own.toString() + QStringLiteral("?token=abc")),
        QUrl(),
    };
    for (const QUrl& url : foreign) {
        SCOPED_TRACE(url.toString().toStdString());
        EXPECT_EQ(storage.objectPathOf(url), QString());
    }
}

} // namespace
