#pragma once

#include <QByteArray>
#include <QVariantMap>

namespace ravelin::platform {

// The stored form of a document's data: CBOR, which keeps integers, doubles, bytes,
// null and nested lists and maps apart. A timestamp is CBOR tag 1 (seconds since
// the epoch) over an integer, or over a double when it has milliseconds. Lengths are
// always definite and doubles always 8 bytes.
namespace DocumentCodec {

QByteArray encode(const QVariantMap& data);
// Throws ravelin::Error when the bytes are not a document in this form.
QVariantMap decode(const QByteArray& bytes);

} // namespace DocumentCodec

} // namespace ravelin::platform
