#include "platform/ids.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUuid>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

namespace ravelin::platform {

namespace {
// A function-local constant, so that ids made while other files' statics are being
// set up already see it.
const QUuid& urlNamespace()
{
    static const QUuid ns(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    return ns;
}

// The 16 bytes in the 36-character form, lower case.
QString uuidText(const unsigned char (&bytes)[16])
{
    static constexpr char16_t digits[] = u"0123456789abcdef";
    QString out(36, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *to++ = u'-';
        *to++ = digits[bytes[i] >> 4];
        *to++ = digits[bytes[i] & 0x0F];
    }
    return out;
}
} // namespace

QString uuidV4() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString uuidV4(QRandomGenerator& random)
{
    quint32 words[4];
    random.fillRange(words);
    unsigned char bytes[16];
    std::memcpy(bytes, words, sizeof bytes);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return uuidText(bytes);
}

// QUuid::createUuidV5 over the same bytes, made without its chain of temporary arrays:
// ids are made for thousands of lines at a time.
QString uuidV5(const QString& key)
{
    static const QByteArray ns = urlNamespace().toRfc4122();
    QVarLengthArray<char, 256> utf8;
    QByteArray wide;
    QByteArrayView name;
    const bool ascii = std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        utf8.resize(key.size());
        std::transform(key.cbegin(), key.cend(), utf8.begin(), [](QChar c) { return char(c.unicode()); });
        name = QByteArrayView(utf8.data(), utf8.size());
    } else {
        wide = key.toUtf8();
        name = wide;
    }
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    sha1.addData(ns);
    sha1.addData(name);
    unsigned char bytes[16];
    std::memcpy(bytes, sha1.resultView().data(), sizeof bytes);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x50); // version 5
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return uuidText(bytes);
}

QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace ravelin::platform
