#pragma once

#include <QString>
#include <QVariant>

namespace ravelin::platform {

// The limits the cloud database puts on values, checked before anything is written.
inline constexpr int kMaxValueDepth = 20;

// Throws ravelin::Error when the key cannot name a field: empty, over 1,500 bytes or
// shaped "__x__", which the cloud reserves.
void checkFieldName(const QString& key, const QString& where);

// Throws ravelin::Error when the plain value (no field transforms) is not one the
// store can hold. `where` names the place for the message.
void checkPlainValue(const QVariant& value, const QString& where);

} // namespace ravelin::platform
