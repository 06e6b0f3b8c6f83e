/*
 * Checks the transfer log and the restock draft, two boxes kept under a temporary directory and
 * reached through a provider container whose box store is overridden. A box has to be opened
 * before it takes or gives anything. So the first test opens both and reads back what it wrote,
 * and the second opens neither and expects empty reads without a failure.
 */
#include "platform/box_store.h"
#include "providers/platform_providers.h"
#include "providers/stock/restock_boxes.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace ravelin;
using namespace ravelin::test;

TEST(RestockBoxesTest, TheLogGivesTheLastRestockAndTheDraftComesAndGoes)
{
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    await(boxes.open(TransferLogEntry::kBox));
    await(boxes.open(QStringLiteral("restock_draft")));
    state::ProviderContainer container({state::overrideWithValue(boxStoreProvider, &boxes)});

    EXPECT_FALSE(readLastRestockDate(container));
    const QDateTime may(QDate(2024, 5, 10), QTime(9, 30));
    await(appendTransferLog(container, {may, QStringLiteral("storage"), QStringLiteral("shop"), 2}));
    // The older entry, 10 March, is appended after the one of 10 May. Reading May back shows that
    // the latest date counts, not the latest append.
    await(appendTransferLog(container, {may.addMonths(-2), QStringLiteral("storage"), QStringLiteral("shop"), 0}));
    EXPECT_EQ(readLastRestockDate(container), may);
    EXPECT_EQ(boxes.box(TransferLogEntry::kBox).keys(), QStringList({"0", "1"}));

    EXPECT_FALSE(readRestockDraft(container));
    const QVariantMap draft{{QStringLiteral("savedBy"), QStringLiteral("Sam")}};
    saveRestockDraft(container, draft);
    // The save is not awaited, so the event loop runs until the draft can be read.
    ASSERT_TRUE(processUntil([&] { return readRestockDraft(container).has_value(); }));
    EXPECT_EQ(readRestockDraft(container), draft);
    clearRestockDraft(container);
    ASSERT_TRUE(processUntil([&] { return !readRestockDraft(container); }));
}

TEST(RestockBoxesTest, BoxesNotOpenReadEmptyAndTakeNothing)
{
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    state::ProviderContainer container({state::overrideWithValue(boxStoreProvider, &boxes)});
    await(appendTransferLog(container, {QDateTime::currentDateTime(), QStringLiteral("a"), QStringLiteral("b"), 1}));
    saveRestockDraft(container, {{QStringLiteral("x"), 1}});
    EXPECT_FALSE(readLastRestockDate(container));
    EXPECT_FALSE(readRestockDraft(container));
}
