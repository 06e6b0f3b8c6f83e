/*
 * Loads sale journals put as raw bytes into a box, and checks that readable ones come back while
 * an unreadable one is set aside and logged. The test keeps its own handle on the box, through
 * which it sees what the store has renamed or removed.
 */
#include "providers/pos/sale_journal_store.h"

#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "support/legacy_sale_journals.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;

namespace {

TEST(SaleJournalStore, ReadsTheEarlierVersionsSalesAndSetsAsideAnEntryItCannotRead)
{
    QTemporaryDir home;
    platform::CrashLog::init();
    platform::BoxStore boxes;
    boxes.init(home.path());
    await(boxes.open(SaleJournalStore::kBox));
    platform::Box box = boxes.box(SaleJournalStore::kBox);
    box.put("sale:5b7c2a8e-0d0e-4f5c-9a51-7c1b2d3e4f60", test::kEarlierTillSale);
    box.put("sale:made-afresh-at-that-start", test::kEarlierTabSale);
    // saleKey is a number here, so this entry cannot be read as a sale.
    box.put("sale:damaged", QByteArray(R"({"saleKey": 7})"));

    SaleJournalStore journals(box);
    const QList<SaleJournalStore::Kept> read = journals.load();
    ASSERT_EQ(read.size(), 2);
    QStringList keys;
    for (const SaleJournalStore::Kept& kept : read)
        keys.append(kept.key + " → " + kept.sale.saleKey);
    // Sorted, so the check does not depend on the order load() returns.
    keys.sort();
    EXPECT_EQ(keys.join(", ").toStdString(),
        "5b7c2a8e-0d0e-4f5c-9a51-7c1b2d3e4f60 → 5b7c2a8e-0d0e-4f5c-9a51-7c1b2d3e4f60, "
        "made-afresh-at-that-start → gid://shopify/DraftOrder/4")
        << "a tab's sale goes by its draft order";

    // Takes the key the entry was kept under, without the "sale:" prefix, not the sale's own
    // saleKey.
    await(journals.remove("made-afresh-at-that-start"));
    QStringList aside = box.keys();
    aside.removeAll("sale:5b7c2a8e-0d0e-4f5c-9a51-7c1b2d3e4f60");
    ASSERT_EQ(aside.size(), 1) << aside.join(", ").toStdString();
    EXPECT_TRUE(aside.first().startsWith("sale:damaged.corrupt-")) << aside.first().toStdString();
    EXPECT_TRUE(platform::CrashLog::readOrNull().value_or(QString()).contains("sale journal"));
    EXPECT_EQ(journals.load().size(), 1) << "removed, and the entry set aside is not read again";
}

} // namespace
