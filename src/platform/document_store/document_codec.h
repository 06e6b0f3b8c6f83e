#pragma once

#include <QByteArray>
#include <QStringList>
#include <QStringView>
#include <QVariantMap>

#include <utility>
#include <vector>

namespace ravelin::platform {

// The stored form of a document's data: CBOR, which keeps integers, doubles, bytes,
// null and nested lists and maps apart. A timestamp is CBOR tag 1 (seconds since
// the epoch) over an integer, or over a double when it has milliseconds. Lengths are
// always definite and doubles always 8 bytes.
namespace DocumentCodec {

QByteArray encode(const QVariantMap& data);
// Keys, each with a list of texts, written as the document {key: [text, ...], ...}
// would be, without building it. Keys must differ.
using TextLists = std::vector<std::pair<QStringView, std::vector<QStringView>>>;
QByteArray encode(const TextLists& lists);
// Throws ravelin::Error when the bytes are not a document in this form.
QVariantMap decode(const QByteArray& bytes);
// The document's fields of those names only, the others checked as decode checks them
// but not built: how a store tests a query on a document it may leave out.
QVariantMap decodeFields(const QByteArray& bytes, const QStringList& names);

} // namespace DocumentCodec

} // namespace ravelin::platform
