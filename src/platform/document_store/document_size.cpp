/*
 * Counts the bytes of a document by walking its values recursively, measuring strings and map keys
 * as UTF-8 without encoding them.
 */
#include "platform/document_store/document_size.h"

namespace ravelin::platform {

namespace {

qint64 utf8Length(const QString& text)
{
    qint64 n = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Each half of a surrogate pair adds 2, which gives the pair the 4 bytes it takes in
        // UTF-8.
        n += u < 0x80 ? 1 : (u < 0x800 || c.isSurrogate()) ? 2 : 3;
    }
    return n;
}

} // namespace

qint64 storedValueBytes(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Nullptr:
        return 1;
    case QMetaType::QString:
        return utf8Length(value.toString()) + 1;
    case QMetaType::QByteArray:
        return value.toByteArray().size();
    case QMetaType::QVariantList: {
        qint64 n = 0;
        for (const QVariant& e : value.toList())
            n += storedValueBytes(e);
        return n;
    }
    case QMetaType::QVariantMap: {
        qint64 n = 0;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            n += utf8Length(it.key()) + 1 + storedValueBytes(it.value());
        return n;
    }
    default:
        return 8;
    }
}

// For the path "a/b" and the data {"n": 1} this gives 16 + 3 + 1 + 32 + 10 = 62, the 10 being 1 +
// 1 for the key and 8 for the number.
qint64 storedDocumentBytes(const QString& path, const QVariantMap& data)
{
    // Each segment counts its bytes and one more; the separators make up all but one.
    return 16 + utf8Length(path) + 1 + 32 + storedValueBytes(QVariant(data));
}

} // namespace ravelin::platform
