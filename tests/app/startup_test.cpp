#include "app/main_window.h"
#include "app/ravelin_app.h"
#include "app/startup.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/memory_secure_store.h"
#include "support/wait.h"
#include "utils/sic_codes.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;

namespace {

struct StartupFixture : ::testing::Test {
    QTemporaryDir home;

    app::StartupOptions options() const
    {
        app::StartupOptions o;
        o.documentsDir = home.filePath("Documents");
        o.deploymentCandidates = {home.filePath("none.json")};
        o.sicCodesPath = SicCodes::resourcePath;
        o.preferencesPath = home.filePath("prefs.ini");
        o.secureStore = std::make_shared<platform::MemorySecureStore>();
        o.embedded = {home.filePath("store.sqlite"), home.filePath("files")};
        return o;
    }
    QString boxFile(const QString& name) const { return home.filePath("Documents/Ravelin/" + name + ".sqlite"); }

    static int countOf(const QString& text, const QString& part) { return int(text.count(part)); }
};

TEST_F(StartupFixture, DamagedBoxIsLoggedOnceSetAsideAndOpenedEmpty)
{
    QDir().mkpath(home.filePath("Documents/Ravelin"));
    QFile damaged(boxFile("bar_tabs"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(8192, '\x5a'));
    damaged.close();

    app::Startup startup(options());
    await(startup.run());

    const QString log = platform::CrashLog::readOrNull().value_or(QString());
    EXPECT_EQ(countOf(log, "=== box-open:bar_tabs ==="), 1);
    EXPECT_EQ(countOf(log, "=== box-recovery:"), 0);
    platform::Box bars = startup.boxes().box("bar_tabs");
    EXPECT_TRUE(bars.isOpen());
    EXPECT_TRUE(bars.keys().isEmpty());
    // The boxes after it in the list still open.
    for (const char* later : {"supplier_catalogue", "device_info", "sales_by_hour"})
        EXPECT_TRUE(startup.boxes().box(later).isOpen()) << later;
    // The damaged file is kept beside the new box.
    const QStringList aside = QDir(home.filePath("Documents/Ravelin")).entryList({"bar_tabs.sqlite.corrupt-*"});
    EXPECT_FALSE(aside.isEmpty());
}

TEST_F(StartupFixture, BoxThatCannotBeRecreatedIsLoggedAndStartUpReachesTheWindow)
{
    // A folder where the box file should be can be neither opened nor replaced.
    QDir().mkpath(boxFile("nav_prefs"));

    app::Startup startup(options());
    QSignalSpy frames(&startup, &app::Startup::firstFrameShown);
    await(startup.run());

    const QString log = platform::CrashLog::readOrNull().value_or(QString());
    EXPECT_EQ(countOf(log, "=== box-open:nav_prefs ==="), 1);
    EXPECT_EQ(countOf(log, "=== box-recovery:nav_prefs ==="), 1);
    EXPECT_FALSE(startup.boxes().box("nav_prefs").isOpen());
    EXPECT_TRUE(startup.boxes().box("sales_history").isOpen());
    ASSERT_NE(startup.window(), nullptr);
    EXPECT_TRUE(ravelin::test::processUntil([&] { return frames.count() > 0; }));
}

TEST_F(StartupFixture, StartsHeadlessToItsFirstFrameAndRecordsItsStartLine)
{
    app::Startup startup(options());
    QSignalSpy frames(&startup, &app::Startup::firstFrameShown);
    await(startup.run());
    ASSERT_TRUE(ravelin::test::processUntil([&] { return frames.count() > 0; }));

    ASSERT_NE(startup.window(), nullptr);
    EXPECT_TRUE(startup.window()->isVisible());
    EXPECT_EQ(startup.window()->windowTitle(), "Kestrel Spirits");
    // Nobody is signed in on a new installation: the sign-in page follows loading.
    ASSERT_NE(startup.root(), nullptr);
    EXPECT_TRUE(ravelin::test::processUntil([&] { return startup.root()->router().location() == "/login"; }));

    const QString log = platform::CrashLog::readOrNull().value_or(QString());
    EXPECT_TRUE(log.contains("] --- session start (linux) ---\n"));
    EXPECT_TRUE(SicCodes::describe("47250").has_value());
}

} // namespace
