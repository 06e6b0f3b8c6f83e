#pragma once

#include "models/operation_entry.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// A kind of journaled operation that can be left unfinished on this device (a kill, a
// closed window, a failure once something reached a store), with what its area does to
// finish it from its frozen record or to give it up. Each area adds the kinds it runs.
struct OpenWorkKind {
    QString journalKind;
    // What the open-work list calls it ("Invoice commit").
    QString title;
    std::function<QCoro::Task<>(state::ProviderContainer&, OperationEntry)> finish;
    std::function<QCoro::Task<>(state::ProviderContainer&, OperationEntry, QString why)> giveUp;
    // Run before the list is read, when set: journals again the work of this kind whose
    // entry was lost and that the area kept a copy of elsewhere.
    std::function<void(state::ProviderContainer&)> findAgain;
};

// The kinds of open work the areas added, in the order added.
class OpenWorkKinds {
public:
    void add(OpenWorkKind kind) { kinds_.append(std::move(kind)); }
    const QList<OpenWorkKind>& kinds() const { return kinds_; }
    const OpenWorkKind* find(const QString& journalKind) const;

private:
    QList<OpenWorkKind> kinds_;
};

} // namespace ravelin
