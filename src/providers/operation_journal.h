#pragma once

#include "models/operation_entry.h"
#include "platform/box.h"
#include "services/lost_answer_reads.h"
#include "state/provider.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ravelin {

class OrderedBoxWriter;

// The one home of this device's resumable multi-step writes (a sale, a tab's payment, a
// transfer of stock, a receipt of goods, an invoice's commit): box "operation_journal",
// one entry per operation under "<kind>:<id>". An operation is written before its first
// outside call and before and after every step, each write awaited until it is on disk,
// so that nothing of it lives only in memory; it ends done or given up by a person, and
// stays listed for kRecentDays after it ended. See docs/areas/kernel.md for how an area
// runs an operation on it.
class OperationJournal : public QObject {
    Q_OBJECT
public:
    static inline const QString kBox = QStringLiteral("operation_journal");
    static constexpr int kRecentDays = 7;

    OperationJournal(platform::Box box, std::function<QDateTime()> clock);
    ~OperationJournal() override;

    // Every entry, oldest first. The box is read on the first call: an entry that cannot
    // be read is kept aside under "<key>.corrupt-<stamp>", logged and listed by
    // setAside(); an ended one older than kRecentDays is removed.
    QList<OperationEntry> entries();
    QList<OperationEntry> entriesOf(const QString& kind);
    // Those of the kind not yet finished or given up, oldest first.
    QList<OperationEntry> openEntriesOf(const QString& kind);
    std::optional<OperationEntry> find(const QString& kind, const QString& id);
    // What could not be read: one line per entry kept aside, for staff to be told.
    QStringList setAside();

    // Writes the entry whole (its updatedAt the time now) and resumes once it is on
    // disk; throws BoxError when it could not be written.
    QCoro::Task<> write(OperationEntry entry);
    // Writes the entry as write() does without waiting for the disk: for a mark whose loss
    // only means a step is looked for, or sent again, at a start again (a step done, or a
    // count of what a step the store takes the same twice has sent). The writes land in
    // the order asked, and the entry's next write, finish or forget waits for this one as
    // well and throws its failure.
    void note(OperationEntry entry);
    // Ends it done, or given up by `by` for `why`; it stays listed as recent.
    QCoro::Task<> finish(OperationEntry entry);
    QCoro::Task<> giveUp(QString kind, QString id, QString by, QString why);
    // Writes an entry that was kept elsewhere until now (an earlier version's journal)
    // and waits on this thread until it is on disk: for start-up only.
    void adopt(OperationEntry entry);
    // Removes an entry none of whose steps reached the store, as if never begun.
    QCoro::Task<> forget(QString kind, QString id);

signals:
    // An entry was written, ended or removed.
    void changed();

private:
    void load();
    // Keeps the entry as the journal's and asks for it to be written; the future gives the
    // failure's message, empty once it is on disk.
    QFuture<QString> put(OperationEntry entry);
    // Resumes once `last` is on disk, and with it the marks of that key noted before it;
    // throws BoxError with the first failure among them.
    QCoro::Task<> settle(QString key, QFuture<QString> last);

    platform::Box box_;
    std::function<QDateTime()> clock_;
    std::unique_ptr<OrderedBoxWriter> writer_;
    QList<OperationEntry> entries_;
    // Per key, the marks not yet waited for.
    QHash<QString, QList<QFuture<QString>>> marks_;
    // Per open entry, its inputs as last written and their text, read and replaced on the
    // writer's thread only: an operation's inputs are frozen, and seldom change between
    // its writes.
    struct WrittenInputs {
        QJsonObject inputs;
        QByteArray json;
    };
    QHash<QString, std::shared_ptr<WrittenInputs>> writtenInputs_;
    QStringList setAside_;
    bool loaded_ = false;
};

// This device's journal, kept for the whole run.
extern const state::Provider<std::shared_ptr<OperationJournal>> operationJournalProvider;
// The pauses before the reads that follow a lost answer; tests shorten them.
extern const state::Provider<LostAnswerPauses> lostAnswerPausesProvider;

} // namespace ravelin
