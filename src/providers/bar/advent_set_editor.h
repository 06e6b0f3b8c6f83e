#pragma once

#include "models/pricing/advent_edit.h"
#include "models/pricing/advent_set.h"
#include "state/subscription.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The set a builder screen edits: the stored set as the live list gives it, with the
// screen's edits not yet written applied over it. An edit shows at once; it is written
// 700 ms after the last one, applied to the set as the store holds it then (so another
// device's changes meanwhile stay), and leaves the pending list only once written. A
// failed write keeps the edits pending and reports its message; the next edit or
// close writes them again. Closing writes what is pending at once.
class AdventSetEditor : public QObject {
    Q_OBJECT
public:
    static constexpr int kAutosaveMs = 700;
    // The longest a commit waits for a save under way.
    static constexpr std::chrono::seconds kSaveWait{30};
    static inline const QString kSaveFailedPrefix = QStringLiteral("Could not save the set: ");

    AdventSetEditor(state::ProviderContainer& container, QString setId, QObject* parent = nullptr);
    ~AdventSetEditor() override;

    // The set as shown; none when the live list does not hold it (yet, or any more).
    const std::optional<AdventSet>& shown() const { return shown_; }
    bool hasPending() const { return !pending_.isEmpty(); }
    bool isSaving() const { return saving_; }

    void edit(AdventEdit edit);
    // Writes the pending edits now (nothing when there are none or a write runs).
    QCoro::Task<> flush();
    // Waits for a write under way, then writes what is still pending; fails with the
    // write's message when the edits could not all be written. What a commit awaits,
    // so it reads the set as shown.
    QCoro::Task<> saveAll();
    // Stops the timer and writes what is pending, not waited for.
    void close();

signals:
    void changed();
    void saveFailed(const QString& message);
    // A write ended, written or failed.
    void writeEnded();

private:
    void refresh();
    static QCoro::Task<> write(QPointer<AdventSetEditor> self, state::ProviderContainer& container, QString setId,
        QList<AdventEdit> edits, std::optional<QString> savedBy);

    state::ProviderContainer& container_;
    QString setId_;
    std::optional<AdventSet> stored_;
    std::optional<AdventSet> shown_;
    QList<AdventEdit> pending_;
    QTimer timer_;
    bool saving_ = false;
    QString lastFailure_;
    state::Subscription subscription_;
};

} // namespace ravelin
