/*
 * Edits advent sets through AdventSetEditor and checks both what it shows and what gets stored. An
 * edit changes the shown set at once and stays pending until a write carries it; edits made close
 * together share a write and are applied to the set as stored by then, not to the copy the editor
 * opened with. Pending edits survive a failed write and are written when the editor closes.
 * Devices share the stored sets, so a test waits for the other device to see a set before using it
 * there.
 */
#include "platform/error.h"
#include "providers/accounts/accounts_logic.h"
#include "providers/bar/advent_set_editor.h"
#include "providers/bar/bar_logic.h"
#include "providers/pricing/advent_devices.h"
#include "providers/pricing/pricing_logic.h"
#include "providers/pricing/pricing_repositories.h"
#include "repositories/pricing/firestore_advent_repository.h"

#include <QSignalSpy>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

struct AdventEditing : test::AdventDevices {
    AdventEditing() : AdventDevices([](AreaRegistry& registry) {
        registerAccountsLogic(registry);
        registerPricingLogic(registry);
        registerBarLogic(registry);
    })
    {
    }

    AdventSet saved(Device& d, AdventSet set)
    {
        await(d.sets().save(set));
        EXPECT_TRUE(processUntil([&] { return d.set(set.id).has_value(); }));
        return set;
    }

    // An absent set gives an empty list, so polls can compare ids before the set has arrived.
    static QStringList variants(const std::optional<AdventSet>& set)
    {
        QStringList ids;
        for (const AdventSetLine& line : set ? set->lines : QList<AdventSetLine>())
            ids.append(line.variantId);
        return ids;
    }
};

TEST_F(AdventEditing, QuickEditsShowAtOnceAndGoInOneWriteOverAnotherDevicesChange)
{
    Device& a = signedInDevice();
    Device& b = signedInDevice();
    const AdventSet set = saved(a, newSet("Whisky Advent 2026"));
    ASSERT_TRUE(processUntil([&] { return b.set(set.id).has_value(); }));
    AdventSetEditor editor(*a.container, set.id);
    ASSERT_TRUE(editor.shown());

    // batchSizes grows by one entry per write of this device, so a difference of one later shows
    // that all four edits went together.
    const std::size_t writesBefore = a.documents->batchSizes.size();
    for (const char* variant : {"v1", "v2", "v3"})
        editor.edit(AdventEdit::add(line(variant)));
    editor.edit(AdventEdit::donate("v2", true));
    EXPECT_EQ(variants(editor.shown()), (QStringList{"v1", "v2", "v3"}));
    EXPECT_TRUE(editor.shown()->lines[1].donated);
    // Another device adds a line and sets the margin before the write goes.
    await(b.sets().saveEdits(set.id, [](AdventSet& s) {
        s.lines.append(line("b1"));
        s.marginPct = 35;
    }));
    ASSERT_TRUE(processUntil([&] { return !editor.hasPending() && !editor.isSaving(); }));
    EXPECT_EQ(a.documents->batchSizes.size(), writesBefore + 1);
    ASSERT_TRUE(processUntil([&] { return variants(b.set(set.id)) == QStringList({"b1", "v1", "v2", "v3"}); }));
    EXPECT_EQ(b.set(set.id)->marginPct, 35);
    // Index 2 is v2, moved up by one because b1 took the front.
    EXPECT_TRUE(b.set(set.id)->lines[2].donated);
}

TEST_F(AdventEditing, ARefusedWriteIsReportedAndTheEditWrittenLater)
{
    Device& a = signedInDevice();
    const AdventSet set = saved(a, newSet("Whisky Advent 2026"));
    AdventSetEditor editor(*a.container, set.id);
    QSignalSpy failures(&editor, &AdventSetEditor::saveFailed);
    // The co_return after the throw makes the lambda a coroutine, so the error arrives through the
    // awaited task as a real store failure would. The hook acts on one commit; the next goes
    // through without clearing it.
    a.documents->beforeNextCommit = []() -> QCoro::Task<> {
        throw Error(QStringLiteral("The store is offline."));
        co_return;
    };
    editor.edit(AdventEdit::overrides(std::nullopt, 42.5));
    ASSERT_TRUE(processUntil([&] { return failures.size() == 1; }));
    EXPECT_EQ(failures[0][0].toString(), "Could not save the set: The store is offline.");
    EXPECT_TRUE(editor.hasPending());
    EXPECT_EQ(editor.shown()->marginPct, 42.5);

    // The new edit brings about the next write, and that write takes the margin left over from the
    // failed one along with it.
    editor.edit(AdventEdit::add(line("v1")));
    ASSERT_TRUE(processUntil([&] { return a.set(set.id)->lines.size() == 1; }));
    EXPECT_EQ(a.set(set.id)->marginPct, 42.5);
    EXPECT_FALSE(editor.hasPending());
}

TEST_F(AdventEditing, ClosingWritesTheEditsOfTheLastMoments)
{
    Device& a = signedInDevice();
    const AdventSet set = saved(a, newSet("Whisky Advent 2026"));
    {
        // The scope ends before a write has been waited for, so the edits depend on the editor's
        // destructor. Adding v1, removing it and adding v2 must leave v2 alone.
        AdventSetEditor editor(*a.container, set.id);
        editor.edit(AdventEdit::add(line("v1")));
        editor.edit(AdventEdit::remove("v1"));
        editor.edit(AdventEdit::add(line("v2")));
    }
    ASSERT_TRUE(processUntil([&] { return variants(a.set(set.id)) == QStringList{"v2"}; }));
}

TEST_F(AdventEditing, SavingBeforeACommitWaitsForTheWriteUnderWayAndWritesTheRest)
{
    Device& a = signedInDevice();
    const AdventSet set = saved(a, newSet("Whisky Advent 2026"));
    AdventSetEditor editor(*a.container, set.id);
    editor.edit(AdventEdit::add(line("v1")));
    // Started but not awaited, so v2 is added while the write with v1 is under way. saveAll() has
    // to wait for that write and then make another.
    auto first = editor.flush();
    ASSERT_TRUE(editor.isSaving());
    editor.edit(AdventEdit::add(line("v2")));
    await(editor.saveAll());
    EXPECT_FALSE(editor.hasPending());
    const auto stored = await(a.container->read(adventRepositoryProvider)->getSet(set.id)).set;
    EXPECT_EQ(variants(stored), (QStringList{"v1", "v2"}));
    // Finished before the failing hook is set, so that the hook can meet no write but the one for
    // v3.
    await(std::move(first));

    // A write that fails fails the save, in words.
    a.documents->beforeNextCommit = []() -> QCoro::Task<> {
        throw Error(QStringLiteral("The store is offline."));
        co_return;
    };
    editor.edit(AdventEdit::add(line("v3")));
    EXPECT_EQ(failureOf(editor.saveAll()), "Could not save the set: The store is offline.");
}

} // namespace
