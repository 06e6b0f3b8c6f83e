#include "platform/document_store/document_codec.h"
#include "platform/error.h"

#include <QDateTime>
#include <QtEndian>

#include <optional>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::platform;

namespace {

// A stored timestamp held as a double of seconds: 1e300 or NaN seconds is damage, not
// a time.
TEST(DocumentCodec, AStoredTimestampBeyondAnyTimeIsDamage)
{
    const auto document = [](double seconds) {
        QByteArray bytes("\xa1\x61t\xc1\xfb", 5);
        char big[8];
        qToBigEndian(seconds, big);
        return bytes + QByteArray(big, 8);
    };
    EXPECT_EQ(DocumentCodec::decode(document(1.5)).value("t").toDateTime().toMSecsSinceEpoch(), 1500);
    for (double seconds : {1e300, -1e300, qQNaN()}) {
        SCOPED_TRACE(seconds);
        EXPECT_THROW(DocumentCodec::decode(document(seconds)), Error);
    }
}

// Reading some fields only gives them as a whole read does, and refuses every damage a
// whole read refuses, wherever in the document it lies.
TEST(DocumentCodec, SomeFieldsReadAsTheWholeDocumentHasThem)
{
    const QVariantMap document{{"title", QString::fromUtf8("Caf\u00e9 cr\u00e8me")}, {"count", qint64(-12)},
        {"price", 24.99}, {"at", QDateTime::fromMSecsSinceEpoch(1'700'000'000'250, Qt::UTC)}, {"none", QVariant()},
        {"on", true}, {"raw", QByteArray("\x00\x01", 2)},
        {"nested", QVariantMap{{"list", QVariantList{1, "two", QVariantMap{{"x", false}}}}}}};
    const QStringList names{"at", "nested", "missing"};
    const auto only = [&names](const QVariantMap& whole) {
        QVariantMap kept;
        for (const QString& name : names) {
            if (whole.contains(name))
                kept.insert(name, whole.value(name));
        }
        return kept;
    };
    const QByteArray bytes = DocumentCodec::encode(document);
    const QVariantMap some = DocumentCodec::decodeFields(bytes, names);
    EXPECT_EQ(some.keys(), (QStringList{"at", "nested"}));
    EXPECT_EQ(some, only(DocumentCodec::decode(bytes)));
    EXPECT_EQ(DocumentCodec::decodeFields(bytes, {}), QVariantMap());

    // Cut short anywhere, or any byte changed: refused by both, or read alike.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut)
        EXPECT_THROW(DocumentCodec::decodeFields(bytes.left(cut), names), Error) << cut;
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        for (const char changed : {'\xff', '\x1c', '\x7b', '\xc1', '\x00'}) {
            QByteArray damaged = bytes;
            damaged[at] = changed;
            SCOPED_TRACE(testing::Message() << at << " " << int(quint8(changed)));
            std::optional<QVariantMap> whole;
            try {
                whole = DocumentCodec::decode(damaged);
            } catch (const Error&) {
            }
            if (whole)
                EXPECT_EQ(DocumentCodec::decodeFields(damaged, names), only(*whole));
            else
                EXPECT_THROW(DocumentCodec::decodeFields(damaged, names), Error);
        }
    }
}

// Documents read with shared key texts read as each read alone, non-ASCII and nested keys
// among them, and hold one text per key; damage is refused as before.
TEST(DocumentCodec, DocumentsReadWithSharedKeysReadAsEachAloneAndShareEachKey)
{
    const QVariantMap first{{"id", "a"}, {QString::fromUtf8("caf\u00e9"), 1}, {"nested", QVariantMap{{"id", 2.5}}}};
    const QVariantMap second{{"id", "b"}, {QString::fromUtf8("caf\u00e9"), 2}, {"other", true}};
    DocumentCodec::KeyTexts keys;
    const QVariantMap readFirst = DocumentCodec::decode(DocumentCodec::encode(first), keys);
    const QVariantMap readSecond = DocumentCodec::decode(DocumentCodec::encode(second), keys);
    EXPECT_EQ(readFirst, first);
    EXPECT_EQ(readSecond, second);
    for (qsizetype at = 0; at < 2; ++at) {
        SCOPED_TRACE(at);
        EXPECT_EQ(readFirst.keys().at(at).constData(), readSecond.keys().at(at).constData());
    }
    const QByteArray bytes = DocumentCodec::encode(first);
    for (qsizetype cut = 0; cut < bytes.size(); ++cut)
        EXPECT_THROW(DocumentCodec::decode(bytes.left(cut), keys), Error) << cut;
}

} // namespace
