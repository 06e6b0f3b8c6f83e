#pragma once

#include "platform/box.h"

namespace ravelin::platform {

// Visits every entry of the box whose key starts with the prefix, as Box::forEachBytes
// does and in the same order, while the entries after it are read: this thread reads
// the box and hands the entries on in blocks to a thread of the thread pool, which makes
// the visits, so that reading and visiting overlap. The visits run one at a time and
// have all run when this returns. A visit that throws ends the reading and its exception
// reaches the caller, as a failure to read does once the entries before it are visited.
// With no thread of the pool free at once, the visits run on this thread as the entries
// are read. As with Box::forEachBytes, other calls on the box wait until the visits end,
// so a visit must not call it.
void forEachBytesReadingAhead(const Box& box, const QString& prefix,
    const std::function<void(QUtf8StringView key, std::optional<QByteArrayView> bytes)>& visit);

} // namespace ravelin::platform
