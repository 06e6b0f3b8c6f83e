/*
 * Runs whole start-ups of the program and checks what they leave on disk, in the crash log and on
 * screen when a file is damaged, the settings are unusable or the profile is already in use. The
 * usual path is to prepare files, build the options, await run() and then turn the event loop
 * until a window, notice or signal shows. The end of run() is not the end of a start: the first
 * frame and the check of large boxes follow it. With the fixture's options the boxes, store and
 * preferences lie in a temporary home, while the lock and crash log lie in the profile folder, so
 * two starts in one test meet on the same lock.
 */
#include "app/local_store_keeper.h"
#include "app/main_window.h"
#include "app/ravelin_app.h"
#include "app/startup.h"
#include "platform/auth/auth_service.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "platform/store_backups.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"
#include "support/damaged_files.h"
#include "support/wait.h"
#include "utils/suppliers/sic_codes.h"
#include "widgets/modal_chrome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QLocalSocket>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <optional>

using namespace ravelin;
using ravelin::test::await;

namespace {

struct StartupFixture : ::testing::Test {
    QTemporaryDir home;

    app::StartupOptions options() const
    {
        app::StartupOptions o;
        o.profileDir = platform::applicationSupportDir();
        o.documentsDir = home.filePath("Documents");
        // Names a file that the fixture never creates, so a start with these options finds no
        // deployment settings.
        o.deploymentCandidates = {home.filePath("none.json")};
        o.sicCodesPath = SicCodes::resourcePath;
        o.preferencesPath = home.filePath("prefs.ini");
        // Each call makes a new store in memory, so separately built options share no secrets and
        // the user's keyring is left alone.
        o.secureStore = std::make_shared<platform::MemorySecureStore>();
        o.embedded = {home.filePath("store.sqlite"), home.filePath("files")};
        return o;
    }
    // Boxes land in a Ravelin folder inside the documents folder; tests plant damaged files here
    // before the start opens them.
    QString boxFile(const QString& name) const { return home.filePath("Documents/Ravelin/" + name + ".sqlite"); }

    static int countOf(const QString& text, const QString& part) { return int(text.count(part)); }
    static QString crashLog() { return platform::CrashLog::readOrNull().value_or(QString()); }
};

// Searches the descendants of the given window, which must not be null. The notice of a refused
// start has no parent and is therefore not found this way. Gives null when there is none.
QMessageBox* noticeOver(QWidget* window)
{
    const auto notices = window->findChildren<QMessageBox*>("notice");
    return notices.isEmpty() ? nullptr : notices.first();
}

TEST_F(StartupFixture, DamagedBoxIsLoggedOnceSetAsideAndOpenedEmpty)
{
    QDir().mkpath(home.filePath("Documents/Ravelin"));
    QFile damaged(boxFile("bar_tabs"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // A run of one repeated byte has no SQLite header, so the file cannot be opened as a database.
    damaged.write(QByteArray(8192, '\x5a'));
    damaged.close();

    app::Startup startup(options());
    await(startup.run());

    const QString log = platform::CrashLog::readOrNull().value_or(QString());
    EXPECT_EQ(countOf(log, "=== box-open:bar_tabs ==="), 1);
    // A recovery entry would mean that the replacement failed too, as it does for nav_prefs in a
    // later test.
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

TEST_F(StartupFixture, LargeBoxesHavePagesCheckedAfterTheFirstFrameAndAreSetAsideAsAtOpen)
{
    // Two boxes over the size checked whole at open: one damaged past its header, one
    // in its header, which must still be found before the box is used.
    {
        // Scoped so that the store filling these boxes is destroyed before their files are
        // damaged.
        platform::BoxStore boxes;
        boxes.init(home.filePath("Documents"));
        for (const char* name : {"sales_history", "supplier_catalogue"}) {
            await(boxes.open(name));
            platform::Box box = boxes.box(name);
            // Each round adds one new key with 4096 bytes, so the loop ends once the values alone
            // exceed the limit for a full check at open; the file itself is larger still.
            for (int i = 0; box.keys().size() * 4096 <= platform::kPagesCheckedAtOpenBytes; ++i)
                box.put(QStringLiteral("day-%1").arg(i), QByteArray(4096, 'd'));
        }
    }
    // The middle page lies far behind the header, so opening the box does not notice it. Page 1
    // carries the SQLite header, and damage there shows at open.
    test::damagePage(boxFile("sales_history"), test::pageCount(boxFile("sales_history")) / 2);
    test::damagePage(boxFile("supplier_catalogue"), 1);
    const auto aside = [&](const QString& name) {
        return QDir(home.filePath("Documents/Ravelin")).entryList({name + ".sqlite.corrupt-*"});
    };

    app::Startup startup(options());
    // What stood when the first frame was shown: told before the start-up's own
    // handler of that frame, which starts the pages' check.
    struct AtFirstFrame {
        // Starts at -1, which no count can give, so a field that was never filled cannot pass for
        // a zero.
        int logged = -1;
        qsizetype setAside = -1;
        bool open = false;
    };
    std::optional<AtFirstFrame> atFirstFrame;
    // Qt calls slots in the order they were connected, so this connection has to be made before
    // run() for the snapshot to come first.
    QObject::connect(&startup, &app::Startup::firstFrameShown, &startup, [&] {
        atFirstFrame = AtFirstFrame{countOf(crashLog(), "=== box-open:sales_history ==="),
            aside("sales_history").size(), startup.boxes().box("sales_history").isOpen()};
    });
    await(startup.run());
    // The damaged header has been dealt with by the time run() ends, so these checks need no
    // waiting.
    EXPECT_EQ(countOf(crashLog(), "=== box-open:supplier_catalogue ==="), 1);
    EXPECT_EQ(aside("supplier_catalogue").size(), 1);

    ASSERT_TRUE(test::processUntil([&] { return atFirstFrame.has_value(); }));
    // Not read through before the first frame: still open on its own file.
    EXPECT_EQ(atFirstFrame->logged, 0);
    EXPECT_EQ(atFirstFrame->setAside, 0);
    EXPECT_TRUE(atFirstFrame->open);
    // Waits for the file to be set aside before asking whether the box is open: the damaged box
    // was open all along, so isOpen() alone could pass before the recovery had begun.
    ASSERT_TRUE(test::processUntil([&] { return !aside("sales_history").isEmpty(); }));
    ASSERT_TRUE(test::processUntil([&] { return startup.boxes().box("sales_history").isOpen(); }));
    const QString log = crashLog();
    EXPECT_EQ(countOf(log, "=== box-open:sales_history ==="), 1);
    EXPECT_TRUE(log.contains("The local box \"sales_history\" is damaged: ")) << log.toStdString();
    EXPECT_EQ(countOf(log, "=== box-recovery:"), 0);
    // The box that is open now is the replacement, which starts empty; the old entries stay in the
    // file set aside.
    EXPECT_TRUE(startup.boxes().box("sales_history").keys().isEmpty());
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
    // Opening and replacing fail one after the other, and each is logged once. The box then stays
    // closed while the rest of the start goes on.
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
    // The router leaves the loading page only after the sign-in status is known, which may be
    // after the first frame, so the page is waited for.
    EXPECT_TRUE(ravelin::test::processUntil([&] { return startup.root()->router().location() == "/login"; }));

    const QString log = platform::CrashLog::readOrNull().value_or(QString());
    EXPECT_TRUE(log.contains("] --- session start (linux) ---\n"));
    // A description for a known code shows that the table named in the options was loaded.
    EXPECT_TRUE(SicCodes::describe("47250").has_value());
    // A start with nothing to report puts no notice over the window.
    EXPECT_EQ(noticeOver(startup.window()), nullptr);

    // Start-up put the toolkit's message handler in place.
    qCritical("the toolkit reports a fault");
    // Read straight after the call, so the handler must have written the entry before qCritical()
    // returned.
    EXPECT_TRUE(crashLog().contains("=== qt ===\nthe toolkit reports a fault\n"));
}

TEST_F(StartupFixture, AnUnusableDeploymentFileIsShownAndLoggedAndTheProgramRunsEmbedded)
{
    // The malformed file breaks off inside an object. The oversized one is "{}" followed by
    // kMaxFileBytes blanks, so it is two bytes over the limit.
    const struct {
        const char* name;
        QByteArray content;
        QString reason;
    } cases[] = {
        {"malformed", "{\"cloud\": {\"apiKey\": ", "is not valid JSON"},
        // Valid JSON, refused for its size alone.
        {"oversized", "{}" + QByteArray(platform::DeploymentSettings::kMaxFileBytes, ' '),
            "is not valid: it is larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home.filePath(QString::fromLatin1(c.name) + ".json");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        // The log entry and the notice must both begin with this text, path included, so that the
        // user and the log name the same file.
        const QString error = "The deployment settings file " + path + " " + c.reason;

        app::StartupOptions o = options();
        o.deploymentCandidates = {path};
        // Destroyed at the end of each round, so the next round's start finds the shared profile
        // free.
        app::Startup startup(o);
        await(startup.run());

        EXPECT_TRUE(startup.deployment().isEmbedded());
        EXPECT_TRUE(crashLog().contains("=== deployment-settings ===\n" + error));
        ASSERT_NE(startup.window(), nullptr);
        QMessageBox* notice = noticeOver(startup.window());
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_TRUE(notice->text().startsWith(error)) << notice->text().toStdString();
        EXPECT_TRUE(notice->text().contains("this computer's own store"));
    }
}

TEST_F(StartupFixture, ASecondStartOnTheProfileIsRefusedAndBringsTheFirstForward)
{
    // The first copy uses the very files a start of the program would.
    app::StartupOptions o = app::StartupOptions::forThisUser();
    // Only the secure store is replaced. The other options must stay as they are, because the
    // separate process works out the same paths for itself and has to meet this copy there.
    o.secureStore = std::make_shared<platform::MemorySecureStore>();
    app::Startup first(o);
    await(first.run());
    ASSERT_TRUE(ravelin::test::processUntil([&] { return first.root()->router().location() == "/login"; }));
    // Lets the first copy finish its own writes; a late one would look like a change made by the
    // second.
    ravelin::test::processFor(300);

    const QDir boxFolder(o.documentsDir + "/Ravelin");
    // Lists name, size and modification time to the millisecond, sorted by name, so a file that
    // was added, removed or rewritten makes the lists differ.
    const auto stamps = [&boxFolder] {
        QStringList list;
        for (const QFileInfo& info : boxFolder.entryInfoList(QDir::Files, QDir::Name))
            list << info.fileName() + ' ' + QString::number(info.size()) + ' '
                    + info.lastModified().toString(Qt::ISODateWithMs);
        return list;
    };
    const QStringList before = stamps();
    // Guards the later comparison: two lists of an empty or wrong folder would be equal as well.
    ASSERT_GE(before.size(), 20);

    // The first copy comes forward with the message while the second says it in its own
    // window, which goes by itself.
    QProcess second;
    second.start(QStringLiteral(RAVELIN_EXECUTABLE), {});
    const QLabel* message = nullptr;
    // The label is kept from inside the condition, as the message is transient and a later search
    // might no longer find it.
    EXPECT_TRUE(ravelin::test::processUntil(
        [&] { return (message = first.window()->findChild<QLabel*>("transientMessage")) != nullptr; }, 60000));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "Ravelin is already running on this computer.");
    // Nobody presses a button in the second process, so it has to end on its own within the
    // minute.
    EXPECT_TRUE(ravelin::test::processUntil([&] { return second.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(second.exitCode(), 1);
    const QString errorOutput = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(errorOutput.contains("Ravelin is already running on this computer.\n")) << errorOutput.toStdString();

    // The first copy runs on, its boxes untouched.
    EXPECT_TRUE(first.window()->isVisible());
    EXPECT_EQ(first.root()->router().location(), "/login");
    EXPECT_TRUE(first.boxes().box("tab_prefs").isOpen());
    EXPECT_EQ(stamps(), before);
    // Both copies would write to the same crash log, so a single session line shows that the
    // second stopped before it began a session there.
    EXPECT_EQ(countOf(crashLog(), "--- session start"), 1);
}

// Started from a desktop icon a refused start must say so where it is seen: in a window
// of its own, also when the running copy answered and was asked to come forward (a
// window manager may keep that one from the front), ending once it has been read.
TEST_F(StartupFixture, ARefusedStartShowsItsMessageInAWindowAndTheRunningCopyComesForward)
{
    app::Startup first(options());
    await(first.run());
    ASSERT_NE(first.window(), nullptr);
    // Built from the same fixture, these options name the profile that the first start still
    // holds; the first must stay alive for this one to be refused.
    app::Startup second(options());
    QSignalSpy refused(&second, &app::Startup::refused);
    await(second.run());
    EXPECT_EQ(second.window(), nullptr);
    QMessageBox* notice = nullptr;
    ASSERT_TRUE(ravelin::test::processUntil([&] {
        // The notice wanted here has no parent. Without that condition a notice over the first
        // copy's window, which lives in the same process, could be taken for it.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "notice" && widget->isVisible() && !widget->parentWidget())
                notice = qobject_cast<QMessageBox*>(widget);
        return notice != nullptr;
    }));
    EXPECT_EQ(notice->text(), "Ravelin is already running on this computer.");
    ASSERT_TRUE(ravelin::test::processUntil([&] { return first.window()->findChild<QLabel*>("transientMessage") != nullptr; }));
    EXPECT_EQ(first.window()->findChild<QLabel*>("transientMessage")->text(), "Ravelin is already running on this computer.");
    // The signal belongs to the end of the refused start, not to the refusal, so it must not have
    // come before the button is pressed.
    EXPECT_EQ(refused.count(), 0) << "the start ends once the message is read";
    notice->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(ravelin::test::processUntil([&] { return refused.count() == 1; }));
}

TEST_F(StartupFixture, TheLockOfACopyThatCrashedDoesNotBlockTheNextStart)
{
    const QString profile = platform::applicationSupportDir();
    QProcess crashed;
    crashed.start(QStringLiteral(RAVELIN_EXECUTABLE), {});
    // Once it answers on its socket it holds the profile.
    ASSERT_TRUE(ravelin::test::processUntil(
        [&] {
            // Each try uses a new socket and gives up after 100 ms, so a program that is still
            // starting is simply asked again.
            QLocalSocket probe;
            probe.connectToServer(platform::SingleInstance::serverName(profile));
            return probe.waitForConnected(100);
        },
        60000));
    // kill() gives the process no chance to clean up, so its lock file and socket stay behind.
    crashed.kill();
    ASSERT_TRUE(crashed.waitForFinished(10000));
    // Confirms the premise of the test: without a leftover lock file the next start would prove
    // nothing.
    ASSERT_TRUE(QFile::exists(profile + "/instance.lock"));

    app::Startup startup(options());
    QSignalSpy refused(&startup, &app::Startup::refused);
    await(startup.run());
    EXPECT_EQ(refused.count(), 0);
    EXPECT_NE(startup.window(), nullptr);
    EXPECT_FALSE(crashLog().contains("=== single-instance ==="));
    // The new copy answers on the socket the crashed one left behind.
    platform::SingleInstance later(profile);
    // Forwarded means that a running copy took the message. The crashed process has ended, so that
    // copy can only be the one just started.
    EXPECT_EQ(await(later.claim()), platform::SingleInstance::Claim::Forwarded);
}

TEST_F(StartupFixture, WhenTheCopyHoldingTheProfileDoesNotAnswerThisStartSaysSoAndEnds)
{
    const QString profile = platform::applicationSupportDir();
    // Takes the lock without listening on the socket, so the start finds the profile in use and
    // nobody to answer.
    QLockFile held(profile + "/instance.lock");
    ASSERT_TRUE(held.tryLock(0));

    app::Startup startup(options());
    QSignalSpy refused(&startup, &app::Startup::refused);
    await(startup.run());

    EXPECT_EQ(startup.window(), nullptr);
    // The boxes and the crash log belong to whoever holds the lock, so a refused start must create
    // neither.
    EXPECT_FALSE(QDir(home.filePath("Documents/Ravelin")).exists());
    EXPECT_FALSE(QFile::exists(profile + "/crash_log.txt"));
    QMessageBox* notice = nullptr;
    // Searched without turning the event loop: the notice is already visible when run() ends.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "notice" && widget->isVisible())
            notice = qobject_cast<QMessageBox*>(widget);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), "Ravelin is already running on this computer.");
    EXPECT_EQ(refused.count(), 0) << "the start ends once the message is read";
    notice->button(QMessageBox::Ok)->click();
    EXPECT_EQ(refused.count(), 1);
}

TEST_F(StartupFixture, DialogsOverTheStartedWindowAreFramedAndDimIt)
{
    app::Startup startup(options());
    await(startup.run());
    ASSERT_NE(startup.window(), nullptr);
    const auto scrim = [&] {
        // Looked up afresh at each call, because the scrim goes away after the dialog closes and a
        // kept pointer would dangle.
        return startup.window()->findChild<QWidget*>(ui::kModalScrimName, Qt::FindDirectChildrenOnly);
    };

    // The parent is the central widget and not the window itself, so the scrim has to find its way
    // up to the window.
    auto* dialog = new QDialog(startup.window()->centralWidget());
    // The dialog deletes itself when closed, so the test must not use the pointer after close().
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    EXPECT_NE(dialog->findChild<QWidget*>(ui::kDialogFrameName), nullptr);
    ASSERT_NE(scrim(), nullptr);
    EXPECT_TRUE(scrim()->isVisible());
    dialog->close();
    EXPECT_TRUE(ravelin::test::processUntil([&] { return scrim() == nullptr; }));
}

// A start whose embedded store and boxes live in a folder of their own.
app::StartupOptions inFolder(app::StartupOptions o, const QString& folder)
{
    o.documentsDir = folder + "/Documents";
    o.embedded = {folder + "/store.sqlite", folder + "/files"};
    // Without a pause the first backup can start at once. Tests that must not gain another backup
    // set an hour afterwards.
    o.firstBackupPause = std::chrono::milliseconds(0);
    return o;
}

// Opens a store of its own and closes it on return, so it is meant for times when no start is
// running on the file. At 1000 characters an item, 40 items fill about 40,000 characters and so
// spread over many pages, which gives the file a middle page to damage.
void writeItems(const QString& storeFile, const QString& prefix, int count)
{
    platform::LocalDocumentStore store(storeFile);
    for (int i = 0; i < count; ++i)
        await(store.set(QStringLiteral("stores/s/items/%1-%2").arg(prefix).arg(i), {{"text", QString(1000, u'x')}}));
}

// Looks through the top-level widgets because the question is asked while run() is still pending,
// when there may be no window to search. Gives null while no question is visible.
QMessageBox* storeQuestion()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == app::LocalStoreKeeper::kQuestionName && widget->isVisible())
            return qobject_cast<QMessageBox*>(widget);
    }
    return nullptr;
}

// Finds a button by its exact text and gives null if there is none, so callers check before
// clicking.
QAbstractButton* buttonOf(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

TEST_F(StartupFixture, ADamagedStoreIsSetAsideAndTheBackupOfferedAndRestoredAsItWas)
{
    const struct {
        const char* name;
        int page; // 0: one far into the file
        const char* answer;
    } cases[] = {
        {"damaged on its first page", 1, "Restore"},
        {"damaged on a later page", 0, "Restore"},
        {"the backup declined", 0, "Start empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const app::StartupOptions o = inFolder(options(), folder.path());
        const QString storeFile = o.embedded.documentStoreFile;
        const platform::StoreBackups backups(storeFile, platform::StoreBackups::defaultFolderFor(storeFile));
        writeItems(storeFile, "before", 40);
        {
            // A day at the till: the store is sound and backed up once it runs.
            app::Startup day(o);
            await(day.run());
            // A listed backup is not enough: the keeper must also have finished, or the run would
            // be ended in the middle of its work.
            ASSERT_TRUE(test::processUntil([&] { return !backups.list().isEmpty() && !day.storeKeeper()->backingUp(); }));
        }
        // Every connection of that run closed, its log folded into the file.
        QThreadPool::globalInstance()->waitForDone();
        // Written after the backup was taken, so its absence after a restore shows that the data
        // came from the backup and not from the damaged file.
        writeItems(storeFile, "after", 1);
        // A page of 0 picks the middle of the file: with 30 pages, page 15.
        test::damagePage(storeFile, c.page ? c.page : test::pageCount(storeFile) / 2);

        app::StartupOptions later = o;
        // An hour's pause keeps this run from making a backup of its own, so the list holds only
        // what the earlier day left.
        later.firstBackupPause = std::chrono::hours(1);
        app::Startup next(later);
        // Kept and not awaited yet: run() cannot finish until the question is answered, and the
        // test itself has to press the button.
        auto running = next.run();
        ASSERT_TRUE(test::processUntil([] { return storeQuestion() != nullptr; }));
        // Read before the answer is given, because declining takes the backups out of this list.
        const platform::StoreBackup backup = backups.list().first();
        QMessageBox* question = storeQuestion();
        EXPECT_EQ(question->text(), "The local store was damaged and has been set aside. Restore the backup of "
                + QLocale().toString(backup.takenAt, "d MMMM yyyy, HH:mm") + "?");
        // The pattern also matches companions of the file set aside, such as SQLite's "-wal" and
        // "-shm"; keeping only names that end in a digit leaves the store file itself.
        const QStringList aside
            = QDir(folder.path()).entryList({"store.sqlite.corrupt-*"}).filter(QRegularExpression("\\d$"));
        ASSERT_EQ(aside.size(), 1) << "set aside before anything opens the store";
        EXPECT_TRUE(question->informativeText().contains(aside.first()));
        ASSERT_NE(buttonOf(question, c.answer), nullptr);
        buttonOf(question, c.answer)->click();
        await(std::move(running));

        const auto store = next.container()->read(documentStoreProvider);
        QStringList ids;
        for (const auto& doc : await(store->get(platform::Query("stores/s/items"))).documents)
            ids.append(doc.id);
        QMessageBox* notice = noticeOver(next.window());
        ASSERT_NE(notice, nullptr);
        if (QString(c.answer) == "Restore") {
            // The 40 items written before the backup are back, and the one written after it is
            // not.
            EXPECT_EQ(ids.size(), 40);
            EXPECT_FALSE(ids.contains("after-0")) << "the data as of the backup";
            EXPECT_TRUE(notice->text().startsWith("The backup of ")) << notice->text().toStdString();
        } else {
            EXPECT_TRUE(ids.isEmpty());
            EXPECT_TRUE(notice->text().startsWith("Ravelin starts with an empty local store.")) << notice->text().toStdString();
            EXPECT_TRUE(notice->text().contains("The earlier backups are kept in "));
            EXPECT_TRUE(backups.list().isEmpty()) << "out of the daily rotation";
            // Declining deletes nothing: the earlier backups move together into a single folder
            // beside the daily ones.
            EXPECT_EQ(QDir(backups.folder()).entryList({"kept-*"}, QDir::Dirs).size(), 1);
        }
        EXPECT_TRUE(crashLog().contains("=== document-store ===\nThe local store "));
        // Lets work on the thread pool finish with the files before the temporary folder is
        // removed at the end of the round.
        QThreadPool::globalInstance()->waitForDone();
    }
}

TEST_F(StartupFixture, ADamagedStoreWithoutABackupIsSetAsideAndSaidSoAndSignInWorksAgain)
{
    QTemporaryDir folder;
    const app::StartupOptions o = inFolder(options(), folder.path());
    writeItems(o.embedded.documentStoreFile, "lost", 3);
    // Page 1 holds the header, so the file cannot be opened at all, and no start has run here that
    // could have left a backup.
    test::damagePage(o.embedded.documentStoreFile, 1);

    app::StartupOptions later = o;
    later.firstBackupPause = std::chrono::hours(1);
    app::Startup startup(later);
    await(startup.run());
    // With nothing to restore there is nothing to ask, so run() finishes without an answer and a
    // notice tells the user instead.
    EXPECT_EQ(storeQuestion(), nullptr);
    QMessageBox* notice = noticeOver(startup.window());
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().startsWith("The local store was damaged and has been set aside. No sound backup"))
        << notice->text().toStdString();
    EXPECT_EQ(QDir(folder.path()).entryList({"store.sqlite.corrupt-*"}).size(), 1);
    const auto auth = startup.container()->read(authServiceProvider);
    // Registering an account shows that the new store can be used and not merely that it exists.
    EXPECT_EQ(await(auth->registerAccount("owner@kestrel.example", "correct horse")).email, "owner@kestrel.example");
}

} // namespace
