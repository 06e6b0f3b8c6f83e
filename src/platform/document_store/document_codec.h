#pragma once

#include <QByteArray>
#include <QHash>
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
// The keys that the documents of one read have made into text, so that documents holding
// the same keys (those of one collection) share each key's text instead of each making
// its own: a read of many documents then builds and frees far fewer blocks.
class KeyTexts {
public:
    // The text of the key, stored as UTF-8.
    QString textOf(QByteArrayView key);

private:
    static constexpr qsizetype kMaxKeys = 1024;

    QHash<QByteArray, QString> known_;
};

// Throws ravelin::Error when the bytes are not a document in this form.
QVariantMap decode(const QByteArray& bytes);
// The same, sharing the texts of keys that earlier documents of the read held.
QVariantMap decode(const QByteArray& bytes, KeyTexts& keys);
// The document's fields of those names only, the others checked as decode checks them
// but not built: how a store tests a query on a document it may leave out.
QVariantMap decodeFields(const QByteArray& bytes, const QStringList& names);

} // namespace DocumentCodec

} // namespace ravelin::platform
