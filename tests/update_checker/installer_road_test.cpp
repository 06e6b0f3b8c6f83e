/*
 * Follows an installer from the published manifest to the start of the program, using a fake
 * release host and executables signed under the test authority. The suite builds and signs the
 * executables once; each test gets its own host, launcher and download folder. A typical test
 * publishes an installer, lets offering() find the release, awaits performUpdate(), and then
 * checks the error, the files left, what the launcher recorded and how often an exit was asked
 * for. Other tests call the download, file name and version functions directly.
 */
#include "update_checker/installer_download.h"
#include "update_checker/update_service.h"

#include "fakes/fake_release_host.h"
#include "platform/desktop_launcher.h"
#include "platform/error.h"
#include "platform/http_client.h"
#include "platform/detached_task.h"
#include "platform/pe_file_version.h"
#include "support/authenticode_tools.h"
#include "support/test_pki.h"
#include "support/wait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace std::chrono_literals;

namespace {

const QString kRoadManifest = QStringLiteral("releases/ravelin/version.json");
const QString kInstaller = QStringLiteral("installers/ravelin-setup-1.5.0.exe");
// Serves both as the common name in the signing certificates and as the identity the service is
// told to expect.
const QString kMaker = QStringLiteral("Quenby Test Signer");

// An unreadable file gives empty bytes and not a failure.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Records what it was asked to start and what the file held at that moment.
class RecordingLauncher : public platform::DesktopLauncher {
public:
    bool startDetached(const QString& program, const QStringList&) override
    {
        programs.append(program);
        // Read during the call, so a test can tell that the file was complete when it was started
        // and not merely afterwards.
        startedBytes.append(contents(program));
        return succeed;
    }
    bool openUrl(const QUrl&) override { return false; }

    QStringList programs;
    QList<QByteArray> startedBytes;
    bool succeed = true;
};

// Every executable is built and signed once for the whole suite.
struct Executables {
    QString newer;        // 1.5.0.50, signed by the maker
    QString older;        // 1.4.0.30, signed by the maker
    QString unsigned_;    // 1.5.0.50
    QString otherSigner;  // 1.5.0.50, signed by another name under the same authority
    QString untrusted;    // 1.5.0.50, signed by the maker's name under no known authority
};

class InstallerRoadTest : public ::testing::Test {
protected:
    // Returns early when a tool is missing and leaves the paths empty. SetUp() tests the same
    // conditions and skips, so no test body runs with those empty paths.
    static void SetUpTestSuite()
    {
        pki_ = test::TestPki::shared();
        if (!pki_ || !test::authenticodeToolsMissing().isEmpty())
            return;
        const QString built = test::buildTinyExecutable(*pki_, "tiny-150", {1, 5, 0, 50});
        const QString old = test::buildTinyExecutable(*pki_, "tiny-140", {1, 4, 0, 30});
        const auto maker = pki_->codeSigner(kMaker);
        executables_.newer = test::signExecutable(*pki_, maker, built, "signed-150");
        executables_.older = test::signExecutable(*pki_, maker, old, "signed-140");
        executables_.unsigned_ = built;
        executables_.otherSigner
            = test::signExecutable(*pki_, pki_->codeSigner(QStringLiteral("Someone Else")), built, "other-150");
        // Carries the maker's name but signs itself, which shows that a matching name is not
        // enough without a known authority.
        executables_.untrusted = test::signExecutable(*pki_, pki_->codeSigner(kMaker, true), built, "self-150");
    }

    void SetUp() override
    {
        if (!pki_)
            GTEST_SKIP() << test::TestPki::skipReason().toStdString();
        if (const QString missing = test::authenticodeToolsMissing(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        host_ = std::make_unique<fakes::FakeReleaseHost>(QStringLiteral("ravelin-releases"), pki_->serverConfiguration());
        launcher_ = std::make_shared<RecordingLauncher>();
    }

    std::unique_ptr<UpdateService> service()
    {
        UpdateService::Options options;
        options.tls = pki_->clientConfiguration();
        // Lies between the two signed builds: 1.4.0 build 30 is older and 1.5.0 build 50 is newer.
        options.runningBuild = [] { return ReleaseIdentity{"1.4.2", 40}; };
        options.manifestTimeout = 2s;
        options.installerIdleTimeout = 500ms;
        options.installerTotalTimeout = 5s;
        options.exitDelay = 10ms;
        options.downloadFolder = downloads_.path();
        // A fixed clock makes the stamp in the download's name predictable:
        // ravelin-setup_1700000000123.exe.
        options.epochMs = [] { return qint64(1700000000123); };
        // Counts the request instead of ending the test program. It captures the fixture, which
        // outlives the service a test holds in a local variable.
        options.exitApplication = [this] { ++exits_; };
        options.launcher = launcher_;
        options.verifier = std::make_shared<test::OsslsigncodeVerifier>(pki_->caCertificateFile());
        return std::make_unique<UpdateService>(std::move(options));
    }

    // A service that has found release 1.5.0 build 50 with the installer address given.
    std::unique_ptr<UpdateService> offering(const QString& installerUrl)
    {
        host_->publishJson(kRoadManifest,
            QStringLiteral(R"({"version":"1.5.0","windowsBuildNumber":50,"windowsInstallerUrl":"%1"})")
                .arg(installerUrl)
                .toUtf8());
        auto updates = service();
        UpdateConfig config;
        config.storageBucket = host_->bucket();
        config.downloadHost = host_->baseUrl();
        config.codeSigningIdentity = kMaker;
        // The manifest has to be published before this, as init() is what finds the release.
        test::await(updates->init(config));
        // These are EXPECT checks because the ASSERT forms return without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ(updates->state().status, UpdateStatus::windowsUpdate);
        EXPECT_TRUE(updates->state().canInstall);
        return updates;
    }

    // manifestUrl() is given the installer's path here, so the address carries the same host and
    // bucket as the configuration in offering().
    QString installerUrl() const
    {
        UpdateConfig config;
        config.storageBucket = host_->bucket();
        config.downloadHost = host_->baseUrl();
        return config.manifestUrl(kInstaller).toString(QUrl::FullyEncoded);
    }

    // The file is read now, so later changes to it do not alter what is served. A delay keeps the
    // download under way long enough for a test to act in the meantime.
    void serveInstaller(const QString& path, int delayMs = 0)
    {
        fakes::ScriptedReply reply;
        reply.body = contents(path);
        reply.delayMs = delayMs;
        host_->publish(kInstaller, reply);
    }

    // Names come sorted, which lets tests compare whole lists; folders are left out.
    QStringList downloads() const { return QDir(downloads_.path()).entryList(QDir::Files); }

    static inline test::TestPki* pki_ = nullptr;
    static inline Executables executables_;
    QTemporaryDir downloads_;
    std::unique_ptr<fakes::FakeReleaseHost> host_;
    // Shared with the service, so what was recorded can still be read once the service is gone.
    std::shared_ptr<RecordingLauncher> launcher_;
    int exits_ = 0;
};

TEST_F(InstallerRoadTest, AVerifiedInstallerIsStartedAndTheProgramEnds)
{
    // A stale download of an earlier run goes; other files stay.
    QFile stale(QDir(downloads_.path()).filePath("ravelin-setup_1.exe"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    QFile other(QDir(downloads_.path()).filePath("notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    serveInstaller(executables_.newer);
    auto updates = offering(installerUrl());
    std::vector<double> progress;
    QObject::connect(updates.get(), &UpdateService::changed, [&] {
        // Progress is optional, and changes that carry none are passed over.
        if (updates->state().progress)
            progress.push_back(*updates->state().progress);
    });
    test::await(updates->performUpdate());
    // The exit follows a delay of its own, so the end of performUpdate() does not mean it has been
    // asked for yet.
    ASSERT_TRUE(test::processUntil([&] { return exits_ == 1; }));

    EXPECT_FALSE(updates->state().error);
    const QString target = QDir(downloads_.path()).filePath("ravelin-setup_1700000000123.exe");
    ASSERT_EQ(launcher_->programs, QStringList{target});
    EXPECT_EQ(launcher_->startedBytes.value(0), contents(executables_.newer));
    EXPECT_EQ(downloads(), (QStringList{"notes.txt", "ravelin-setup_1700000000123.exe"}));
    // The mask picks out reading and writing by others and writing by the group; none of these may
    // be set on the started file. The remaining permissions are not checked.
    EXPECT_EQ(QFile::permissions(target) & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::WriteGroup),
        QFileDevice::Permissions{});
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_EQ(progress.back(), 1.0);
}

TEST_F(InstallerRoadTest, AnInstallerThatFailsAnyCheckIsDeletedAndNeverStarted)
{
    QByteArray tampered = contents(executables_.newer);
    // XOR with a non-zero value is sure to change the byte, and the file keeps its length.
    tampered[tampered.size() / 3] = char(tampered[tampered.size() / 3] ^ 0x5a);
    const QString tamperedPath = QDir(pki_->folder()).filePath("tampered.exe");
    {
        QFile file(tamperedPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The block closes the file, so the changed bytes are on disk before serveInstaller()
        // reads them.
        file.write(tampered);
    }
    fakes::ScriptedReply silent;
    silent.silent = true;
    fakes::ScriptedReply empty;
    fakes::ScriptedReply missing = fakes::ScriptedReply::json(404, "{}");

    struct Row {
        const char* name;
        // Each row sets either file or reply. The loop dereferences reply whenever file is absent,
        // so a new row must not leave out both.
        std::optional<QString> file;
        std::optional<fakes::ScriptedReply> reply;
        // Only the start is compared, as more detail may follow.
        const char* errorStart;
    };
    const Row rows[] = {
        {"unsigned", executables_.unsigned_, {}, "Update failed: The installer's signature could not be verified"},
        {"tampered after signing", tamperedPath, {}, "Update failed: The installer's signature could not be verified"},
        {"another signer", executables_.otherSigner, {},
            "Update failed: The installer's signature could not be verified: it is signed by /CN=Someone Else"},
        {"an unknown authority", executables_.untrusted, {},
            "Update failed: The installer's signature could not be verified"},
        {"older than the running build", executables_.older, {},
            "Update failed: The installer is version 1.4.0 (build 30), older than the release offered"},
        {"an empty file", {}, empty, "Update failed: The downloaded file was empty — please try again."},
        {"no answer", {}, silent, "Update failed: 127.0.0.1 did not respond within 1 second"},
        {"not found", {}, missing, "Update failed: The installer download returned 404"},
    };
    for (const Row& row : rows) {
        if (row.file)
            serveInstaller(*row.file);
        else
            host_->publish(kInstaller, *row.reply);
        // A new service for each row, so an error cannot carry over from the row before. The
        // download folder is shared, so a file left by one row would also fail the next.
        auto updates = offering(installerUrl());
        test::await(updates->performUpdate());
        ASSERT_TRUE(updates->state().error) << row.name;
        EXPECT_TRUE(updates->state().error->startsWith(QString::fromUtf8(row.errorStart)))
            << row.name << ": " << updates->state().error->toStdString();
        EXPECT_FALSE(updates->state().progress) << row.name;
        EXPECT_TRUE(downloads().isEmpty()) << row.name << ": " << downloads().join(", ").toStdString();
    }
    // Outlasts the exit delay of 10 ms, so a start or exit wrongly queued by some row would show
    // in the two checks below.
    test::processFor(50);
    EXPECT_TRUE(launcher_->programs.isEmpty());
    EXPECT_EQ(exits_, 0);
}

TEST_F(InstallerRoadTest, AnInstallerAddressThatIsNotHttpsIsRefusedUnfetched)
{
    serveInstaller(executables_.newer);
    QUrl plain(installerUrl());
    // Only the scheme differs from an address that works, so the refusal can have no other cause.
    plain.setScheme(QStringLiteral("http"));
    auto updates = offering(plain.toString(QUrl::FullyEncoded));
    // Counted after offering() has fetched the manifest; an equal count later means that
    // performUpdate() sent no request at all.
    const qsizetype requestsBefore = host_->received().size();
    test::await(updates->performUpdate());
    EXPECT_EQ(updates->state().error, "Update failed: The installer address is not an HTTPS address.");
    EXPECT_EQ(host_->received().size(), requestsBefore);
    EXPECT_TRUE(launcher_->programs.isEmpty());
}

TEST_F(InstallerRoadTest, OneDownloadRunsAtATime)
{
    serveInstaller(executables_.newer, 300);
    auto updates = offering(installerUrl());
    platform::startDetached(updates->performUpdate(), QStringLiteral("test"));
    // Waits until the host has seen the first request. Otherwise the second call might come before
    // any download was under way.
    ASSERT_TRUE(test::processUntil([&] { return host_->requestedObjects().contains(kInstaller); }));
    test::await(updates->performUpdate());
    // The second call may return while the first download is still running, so the test waits for
    // the exit that the first one brings.
    ASSERT_TRUE(test::processUntil([&] { return exits_ == 1; }));
    EXPECT_EQ(host_->requestedObjects().count(kInstaller), 1);
    EXPECT_EQ(launcher_->programs.size(), 1);
    EXPECT_EQ(launcher_->startedBytes.value(0), contents(executables_.newer));
}

TEST_F(InstallerRoadTest, AServiceGoneWhileItsInstallerComesStartsNothing)
{
    serveInstaller(executables_.newer, 300);
    auto updates = offering(installerUrl());
    // The task starts running when it is called and is held here, not awaited, so that the service
    // can be destroyed in the middle of the download.
    QCoro::Task<> update = updates->performUpdate();
    ASSERT_TRUE(test::processUntil([&] { return host_->requestedObjects().contains(kInstaller); }));
    updates.reset();
    // The rest of the task must run to its end without the destroyed service.
    test::await(std::move(update));
    EXPECT_EQ(downloads().size(), 1) << "the download ran to its end without the service";
    EXPECT_TRUE(launcher_->programs.isEmpty());
    EXPECT_EQ(exits_, 0);
}

TEST_F(InstallerRoadTest, AFailedStartIsReported)
{
    serveInstaller(executables_.newer);
    // The launcher still records the call but answers false, so the download and its checks pass
    // and only the start fails.
    launcher_->succeed = false;
    auto updates = offering(installerUrl());
    test::await(updates->performUpdate());
    EXPECT_EQ(updates->state().error,
        "Update failed: Could not open the installer (error): the program could not be started. On Android, allow "
        "\"Install unknown apps\" for this app and retry.");
    EXPECT_EQ(exits_, 0);
}

TEST_F(InstallerRoadTest, AnInstallerNoNewerThanTheRunningBuildIsRefused)
{
    serveInstaller(executables_.newer);
    QNetworkAccessManager network;
    platform::HttpClient http(network, pki_->clientConfiguration());
    test::OsslsigncodeVerifier verifier(pki_->caCertificateFile());
    InstallerRequest request;
    request.url = QUrl(installerUrl());
    request.folder = downloads_.path();
    request.fileName = QStringLiteral("ravelin-setup.exe");
    request.signerIdentity = kMaker;
    // Set far below the installer's version, so the check against the offered release passes and
    // only the one against the running build can refuse it.
    request.release = {"1.0.0", 1};
    // The same version and build as the installer: equal counts as not newer.
    request.running = {"1.5.0", 50};
    try {
        test::await(fetchVerifiedInstaller(http, verifier, request, {}));
        // Reached only when the fetch returns without throwing.
        ADD_FAILURE() << "the installer was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "The installer is version 1.5.0 (build 50), not newer than this version, 1.5.0 (build 50).");
    }
    EXPECT_TRUE(downloads().isEmpty());

    // The version decides before the build number: 1.5.0 build 50 is newer than 1.4.9 build 99,
    // although 50 is less than 99.
    request.running = {"1.4.9", 99};
    const std::unique_ptr<HeldInstaller> held = test::await(fetchVerifiedInstaller(http, verifier, request, {}));
    EXPECT_NO_THROW(test::await(held->confirmUnchanged()));
    // Bytes changed after the check are caught before the start.
    {
        // The block closes the file, so the added byte is on disk when confirmUnchanged() looks
        // again.
        QFile file(held->path());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("x");
    }
    EXPECT_THROW(test::await(held->confirmUnchanged()), Error);
}

TEST(InstallerFiles, StampedNamesAndStaleDownloads)
{
    // The stamp goes before the last dot, so "a.b.exe" keeps "a.b" together. A dot at the very
    // start does not begin an extension, and such a name, like one without a dot, gets the stamp
    // at its end.
    EXPECT_EQ(stampedFileName("ravelin-setup.exe", 17), "ravelin-setup_17.exe");
    EXPECT_EQ(stampedFileName("a.b.exe", 17), "a.b_17.exe");
    EXPECT_EQ(stampedFileName(".exe", 17), ".exe_17");
    EXPECT_EQ(stampedFileName("setup", 17), "setup_17");

    QTemporaryDir dir;
    // Covers the plain name, two stamped ones, an empty stamp, another extension and another stem.
    for (const char* name : {"ravelin-setup.exe", "ravelin-setup_1.exe", "ravelin-setup_2.exe", "ravelin-setup_.exe",
             "ravelin-setup_3.msi", "other_1.exe"}) {
        QFile file(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A folder with a matching name must not upset the clean-up. The list compared below holds
    // files only, so it does not tell whether the folder stays.
    ASSERT_TRUE(QDir(dir.path()).mkdir("ravelin-setup_9.exe"));
    // The last argument names the download to keep. The plain name, the stamp 1 and the empty
    // stamp go, while the other extension and the other stem stay.
    deleteStaleDownloads(dir.path(), "ravelin-setup.exe", "ravelin-setup_2.exe");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
        (QStringList{"other_1.exe", "ravelin-setup_2.exe", "ravelin-setup_3.msi"}));
}

TEST(PeFileVersion, RefusesWhatIsNotAnExecutableWithAVersion)
{
    EXPECT_FALSE(platform::peFileVersion({}));
    EXPECT_FALSE(platform::peFileVersion("MZ"));
    QByteArray truncated("MZ");
    // 64 bytes are just enough to hold the four-byte offset at 0x3C. Its low byte of 0x7f makes
    // the offset at least 127, whatever the other three bytes hold.
    truncated.resize(0x40);
    truncated[0x3C] = char(0x7f); // the header offset points past the end
    EXPECT_FALSE(platform::peFileVersion(truncated));
}

TEST_F(InstallerRoadTest, ReadsTheSignedFileVersion)
{
    const auto version = platform::peFileVersion(contents(executables_.newer));
    ASSERT_TRUE(version);
    // In the order major, minor, patch, build.
    EXPECT_EQ(*version, (std::array<quint16, 4>{1, 5, 0, 50}));
    // Every cut of the file is refused or read, never read past its end.
    const QByteArray whole = contents(executables_.older);
    // The results are ignored, since a cut may fall before or after the version data; the calls
    // only have to return. The odd step of 97 makes the cuts (0, 97, 194 and so on) fall on even
    // and odd offsets alike.
    for (qsizetype cut = 0; cut < whole.size(); cut += 97)
        platform::peFileVersion(whole.left(cut));
}

} // namespace
