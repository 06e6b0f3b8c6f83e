/*
 * Exercises the shared sets and their defaults from several devices of one shop. Writes go through
 * a notifier, or straight to the document store when a test needs a document with missing,
 * malformed or out-of-range fields. Since a change reaches another device with a delay, the tests
 * run the event loop until that device shows it and compare afterwards.
 */
#include "providers/pricing/advent_devices.h"
#include "providers/pricing/pricing_logic.h"

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

struct AdventSets : test::AdventDevices {
    AdventSets() : AdventDevices(registerPricingLogic) {}

    static QStringList names(const QList<AdventSet>& sets)
    {
        QStringList out;
        for (const AdventSet& set : sets)
            out.append(set.name);
        return out;
    }
};

TEST_F(AdventSets, EveryDeviceSeesTheSetsNewestFirstAndAnUnreadableSetIsLeftOutAndLogged)
{
    Device& a = signedInDevice();
    Device& b = signedInDevice();
    AdventSet older = newSet("Whisky Advent 2025", AdventPreset::advent25, 1);
    AdventSet newer = newSet("Gin flight", AdventPreset::flight, 2);
    await(a.sets().save(older));
    await(a.sets().save(newer));
    // Without a creation time a set counts as made on 1 January 2026.
    await(a.documents->set(collection() + "/undated", {{"id", "undated"}, {"name", "Undated"}}));
    ASSERT_TRUE(processUntil([&] { return b.list().size() == 3; }));
    // Gin flight was made at 09:02 and Whisky Advent 2025 at 09:01 on 2 November 2026, so the
    // undated set's January date puts it last.
    EXPECT_EQ(names(b.list()), (QStringList{"Gin flight", "Whisky Advent 2025", "Undated"}));

    // Text where a list of lines belongs makes the set unreadable. With Rum Advent the store holds
    // five documents, yet the lists settle at four.
    await(a.documents->set(collection() + "/broken", {{"id", "broken"}, {"lines", "none"}}));
    AdventSet latest = newSet("Rum Advent", AdventPreset::advent25, 3);
    await(a.sets().save(latest));
    ASSERT_TRUE(processUntil([&] { return b.list().size() == 4 && a.list().size() == 4; }));
    EXPECT_EQ(b.list().first().name, "Rum Advent");
    // Both devices write to the same log, so two is the least to expect; the bound leaves room for
    // repeats.
    EXPECT_GE(platform::CrashLog::read().value_or(QString()).count("the set broken is left out"), 2);

    await(b.sets().remove(older.id));
    ASSERT_TRUE(processUntil([&] { return a.list().size() == 3; }));

    // Signed out, nothing is listed and the defaults hold.
    Device& outside = device();
    EXPECT_TRUE(outside.list().isEmpty());
    EXPECT_EQ(outside.container->read(adventConfigProvider), AdventConfig());
}

TEST_F(AdventSets, OtherSetsUsingAVariantListsEachOtherDraftSetOnce)
{
    Device& a = signedInDevice();
    AdventSet shown = newSet("Shown", AdventPreset::advent25, 1);
    shown.lines = {line("v1")};
    AdventSet twice = newSet("Twice", AdventPreset::advent25, 2);
    twice.lines = {line("v1"), line("v1"), line("v2")};
    AdventSet committed = newSet("Committed", AdventPreset::advent25, 3);
    committed.lines = {line("v1")};
    committed.status = AdventSetStatus::committed;
    AdventSet other = newSet("Other", AdventPreset::advent25, 4);
    other.lines = {line("v2")};
    for (const AdventSet& set : {shown, twice, committed, other})
        await(a.sets().save(set));
    ASSERT_TRUE(processUntil([&] { return a.list().size() == 4; }));
    // v1 is in Shown, Twice and Committed: the first is excluded by its id and the last by its
    // status, and Twice appears once though two of its lines match.
    EXPECT_EQ(names(a.sets().otherSetsUsing("v1", shown.id)), QStringList{"Twice"});
    EXPECT_EQ(names(a.sets().otherSetsUsing("v2", shown.id)), (QStringList{"Other", "Twice"}));
}

TEST_F(AdventSets, EditsAreAppliedToWhatAnotherDeviceWroteMeanwhileAndNeverUndoACommit)
{
    Device& a = signedInDevice();
    Device& b = signedInDevice();
    AdventSet set = newSet("Whisky Advent 2026");
    set.lines = {line("v1")};
    await(a.sets().save(set));
    ASSERT_TRUE(processUntil([&] { return b.set(set.id).has_value(); }));

    // B adds a line while A's edit is on its way: A's write is refused and made again
    // on B's set.
    a.documents->beforeNextCommit = [&]() -> QCoro::Task<> {
        co_await b.sets().saveEdits(set.id, [](AdventSet& s) { s.lines.append(line("v2")); });
    };
    // The edit is passed as a function so that it can run again on a newer copy: the first run
    // sees one line, the next sees B's two, and both changes survive.
    const AdventSet written = await(a.sets().saveEdits(set.id, [](AdventSet& s) { s.marginPct = 42.5; }, "Sam"));
    EXPECT_EQ(written.lines.size(), 2);
    EXPECT_EQ(written.marginPct, 42.5);
    EXPECT_EQ(written.savedBy, "Sam");
    ASSERT_TRUE(processUntil([&] { return b.set(set.id) == written; }));

    // A copy of the set from before its commit cannot make it a draft again.
    AdventSet committed = written;
    committed.status = AdventSetStatus::committed;
    committed.committedAt = now;
    await(b.sets().save(committed));
    AdventSet stale = written;
    const AdventSet after = await(a.sets().saveEdits(set.id, [&](AdventSet& s) {
        // Overwrites the set with the earlier copy, its draft status included, so the checks below
        // show which fields are kept from the stored set.
        s = stale;
        s.lines.removeFirst();
        s.marginPct.reset();
    }));
    EXPECT_EQ(after.status, AdventSetStatus::committed);
    EXPECT_EQ(after.committedAt, now);
    // Its overrides stay editable; its lines stay as committed.
    EXPECT_FALSE(after.marginPct);
    EXPECT_EQ(after.lines, written.lines);

    await(b.sets().remove(set.id));
    // With the set removed there is nothing to apply the edit to, and the caller gets a failure
    // even though this edit changes nothing.
    EXPECT_EQ(failureOf(a.sets().saveEdits(set.id, [](AdventSet&) {})), AdventSetsNotifier::kSetGoneMessage);
}

TEST_F(AdventSets, TheDefaultsAreReadOnceAndSavedWhole)
{
    Device& a = signedInDevice();
    EXPECT_EQ(a.container->read(adventConfigProvider), AdventConfig());
    const AdventConfig changed{3.5, 35, 24, 8};
    await(a.container->notifier(adventConfigProvider).save(changed));
    EXPECT_EQ(a.container->read(adventConfigProvider), changed);
    const auto stored = await(a.documents->get("stores/" + storeId + "/config/advent"));
    EXPECT_EQ(stored.data, changed.toMap());

    // This replaces the saved document, so the two fields left out no longer read 3.5 and 35 but
    // 4.0 and 40.0, while 5000 is held to 1000 and 250 to 100.
    await(a.documents->set("stores/" + storeId + "/config/advent", {{"setsPerBottle", 5000}, {"flightSize", 250}}));
    // Signed in after the direct write, so that its first read of the defaults takes in the new
    // document.
    Device& b = signedInDevice();
    ASSERT_TRUE(processUntil([&] { return b.container->read(adventConfigProvider).setsPerBottle == 1000; }));
    EXPECT_EQ(b.container->read(adventConfigProvider), (AdventConfig{4.0, 40.0, 1000, 100}));
}

} // namespace
