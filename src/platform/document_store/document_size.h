#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace ravelin::platform {

// The most a document may take, as the cloud database counts it; the embedded store
// refuses a larger one the same way.
inline constexpr qint64 kMaxDocumentBytes = 1048576;

// A value's size as the cloud database counts it against that limit.
qint64 storedValueBytes(const QVariant& value);
// The whole document's: its name, a fixed overhead and its fields.
qint64 storedDocumentBytes(const QString& path, const QVariantMap& data);

} // namespace ravelin::platform
