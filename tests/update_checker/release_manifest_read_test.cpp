/*
 * Reads the release manifest from a fake host through a real HTTP client and checks which replies
 * become release information and which end in an Error with an exact message. One host and one
 * client serve the whole table: each row publishes its reply under the same object name, reads it,
 * then waits for the host to stop streaming before the next row starts. The rows around 1 MiB pin
 * the size limit to the byte, and the 64 MiB rows check that a refused download is also cut short.
 */
#include "update_checker/release_manifest_read.h"

#include "fakes/fake_release_host.h"
#include "platform/error.h"
#include "platform/http_client.h"
#include "support/test_pki.h"
#include "support/wait.h"
#include "update_checker/update_config.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace std::chrono_literals;

namespace {

const QString kStable = QStringLiteral("releases/ravelin/version.json");
constexpr qint64 kMiB = 1024 * 1024;

// A manifest padded with blanks to exactly `size` bytes.
QByteArray manifestOf(qint64 size)
{
    // JSON allows blanks after the closing brace, so the padding changes the size but not the
    // meaning. The size asked for must be at least that of the bare object, or the count of blanks
    // turns negative.
    QByteArray json = R"({"version":"1.4.3","windowsBuildNumber":41})";
    json.append(QByteArray(size - json.size(), ' '));
    return json;
}

fakes::ScriptedReply streamed(qint64 bytes, bool lengthUnknown)
{
    fakes::ScriptedReply reply = fakes::ScriptedReply::json(200, {});
    reply.streamedBytes = bytes;
    reply.lengthUnknown = lengthUnknown;
    return reply;
}

TEST(ReleaseManifestRead, AManifestIsReadUpTo1MiBAndAbandonedPastIt)
{
    test::TestPki* pki = test::TestPki::shared();
    if (!pki)
        GTEST_SKIP() << test::TestPki::skipReason().toStdString();
    fakes::FakeReleaseHost host(QStringLiteral("ravelin-releases"), pki->serverConfiguration());
    UpdateConfig config;
    config.storageBucket = host.bucket();
    config.downloadHost = host.baseUrl();
    QNetworkAccessManager network;
    platform::HttpClient http(network, pki->clientConfiguration());

    // Far more than the client and the connection's buffers hold between them, so a
    // client that kept reading would take it all.
    constexpr qint64 kHuge = 64 * kMiB;
    struct Row {
        const char* name;
        fakes::ScriptedReply reply;
        QString failure; // empty: the manifest is read
    };
    const QString tooLarge = QStringLiteral("The release manifest is larger than 1 MiB");
    const Row rows[] = {
        {"exactly 1 MiB", fakes::ScriptedReply::json(200, manifestOf(kMiB)), {}},
        {"one byte more", fakes::ScriptedReply::json(200, manifestOf(kMiB + 1)), tooLarge},
        {"64 MiB with its length declared", streamed(kHuge, false), tooLarge},
        {"64 MiB of unknown length", streamed(kHuge, true), tooLarge},
        {"a refusal", fakes::ScriptedReply::json(404, "{}"), QStringLiteral("version.json returned 404")},
        {"not an object", fakes::ScriptedReply::json(200, "[1]"), QStringLiteral("version.json is not an object")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.publish(kStable, row.reply);
        // The host's counter runs on from row to row, so each row is judged by the difference.
        const qint64 streamedBefore = host.bytesStreamed();
        try {
            const RemoteVersionInfo info = test::await(readReleaseManifest(http, config.versionJsonUrl(), 20s));
            EXPECT_TRUE(row.failure.isEmpty()) << "read";
            EXPECT_EQ(info.identity(), (ReleaseIdentity{"1.4.3", 41}));
        } catch (const Error& e) {
            EXPECT_EQ(e.message().toStdString(), row.failure.toStdString());
        }
        ASSERT_TRUE(test::processUntil([&] { return !host.streaming(); }, 20'000));
        // Half of the 64 MiB leaves 32 MiB for whatever was already in buffers when the client
        // gave up.
        if (row.reply.streamedBytes > 0) {
            EXPECT_LT(host.bytesStreamed() - streamedBefore, kHuge / 2) << "the download was not abandoned";
        }
    }
}

} // namespace
