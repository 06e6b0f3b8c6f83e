/*
 * Loads the sales kept in a box and removes them one by one, with both kinds of change passing
 * through one ordered writer.
 */
#include "providers/pos/sale_journal_store.h"

#include "platform/crash_log.h"
#include "platform/error.h"

namespace ravelin {

namespace {
const QString kSource = QStringLiteral("sale journal");
const QString kPrefix = QStringLiteral("sale:");
}

SaleJournalStore::SaleJournalStore(platform::Box box) : box_(std::move(box)), writer_(kSource) {}

QList<SaleJournalStore::Kept> SaleJournalStore::load()
{
    QList<Kept> journals;
    if (!box_.isOpen())
        return journals;
    // Lets earlier writes finish, so the keys read below are up to date.
    writer_.waitForDone();
    for (const QString& key : box_.keys()) {
        // Entries already set aside are skipped, or they would be read again at each load.
        if (!key.startsWith(kPrefix) || key.contains(QStringLiteral(".corrupt-")))
            continue;
        const QVariant value = box_.get(key);
        try {
            journals.append({key.mid(kPrefix.size()), SaleJournal::fromLegacyBytes(value.toByteArray())});
        } catch (const Error& e) {
            platform::CrashLog::record(e.message(), QString(), kSource);
            // Set aside before the original is removed, so the bytes are kept.
            writer_.setAside(box_, key, value);
            platform::BoxBatch drop;
            drop.remove(key);
            writer_.apply(box_, std::move(drop));
        }
    }
    return journals;
}

QCoro::Task<> SaleJournalStore::remove(QString key)
{
    platform::BoxBatch batch;
    batch.remove(kPrefix + key);
    auto written = writer_.applied(box_, std::move(batch));
    co_await written;
}

} // namespace ravelin
