/*
 * Reads and writes two local boxes, the transfer log and the restock draft. Reads go directly to
 * the opened box, while writes and removals are put into a batch and handed to one shared ordered
 * writer. The plain functions return without waiting for the disk; the coroutines wait for the
 * writer and pass its errors on.
 */
#include "providers/stock/restock_boxes.h"

#include "models/stock/restock_session.h"
#include "providers/box_reads.h"
#include "providers/ordered_box_writer.h"
#include "state/provider_container.h"

namespace ravelin {

namespace {

const QString kSource = QStringLiteral("restock");

void write(state::ProviderContainer& container, const QString& boxName, platform::BoxBatch batch)
{
    // When the box is not open the batch is dropped without a log line or an error.
    if (const std::optional<platform::Box> box = openBox(container, boxName))
        container.read(restockBoxWriterProvider)->apply(*box, std::move(batch));
}

} // namespace

// Both boxes share this one writer, so a draft removal asked for after a save is also carried out
// after it.
const state::Provider<std::shared_ptr<OrderedBoxWriter>> restockBoxWriterProvider(
    QStringLiteral("restockBoxWriterProvider"), [](state::Ref&) { return std::make_shared<OrderedBoxWriter>(kSource); });

std::optional<QDateTime> readLastRestockDate(state::ProviderContainer& container)
{
    const std::optional<platform::Box> box = openBox(container, TransferLogEntry::kBox);
    if (!box)
        return std::nullopt;
    // The whole log is read on each call, and lastDate() picks the date from the entries.
    QList<QVariant> entries;
    for (const QString& key : box->keys())
        entries.append(box->get(key));
    return TransferLogEntry::lastDate(entries);
}

QCoro::Task<> appendTransferLog(state::ProviderContainer& container, TransferLogEntry entry)
{
    const std::optional<platform::Box> box = openBox(container, TransferLogEntry::kBox);
    // Completes normally without writing, so a caller cannot tell this from a stored entry.
    if (!box)
        co_return;
    const std::shared_ptr<OrderedBoxWriter> writer = container.read(restockBoxWriterProvider);
    platform::BoxBatch batch;
    batch.put(TransferLogEntry::nextKey(box->keys()), entry.toMap());
    co_await writer->applied(*box, std::move(batch));
}

std::optional<QVariantMap> readRestockDraft(state::ProviderContainer& container)
{
    const auto stored = readBox(container, RestockSession::kDraftBox, RestockSession::kDraftKey, kSource);
    // toMap() on a value of another type would give an empty map, which would pass for a draft;
    // such a value counts as no draft.
    if (!stored || stored->second.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return stored->second.toMap();
}

void saveRestockDraft(state::ProviderContainer& container, const QVariantMap& session)
{
    platform::BoxBatch batch;
    batch.put(RestockSession::kDraftKey, session);
    write(container, RestockSession::kDraftBox, std::move(batch));
}

QCoro::Task<> writeRestockDraft(state::ProviderContainer& container, QVariantMap session)
{
    // As with the log, a closed box ends the call normally and stores nothing.
    const std::optional<platform::Box> box = openBox(container, RestockSession::kDraftBox);
    if (!box)
        co_return;
    const std::shared_ptr<OrderedBoxWriter> writer = container.read(restockBoxWriterProvider);
    platform::BoxBatch batch;
    batch.put(RestockSession::kDraftKey, std::move(session));
    co_await writer->applied(*box, std::move(batch));
}

void clearRestockDraft(state::ProviderContainer& container)
{
    platform::BoxBatch batch;
    batch.remove(RestockSession::kDraftKey);
    write(container, RestockSession::kDraftBox, std::move(batch));
}

} // namespace ravelin
