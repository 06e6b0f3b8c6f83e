#pragma once

#include "models/stock/transfer_log.h"
#include "state/provider.h"

#include <QDateTime>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class OrderedBoxWriter;

// Writes the restock boxes one after another, off the UI thread.
extern const state::Provider<std::shared_ptr<OrderedBoxWriter>> restockBoxWriterProvider;

// This device's restock records in its local boxes: the transfer log, from which the
// next restock learns the date of the last one, and the draft of the restock session.
// A box that start-up has not opened reads as empty and takes no write.
std::optional<QDateTime> readLastRestockDate(state::ProviderContainer& container);
// Adds the entry under the next number; resumes once it is on disk (BoxError when the
// write fails).
QCoro::Task<> appendTransferLog(state::ProviderContainer& container, TransferLogEntry entry);

std::optional<QVariantMap> readRestockDraft(state::ProviderContainer& container);
void saveRestockDraft(state::ProviderContainer& container, const QVariantMap& session);
// The same, resuming once the draft is on disk (BoxError when the write fails).
QCoro::Task<> writeRestockDraft(state::ProviderContainer& container, QVariantMap session);
void clearRestockDraft(state::ProviderContainer& container);

} // namespace ravelin
