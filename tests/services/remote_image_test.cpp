/*
 * Checks that loadRemoteImage refuses unsuitable addresses and answers and scales what it accepts,
 * and that RemoteImageCache spares repeated fetches and stays within its size. A local HTTP server
 * picks its answer by path and records requests, so the number received tells a disk hit from a
 * fetch, and an address refused beforehand from an answer refused afterwards. The pictures are
 * made in memory.
 */
#include "services/remote_image.h"
#include "services/remote_image_cache.h"

#include "fakes/raw_http_server.h"
#include "support/wait.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::fakes::RawHttpServer;
using ravelin::fakes::ReceivedRequest;
using ravelin::fakes::ScriptedReply;
using ravelin::test::await;

namespace {

QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The CRC-32 that PNG puts after each chunk, worked bit by bit. When the low bit is 1, 0u minus it
// gives a mask of all ones and the polynomial is applied; when it is 0 the mask is 0 and only the
// shift remains.
quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        // Without the cast a byte such as 0x89 would be negative where char is signed and would
        // flip the upper bits of crc as well.
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(QByteArray& bytes, qsizetype at, quint32 value)
{
    // PNG stores the most significant byte first: 100,000 is 0x000186A0 and becomes 00 01 86 A0.
    // The four bytes must already exist, as nothing is appended.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
}

// A small file whose header declares a picture of 100,000 × 100,000 pixels.
QByteArray declaringGigapixels()
{
    QByteArray bytes = png(QSize(4, 4));
    // The signature (8), the header's length (4) and type (4), then width and height.
    putBigEndian(bytes, 16, 100'000);
    putBigEndian(bytes, 20, 100'000);
    // Must follow both writes, as the checksum covers the type and data: 4 + 13 = 17 bytes from
    // offset 12, which puts it at 29. With a stale checksum a decoder could reject the file as
    // damaged, and the declared size would go untested.
    putBigEndian(bytes, 29, crc32(bytes.mid(12, 17)));
    return bytes;
}

TEST(RemoteImage, OnlyAWebAddressIsFetchedAndOnlyAPictureOfASaneSizeDecoded)
{
    const QByteArray picture = png(QSize(40, 20));
    const QByteArray huge = declaringGigapixels();
    RawHttpServer server([&](const ReceivedRequest& request) {
        ScriptedReply reply;
        reply.headers = {{"Content-Type", "image/png"}};
        if (request.target == "/big")
            reply.streamedBytes = 9 * 1024 * 1024;
        else if (request.target == "/gigapixels")
            reply.body = huge;
        else if (request.target == "/missing")
            reply.status = 404;
        else
            reply.body = picture;
        return reply;
    });
    QNetworkAccessManager network;
    const auto load = [&](const QString& address) { return await(loadRemoteImage(network, QUrl(address), QSize(10, 10))); };
    const QString base = server.baseUrl().toString();

    const QImage shown = load(base + "/bottle.png");
    // 40 by 20 fitted inside the box would be 10 by 5, so a full 10 by 10 means the picture covers
    // it.
    EXPECT_EQ(shown.size(), QSize(10, 10)) << "scaled to fill";

    const struct {
        const char* name;
        QString address;
        bool asked;
    } refused[] = {
        {"a file on this computer", "file:///etc/passwd", false},
        {"another scheme", "ftp://127.0.0.1/bottle.png", false},
        {"no host", "http:///bottle.png", false},
        {"an answer above 8 MiB", base + "/big", true},
        {"a picture declaring gigapixels", base + "/gigapixels", true},
        {"not found", base + "/missing", true},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        const qsizetype before = server.received().size();
        EXPECT_TRUE(load(row.address).isNull());
        // An empty image alone does not tell at which stage the load was refused; the count shows
        // whether a request went out first.
        EXPECT_EQ(server.received().size() > before, row.asked);
    }
}

TEST(RemoteImage, APictureKeptOnDiskIsNotFetchedAgainAndOneThatNoLongerReadsIsFetchedAnew)
{
    const QByteArray picture = png(QSize(40, 20));
    RawHttpServer server([&](const ReceivedRequest& request) {
        ScriptedReply reply;
        reply.headers = {{"Content-Type", "image/png"}};
        if (request.target == "/missing")
            reply.status = 404;
        else
            reply.body = picture;
        return reply;
    });
    QTemporaryDir folder;
    auto cache = std::make_shared<RemoteImageCache>(folder.path() + "/images");
    QNetworkAccessManager network;
    const QString base = server.baseUrl().toString();
    const auto load = [&](const QString& address) {
        return await(loadRemoteImage(network, QUrl(address), QSize(10, 10), cache));
    };

    EXPECT_EQ(load(base + "/gin.png").size(), QSize(10, 10));
    EXPECT_EQ(load(base + "/gin.png").size(), QSize(10, 10));
    EXPECT_EQ(server.received().size(), 1) << "the second came from the disk";

    EXPECT_TRUE(load(base + "/missing").isNull());
    EXPECT_TRUE(load(base + "/missing").isNull());
    EXPECT_EQ(server.received().size(), 3) << "a failure is not kept";

    const QFileInfoList kept = QDir(folder.path() + "/images").entryInfoList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile damaged(kept.front().absoluteFilePath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not a picture");
    damaged.close();
    EXPECT_EQ(load(base + "/gin.png").size(), QSize(10, 10));
    EXPECT_EQ(server.received().size(), 4) << "fetched anew and kept again";
    // What is kept are the bytes as received, the 40 by 20 PNG, and not the scaled 10 by 10 image.
    EXPECT_EQ(cache->read(QUrl(base + "/gin.png")), picture);
}

TEST(RemoteImageCache, KeepsWithinItsLimitByRemovingTheLeastRecentlyUsed)
{
    QTemporaryDir folder;
    RemoteImageCache cache(folder.path(), 250);
    const QByteArray hundred(100, 'x');
    cache.store(QUrl("https://cdn.example/a.png"), hundred);
    cache.store(QUrl("https://cdn.example/b.png"), hundred);
    cache.store(QUrl("https://cdn.example/c.png"), hundred);
    const auto age = [&](const char* address, int secondsAgo) {
        // Repeats the cache's own file naming, the SHA-256 of the encoded address in hex, so a
        // change there has to be made here too.
        const QString path = folder.path() + "/"
            + QCryptographicHash::hash(QUrl(address).toEncoded(), QCryptographicHash::Sha256).toHex() + ".img";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
    };
    age("https://cdn.example/a.png", 300);
    age("https://cdn.example/b.png", 200);
    age("https://cdn.example/c.png", 100);
    // This read is part of the setup: it moves a.png from oldest to newest, leaving b.png, at 200
    // seconds, to go first. Removing that one brings the 300 bytes to 200, within the limit of
    // 250, so c.png stays.
    EXPECT_TRUE(cache.read(QUrl("https://cdn.example/a.png"))) << "reading marks it used";

    cache.trim();
    EXPECT_TRUE(cache.read(QUrl("https://cdn.example/a.png")));
    EXPECT_FALSE(cache.read(QUrl("https://cdn.example/b.png")));
    EXPECT_TRUE(cache.read(QUrl("https://cdn.example/c.png")));
}

} // namespace
