/*
 * Writes one part-finished sale journal to bytes, damages copies of them and reads these back, to
 * show that a spoilt journal is either read or refused with Error. The input count is split into
 * slices, and each parameter of the test takes its own run of consecutive slices. A slice seeds
 * its generator from its number, so it yields the same inputs whichever thread or test process
 * runs it. Damage and reading happen on pool threads, which share the good bytes and two atomic
 * counters.
 */
#include "models/pos/sale_journal.h"

#include "models/operation_entry.h"
#include "platform/error.h"

#include <QtConcurrent>

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <random>

using namespace ravelin;

namespace {

// A journal of a till sale part-way: every kind of field the reader meets.
SaleJournal partWay()
{
    SaleJournal journal;
    journal.saleKey = QStringLiteral("5b7c2a8e-0d0e-4f5c-9a51-7c1b2d3e4f60");
    // Fixed times and a fixed key, so that the starting bytes do not vary through the clock or a
    // random id.
    journal.startedAt = QDateTime(QDate(2025, 6, 2), QTime(10, 0), Qt::UTC);
    DraftOrderLineItem gin;
    gin.id = DraftOrderLineItem::kPendingId;
    gin.title = QStringLiteral("Kestrel Gin");
    gin.variantId = QStringLiteral("gid://shopify/ProductVariant/7");
    // In pounds, while the amounts named Pence count pennies: 30 here is the 3000 of the subtotal.
    gin.price = 30;
    journal.args.lineItems = QList<DraftOrderLineItem>{gin};
    journal.args.subtotalPence = 3000;
    journal.args.customerId = QStringLiteral("gid://shopify/Customer/3");
    journal.args.giftCardPence = 500;
    journal.tenderedPence = 3000;
    journal.order.draftCreationTried = true;
    journal.order.orderName = QStringLiteral("#1001");
    journal.debit = SaleJournal::Step::unknown;
    journal.award = SaleJournal::Step::done;
    LoyaltyAccount account;
    // Dereferences the optional customer, which must therefore have been set above.
    account.customerId = *journal.args.customerId;
    account.pointsBalance = 353;
    account.lastUpdated = journal.startedAt;
    journal.accountAfterAward = account;
    return journal;
}

// Twelve million inputs made from a written journal by flipping, dropping, repeating and
// splicing bytes, in 64 seeded slices: each reads or fails with the journal's error,
// nothing else. The slices run as eight tests of eight, so that no test runs long.
class MutatedSaleJournals : public testing::TestWithParam<int> {
public:
    static constexpr int kInputs = 12'000'000;
    // Must divide by kParts without remainder, or the slices left over would run in no test. With
    // these values a part has 8 slices and a slice 187,500 inputs.
    static constexpr int kSlices = 64;
    static constexpr int kParts = 8;
};

TEST_P(MutatedSaleJournals, ReadOrFailButNeverCrash)
{
    const QByteArray good = partWay().toEntry().toBytes();
    constexpr int kSlicesAPart = MutatedSaleJournals::kSlices / MutatedSaleJournals::kParts;
    std::atomic<int> read{0};
    std::atomic<int> other{0};
    QList<int> slices(kSlicesAPart);
    // Parameter 3 starts at 24 and covers slices 24 to 31.
    std::iota(slices.begin(), slices.end(), GetParam() * kSlicesAPart);
    QtConcurrent::blockingMap(slices, [&](int slice) {
        std::mt19937 random(20261216u + unsigned(slice));
        for (int i = 0; i < MutatedSaleJournals::kInputs / MutatedSaleJournals::kSlices; ++i) {
            QByteArray bytes = good;
            const int changes = 1 + int(random() % 4);
            // Stops once a cut has emptied the bytes, since the remainder by their size would
            // divide by zero. The empty input is still read below.
            for (int c = 0; c < changes && !bytes.isEmpty(); ++c) {
                const qsizetype at = qsizetype(random() % quint32(bytes.size()));
                switch (random() % 4) {
                case 0: bytes[at] = char(random()); break;
                case 1: bytes.remove(at, 1 + qsizetype(random() % 16)); break;
                case 2: bytes.insert(at, bytes.mid(qsizetype(random() % quint32(bytes.size())), 1 + qsizetype(random() % 24))); break;
                default: bytes.truncate(at); break;
                }
            }
            try {
                // Damage may be noticed while the bytes become an entry or while the entry becomes
                // a journal; an Error from either step is accepted.
                SaleJournal::fromEntry(OperationEntry::fromBytes(bytes));
                ++read;
            } catch (const Error&) {
            } catch (...) {
                ++other;
            }
        }
    });
    EXPECT_EQ(other.load(), 0) << "failures of another kind than the journal's";
    EXPECT_GT(read.load(), 0) << "some harmless changes still read";
}

INSTANTIATE_TEST_SUITE_P(SaleJournal, MutatedSaleJournals, testing::Range(0, MutatedSaleJournals::kParts));

} // namespace
