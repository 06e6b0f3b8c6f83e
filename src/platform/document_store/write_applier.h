#pragma once

#include "platform/document_store/write_batch.h"

#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace ravelin::platform {

// Applies one write of a checked batch to the document it addresses, as the cloud
// database does: the write's values first (ints widened to qint64, timestamps in
// UTC, an invalid variant as null), then its field transforms in order.
// `document` is the document's data, or nullopt when there is none. `serverTime` is
// what a server timestamp becomes: the commit's time, or a null variant for the view
// of a write that is not yet committed. Throws WritePreconditionError when an update
// finds no document or a create finds one. Gives whether the write set a server
// timestamp.
bool applyWrite(const Write& write, std::optional<QVariantMap>& document, const QVariant& serverTime);

} // namespace ravelin::platform
