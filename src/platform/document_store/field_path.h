#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ravelin::platform {

// A field path names a field inside nested maps by its keys joined with ".", as in
// "printRequest.id". Keys that hold a "." cannot be named this way; they can still be
// written as keys of a map value.
namespace FieldPath {

inline constexpr qsizetype kMaxBytes = 1500;

// The keys of the path; throws ravelin::Error naming the context when the path is
// empty, has an empty segment or is over 1,500 bytes.
QStringList split(const QString& path, const QString& context);
// Whether `prefix` names `path` or a map that holds it.
bool covers(const QStringList& prefix, const QStringList& path);

// The value at the path, or nullptr when a key on the way is absent or not a map.
const QVariant* find(const QVariantMap& data, const QStringList& path);
// Sets the value at the path, making maps on the way (a value that is not a map is
// replaced by one).
void assign(QVariantMap& data, const QStringList& path, QVariant value);
// Removes the field at the path; nothing happens when it is absent.
void erase(QVariantMap& data, const QStringList& path);

} // namespace FieldPath

} // namespace ravelin::platform
