#include "platform/document_store/document_codec.h"

#include "platform/document_store/value_check_p.h"
#include "platform/error.h"

#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QDateTime>
#include <QVariantList>

#include <cmath>

namespace ravelin::platform::DocumentCodec {

namespace {

void write(QCborStreamWriter& out, const QVariant& value);

void writeMap(QCborStreamWriter& out, const QVariantMap& map)
{
    out.startMap(quint64(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        out.append(it.key());
        write(out, it.value());
    }
    out.endMap();
}

void write(QCborStreamWriter& out, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        out.appendNull();
        return;
    case QMetaType::Bool:
        out.append(value.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
        out.append(qint64(value.toLongLong()));
        return;
    case QMetaType::Double:
        out.append(value.toDouble());
        return;
    case QMetaType::QString:
        out.append(value.toString());
        return;
    case QMetaType::QByteArray:
        out.append(value.toByteArray());
        return;
    case QMetaType::QDateTime: {
        const qint64 ms = value.toDateTime().toMSecsSinceEpoch();
        out.append(QCborKnownTags::UnixTime_t);
        if (ms % 1000 == 0)
            out.append(qint64(ms / 1000));
        else
            out.append(double(ms) / 1000.0);
        return;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        out.startArray(quint64(list.size()));
        for (const QVariant& e : list)
            write(out, e);
        out.endArray();
        return;
    }
    case QMetaType::QVariantMap:
        writeMap(out, value.toMap());
        return;
    default:
        // Writes are checked before they are applied, so nothing else reaches here.
        throw Error(QStringLiteral("A value of type %1 cannot be stored").arg(QString::fromLatin1(value.typeName())));
    }
}

class Reader {
public:
    explicit Reader(const QByteArray& bytes) : in_(bytes) {}

    QVariantMap document()
    {
        if (in_.type() != QCborStreamReader::Map)
            fail();
        QVariantMap data = map(0);
        if (in_.lastError() != QCborError::NoError || in_.type() != QCborStreamReader::Invalid)
            fail();
        return data;
    }

private:
    [[noreturn]] static void fail() { throw Error(QStringLiteral("the stored data is damaged")); }

    QVariant value(int depth)
    {
        if (depth > kMaxValueDepth + 1)
            fail();
        switch (in_.type()) {
        case QCborStreamReader::UnsignedInteger:
        case QCborStreamReader::NegativeInteger: {
            const qint64 n = in_.toInteger();
            in_.next();
            return QVariant::fromValue(n);
        }
        case QCborStreamReader::Double: {
            const double d = in_.toDouble();
            in_.next();
            return QVariant(d);
        }
        case QCborStreamReader::SimpleType: {
            QVariant v;
            if (in_.isFalse())
                v = QVariant(false);
            else if (in_.isTrue())
                v = QVariant(true);
            else if (in_.isNull())
                v = QVariant::fromValue(nullptr);
            else
                fail();
            in_.next();
            return v;
        }
        case QCborStreamReader::String:
            return QVariant(text());
        case QCborStreamReader::ByteArray:
            return QVariant(bytes());
        case QCborStreamReader::Array:
            return QVariant(list(depth));
        case QCborStreamReader::Map:
            return QVariant(map(depth));
        case QCborStreamReader::Tag:
            return QVariant(timestamp());
        default:
            fail();
        }
    }

    QString text()
    {
        QString result;
        auto chunk = in_.readString();
        while (chunk.status == QCborStreamReader::Ok) {
            result += chunk.data;
            chunk = in_.readString();
        }
        if (chunk.status == QCborStreamReader::Error)
            fail();
        return result;
    }

    QByteArray bytes()
    {
        QByteArray result;
        auto chunk = in_.readByteArray();
        while (chunk.status == QCborStreamReader::Ok) {
            result += chunk.data;
            chunk = in_.readByteArray();
        }
        if (chunk.status == QCborStreamReader::Error)
            fail();
        return result;
    }

    QDateTime timestamp()
    {
        if (in_.toTag() != QCborKnownTags::UnixTime_t)
            fail();
        in_.next();
        qint64 ms = 0;
        if (in_.isInteger())
            ms = in_.toInteger() * 1000;
        else if (in_.isDouble())
            ms = std::llround(in_.toDouble() * 1000.0);
        else
            fail();
        in_.next();
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }

    QVariantList list(int depth)
    {
        QVariantList result;
        if (in_.isLengthKnown())
            result.reserve(qsizetype(in_.length()));
        if (!in_.enterContainer())
            fail();
        while (in_.hasNext())
            result.append(value(depth + 1));
        if (in_.lastError() != QCborError::NoError || !in_.leaveContainer())
            fail();
        return result;
    }

    QVariantMap map(int depth)
    {
        QVariantMap result;
        if (!in_.enterContainer())
            fail();
        while (in_.hasNext()) {
            if (!in_.isString())
                fail();
            QString key = text();
            result.insert(std::move(key), value(depth + 1));
        }
        if (in_.lastError() != QCborError::NoError || !in_.leaveContainer())
            fail();
        return result;
    }

    QCborStreamReader in_;
};

} // namespace

QByteArray encode(const QVariantMap& data)
{
    QByteArray bytes;
    QCborStreamWriter out(&bytes);
    writeMap(out, data);
    return bytes;
}

QVariantMap decode(const QByteArray& bytes) { return Reader(bytes).document(); }

} // namespace ravelin::platform::DocumentCodec
