/*
 * Gathers the unfinished operations of this device's journal into one list and hands a chosen one
 * back to the area that runs it. The journal holds the entries and the area registry holds the
 * kinds; the two meet on the kind's journal name, so an entry whose kind nobody added is not
 * listed and cannot be finished or given up here.
 */
#include "providers/open_work.h"

#include "platform/error.h"
#include "providers/area_registry.h"
#include "providers/operation_journal.h"
#include "state/provider_container.h"

#include <algorithm>

namespace ravelin {

namespace {

const OpenWorkKind& kindOf(state::ProviderContainer& container, const OperationEntry& entry)
{
    const OpenWorkKind* kind = container.read(areaRegistryProvider)->openWork().find(entry.kind);
    if (!kind)
        throw Error(QStringLiteral("This device cannot finish \"%1\": the part of the program that began it is not here.")
                        .arg(entry.label));
    return *kind;
}

} // namespace

QList<OpenWork> openWorkOf(state::ProviderContainer& container)
{
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    QList<OpenWork> open;
    const QList<OpenWorkKind>& kinds = container.read(areaRegistryProvider)->openWork().kinds();
    // A pass of its own before any entry is read, so that work put back in the journal shows in
    // this same list.
    for (const OpenWorkKind& kind : kinds) {
        if (kind.findAgain)
            kind.findAgain(container);
    }
    for (const OpenWorkKind& kind : kinds) {
        for (OperationEntry& entry : journal->openEntriesOf(kind.journalKind))
            open.append({std::move(entry), kind.title});
    }
    // Entries arrive grouped by kind; equal start times keep the order in which the kinds were
    // added.
    std::stable_sort(open.begin(), open.end(),
        [](const OpenWork& a, const OpenWork& b) { return a.entry.startedAt < b.entry.startedAt; });
    return open;
}

QCoro::Task<> finishOpenWork(state::ProviderContainer& container, OperationEntry entry)
{
    // The kind is copied: the registry is held by the container, the call may outlive a
    // screen.
    const OpenWorkKind kind = kindOf(container, entry);
    co_await kind.finish(container, std::move(entry));
}

QCoro::Task<> giveUpOpenWork(state::ProviderContainer& container, OperationEntry entry, QString why)
{
    const OpenWorkKind kind = kindOf(container, entry);
    co_await kind.giveUp(container, std::move(entry), std::move(why));
}

} // namespace ravelin
