#include "providers/pos/sale_journal_store.h"

#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;

namespace {

SaleJournal saleOf(const QString& key)
{
    SaleJournal journal;
    journal.saleKey = key;
    journal.startedAt = QDateTime(QDate(2025, 6, 2), QTime(10, 0), Qt::UTC);
    journal.args.subtotalPence = 3000;
    return journal;
}

TEST(SaleJournalStore, KeepsSalesInOrderAndSetsAsideAnEntryItCannotRead)
{
    QTemporaryDir home;
    platform::CrashLog::init();
    platform::BoxStore boxes;
    boxes.init(home.path());
    await(boxes.open(SaleJournalStore::kBox));
    platform::Box box = boxes.box(SaleJournalStore::kBox);
    {
        SaleJournalStore journals(box);
        await(journals.write(saleOf("first")));
        await(journals.write(saleOf("second")));
        SaleJournal later = saleOf("first");
        later.debit = SaleJournal::Step::unknown;
        await(journals.write(later));
        await(journals.remove("second"));
    }
    box.put("sale:damaged", QByteArray(R"({"saleKey": 7})"));

    SaleJournalStore journals(box);
    const QList<SaleJournal> read = journals.load();
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].saleKey, "first");
    EXPECT_EQ(read[0].debit, SaleJournal::Step::unknown) << "the last write of a sale is the one kept";

    await(journals.write(saleOf("third"))); // after the set-aside, in order
    QStringList aside = box.keys();
    aside.removeAll("sale:first");
    aside.removeAll("sale:third");
    ASSERT_EQ(aside.size(), 1) << aside.join(", ").toStdString();
    EXPECT_TRUE(aside.first().startsWith("sale:damaged.corrupt-")) << aside.first().toStdString();
    EXPECT_EQ(box.get(aside.first()).toByteArray(), R"({"saleKey": 7})");
    EXPECT_TRUE(platform::CrashLog::readOrNull().value_or(QString()).contains("sale journal"));
    EXPECT_EQ(journals.load().size(), 2) << "the entry set aside is not read again";
}

} // namespace
