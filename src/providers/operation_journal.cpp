/*
 * Keeps each operation's entry in memory and writes it to the box through one ordered writer. The
 * first call that needs the entries loads the box; after that, lookups are answered from memory,
 * which a change reaches before it reaches the disk. A changed entry goes through put: write,
 * finish and giveUp wait for its future in settle, while note leaves the future in marks_ for the
 * next settle of the same key. The lists and hashes have no lock, so callers stay on one thread;
 * only the contents of the cached inputs belong to the writer's thread.
 */
#include "providers/operation_journal.h"

#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/ordered_box_writer.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace ravelin {

namespace {
const QString kSource = QStringLiteral("operation journal");
}

OperationJournal::OperationJournal(platform::Box box, std::function<QDateTime()> clock)
    : box_(std::move(box)), clock_(std::move(clock)), writer_(std::make_unique<OrderedBoxWriter>(kSource))
{
}

OperationJournal::~OperationJournal() = default;

void OperationJournal::load()
{
    if (loaded_)
        return;
    // Set before the reading, so the box is gone through once; a box that is not open leaves the
    // journal starting empty.
    loaded_ = true;
    if (!box_.isOpen())
        return;
    writer_->waitForDone();
    // The limit is strict and counts from the end, not the start: an entry that ended 7 days and a
    // minute ago is removed, one that ended exactly 7 days ago stays. Open entries stay however
    // old they are.
    const QDateTime oldest = clock_().addDays(-kRecentDays);
    platform::BoxBatch expired;
    bool anyExpired = false;
    for (const QString& key : box_.keys()) {
        // Copies set aside in an earlier run; reading them again would set them aside once more at
        // every start.
        if (key.contains(QStringLiteral(".corrupt-")))
            continue;
        const QVariant value = box_.get(key);
        try {
            OperationEntry entry = OperationEntry::fromBytes(value.toByteArray());
            // Later writes go by the entry's own key, so an entry stored under another key would
            // never be replaced there. The throw is caught just below, and the entry is set aside
            // like an unreadable one.
            if (entry.key() != key)
                throw Error(QStringLiteral("The operation journal cannot be read: the entry under \"") + key
                    + QStringLiteral("\" names another operation."));
            if (!entry.isOpen() && entry.endedAt && *entry.endedAt < oldest) {
                expired.remove(key);
                anyExpired = true;
                continue;
            }
            entries_.append(std::move(entry));
        } catch (const Error& e) {
            platform::CrashLog::record(e.message(), QString(), kSource);
            setAside_.append(key + QStringLiteral(": ") + e.message());
            // The copy is asked for before the key is dropped, and the writer keeps that order.
            writer_->setAside(box_, key, value);
            platform::BoxBatch drop;
            drop.remove(key);
            writer_->apply(box_, std::move(drop));
        }
    }
    if (anyExpired)
        writer_->apply(box_, std::move(expired));
    // Gives the oldest-first order of the lists; entriesOf and openEntriesOf only filter, so they
    // keep it.
    std::stable_sort(entries_.begin(), entries_.end(),
        [](const OperationEntry& a, const OperationEntry& b) { return a.startedAt < b.startedAt; });
}

QList<OperationEntry> OperationJournal::entries()
{
    load();
    return entries_;
}

QList<OperationEntry> OperationJournal::entriesOf(const QString& kind)
{
    load();
    QList<OperationEntry> of;
    for (const OperationEntry& entry : entries_) {
        if (entry.kind == kind)
            of.append(entry);
    }
    return of;
}

QList<OperationEntry> OperationJournal::openEntriesOf(const QString& kind)
{
    QList<OperationEntry> open = entriesOf(kind);
    open.removeIf([](const OperationEntry& entry) { return !entry.isOpen(); });
    return open;
}

std::optional<OperationEntry> OperationJournal::find(const QString& kind, const QString& id)
{
    load();
    for (const OperationEntry& entry : entries_) {
        if (entry.kind == kind && entry.id == id)
            return entry;
    }
    return std::nullopt;
}

QStringList OperationJournal::setAside()
{
    load();
    return setAside_;
}

QFuture<QString> OperationJournal::put(OperationEntry entry)
{
    // Without this, a write made before the first read would not find the stored entry, and the
    // load that followed would add a second one under the same key.
    load();
    entry.updatedAt = clock_();
    const auto at = std::find_if(
        entries_.begin(), entries_.end(), [&](const OperationEntry& e) { return e.key() == entry.key(); });
    if (at != entries_.end())
        *at = entry;
    else
        entries_.append(entry);
    // Made into bytes on the writer's thread, the inputs' text kept while the entry is
    // open: an operation's frozen inputs may be large.
    std::shared_ptr<WrittenInputs>& kept = writtenInputs_[entry.key()];
    if (!kept)
        kept = std::make_shared<WrittenInputs>();
    // Copied before the removal below, which ends the life of what the reference points to; the
    // queued write then holds its own share of the record.
    std::shared_ptr<WrittenInputs> inputs = kept;
    if (!entry.isOpen())
        writtenInputs_.remove(entry.key());
    // An operation written five times with unchanged inputs has their text made once, and the
    // other four writes reuse it. Writes run one at a time, so the shared record needs no lock.
    QFuture<QString> written = writer_->queued(box_, [entry = std::move(entry), inputs = std::move(inputs)] {
        // Equal at once when shared with the last written: the usual case.
        if (inputs->json.isEmpty() || inputs->inputs != entry.inputs) {
            inputs->inputs = entry.inputs;
            inputs->json = OperationEntry::inputsJson(entry.inputs);
        }
        platform::BoxBatch batch;
        batch.put(entry.key(), entry.toBytes(inputs->json));
        return batch;
    });
    emit changed();
    return written;
}

QCoro::Task<> OperationJournal::settle(QString key, QFuture<QString> last)
{
    // Taken before the first wait: a mark noted while this one waits stays in the hash for the
    // entry's next write.
    const QList<QFuture<QString>> earlier = marks_.take(key);
    const QString failure = co_await last;
    // One writer lands them in order: every earlier mark has ended by now.
    for (const QFuture<QString>& mark : earlier) {
        // The marks are checked in the order noted and before the last write's own failure, so the
        // earliest failure is the one thrown.
        if (!mark.result().isEmpty())
            throw platform::BoxError(mark.result());
    }
    if (!failure.isEmpty())
        throw platform::BoxError(failure);
}

QCoro::Task<> OperationJournal::write(OperationEntry entry)
{
    const QString key = entry.key();
    auto written = settle(key, put(std::move(entry)));
    co_await written;
}

void OperationJournal::note(OperationEntry entry)
{
    const QString key = entry.key();
    QList<QFuture<QString>>& marks = marks_[key];
    // Marks already on disk have nothing left to report; failed ones stay, so that the next settle
    // of this key throws them.
    marks.removeIf([](const QFuture<QString>& mark) { return mark.isFinished() && mark.result().isEmpty(); });
    marks.append(put(std::move(entry)));
}

QCoro::Task<> OperationJournal::finish(OperationEntry entry)
{
    entry.state = OperationEntry::State::done;
    entry.endedAt = clock_();
    entry.problem.reset();
    const QString key = entry.key();
    auto written = settle(key, put(std::move(entry)));
    co_await written;
}

QCoro::Task<> OperationJournal::giveUp(QString kind, QString id, QString by, QString why)
{
    std::optional<OperationEntry> entry = find(kind, id);
    if (!entry)
        throw Error(QStringLiteral("That operation is no longer in the journal."));
    // The first ending stands: a second call changes neither the person nor the reason, and writes
    // nothing.
    if (!entry->isOpen())
        co_return;
    entry->state = OperationEntry::State::givenUp;
    entry->endedAt = clock_();
    entry->givenUpBy = by;
    entry->givenUpWhy = why;
    const QString key = entry->key();
    auto written = settle(key, put(*std::move(entry)));
    co_await written;
}

void OperationJournal::adopt(OperationEntry entry)
{
    const QFuture<QString> written = put(std::move(entry));
    writer_->waitForDone();
    // The writer has run everything by now, so the result is there without a further wait. A
    // failure is logged rather than thrown, and the entry stays in memory.
    if (!written.result().isEmpty())
        platform::CrashLog::record(written.result(), QString(), kSource);
}

QCoro::Task<> OperationJournal::forget(QString kind, QString id)
{
    load();
    const QString key = OperationEntry::keyOf(kind, id);
    const auto removed = entries_.removeIf([&](const OperationEntry& e) { return e.key() == key; });
    if (removed == 0)
        co_return;
    platform::BoxBatch batch;
    batch.remove(key);
    // The marks noted before are moot once the entry is gone: only the removal counts.
    marks_.remove(key);
    writtenInputs_.remove(key);
    // Queued behind the earlier writes of this key, so none of them can bring the entry back. The
    // task starts at the call, so the removal is already asked for when the signal goes out.
    auto written = writer_->applied(box_, std::move(batch));
    emit changed();
    co_await written;
}

const state::Provider<std::shared_ptr<OperationJournal>> operationJournalProvider(
    QStringLiteral("operationJournalProvider"), [](state::Ref& ref) {
        // Read rather than watched, so a change of either provider does not replace a journal that
        // still has writes under way.
        platform::BoxStore* boxes = ref.read(boxStoreProvider);
        return std::make_shared<OperationJournal>(boxes->box(OperationJournal::kBox), ref.read(clockProvider));
    });

const state::Provider<LostAnswerPauses> lostAnswerPausesProvider(
    QStringLiteral("lostAnswerPausesProvider"), [](state::Ref&) { return LostAnswerPauses{}; });

} // namespace ravelin
