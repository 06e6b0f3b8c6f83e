/*
 * Turns a document's field map into CBOR bytes and back. Writer appends each item to one growing
 * buffer, a head with the type and length and then the content, and recurses through lists and
 * maps. Reader is a cursor over the caller's bytes that follows the same layout and throws at the
 * first item that does not fit. It builds either the whole map or only the named fields, and can
 * take key texts from a KeyTexts shared between documents.
 */
#include "platform/document_store/document_codec.h"

#include "platform/document_store/field_value.h"
#include "platform/document_store/value_check_p.h"
#include "platform/error.h"
#include "platform/whole_number.h"

#include <QDateTime>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace ravelin::platform::DocumentCodec {

namespace {

// The value held by a variant of that type, without a copy.
template <typename T>
const T& held(const QVariant& v)
{
    // The cast is unchecked, so T must be exactly the stored type; callers switch on typeId()
    // first. The reference lasts no longer than the variant.
    return *static_cast<const T*>(v.constData());
}

// A CBOR writer into a buffer it grows itself: QCborStreamWriter goes through a
// QIODevice for every item, which costs more than the encoding itself.
class Writer {
public:
    // Members are initialised in declaration order, so out_ must stay declared before data_ and
    // capacity_, which are read from it.
    Writer() : out_(256, Qt::Uninitialized), data_(out_.data()), capacity_(out_.size()) {}

    // Gives the buffer away, cut to the bytes written. The writer must not be used afterwards,
    // because data_ then points into a buffer it no longer owns.
    QByteArray bytes()
    {
        out_.truncate(size_);
        return std::move(out_);
    }

    void map(const QVariantMap& map)
    {
        // The argument of a map's head counts key and value pairs, not single items.
        head(5, quint64(map.size()));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            text(it.key());
            value(it.value());
        }
    }

    void value(const QVariant& v)
    {
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            // An invalid variant and a null pointer both become CBOR null, so they read back
            // alike.
            put(char(0xf6));
            return;
        case QMetaType::Bool:
            put(char(held<bool>(v) ? 0xf5 : 0xf4));
            return;
        case QMetaType::Int:
            // Written like a qint64, and read back as one: the width of the original int is not
            // kept.
            integer(held<int>(v));
            return;
        case QMetaType::LongLong:
            integer(held<qint64>(v));
            return;
        case QMetaType::Double:
            real(held<double>(v));
            return;
        case QMetaType::QString:
            text(held<QString>(v));
            return;
        case QMetaType::QByteArray: {
            const QByteArray& bytes = held<QByteArray>(v);
            head(2, quint64(bytes.size()));
            std::memcpy(grow(bytes.size()), bytes.constData(), size_t(bytes.size()));
            return;
        }
        case QMetaType::QDateTime: {
            // 2000 ms is written as the integer 2 and 1500 ms as the double 1.5. The time zone is
            // not stored; reading gives UTC.
            const qint64 ms = held<QDateTime>(v).toMSecsSinceEpoch();
            head(6, 1); // tag 1: seconds since the epoch
            if (ms % 1000 == 0)
                integer(ms / 1000);
            else
                real(double(ms) / 1000.0);
            return;
        }
        case QMetaType::QVariantList: {
            const QVariantList& list = held<QVariantList>(v);
            head(4, quint64(list.size()));
            for (const QVariant& e : list)
                value(e);
            return;
        }
        case QMetaType::QVariantMap:
            map(held<QVariantMap>(v));
            return;
        default:
            // Writes are checked before they are applied, so nothing else reaches here.
            throw Error(QStringLiteral("A value of type %1 cannot be stored").arg(QString::fromLatin1(v.typeName())));
        }
    }

    void text(QStringView s)
    {
        // Most text is ASCII: copied in one pass, then written again as UTF-8 if a unit
        // turns out not to be.
        const qsizetype n = s.size();
        // Kept so that the whole item, head included, can be rewound.
        const qsizetype start = size_;
        head(3, quint64(n));
        // Not aliased, so that the compiler may copy many units at a time.
        char* __restrict out = grow(n);
        const char16_t* __restrict c = s.utf16();
        char16_t seen = 0;
        for (qsizetype i = 0; i < n; ++i) {
            // Gathers the bits of all units, so that one test after the loop shows whether any was
            // 0x80 or above, without a branch for each unit.
            seen |= c[i];
            out[i] = char(c[i]);
        }
        if (seen < 0x80)
            return;
        // The head has to be written again too, since it counted UTF-16 units: "é" is one unit but
        // two bytes in UTF-8.
        size_ = start;
        const QByteArray utf8 = s.toUtf8();
        head(3, quint64(utf8.size()));
        std::memcpy(grow(utf8.size()), utf8.constData(), size_t(utf8.size()));
    }

    // Pairs are written in the order given, whereas map() writes them in key order.
    void textLists(const TextLists& lists)
    {
        head(5, quint64(lists.size()));
        for (const auto& [key, texts] : lists) {
            text(key);
            head(4, quint64(texts.size()));
            for (const QStringView t : texts)
                text(t);
        }
    }

private:
    // Puts the major type in the top three bits and the argument in its shortest form: below 24 in
    // the low five bits, otherwise a code from 24 to 27 there announces 1, 2, 4 or 8 bytes. A text
    // of 5 bytes starts with 0x65, a list of 300 entries with 0x99 0x01 0x2c.
    void head(int major, quint64 n)
    {
        const char type = char(major << 5);
        if (n < 24) {
            put(char(type | char(n)));
        } else if (n <= 0xff) {
            put(char(type | 24));
            put(char(n));
        } else if (n <= 0xffff) {
            put(char(type | 25));
            bigEndian(n, 2);
        } else if (n <= 0xffffffffULL) {
            put(char(type | 26));
            bigEndian(n, 4);
        } else {
            put(char(type | 27));
            bigEndian(n, 8);
        }
    }

    // Room for n more bytes at the end.
    char* grow(qsizetype n)
    {
        if (size_ + n > capacity_) {
            // At least doubles the buffer, so that many small items cause few reallocations.
            // Pointers returned by earlier calls go stale here.
            out_.resize(std::max(capacity_ * 2, size_ + n));
            data_ = out_.data();
            capacity_ = out_.size();
        }
        // The new bytes are uninitialised but already counted in size_, so the caller has to fill
        // all n of them.
        char* at = data_ + size_;
        size_ += n;
        return at;
    }

    void put(char c) { *grow(1) = c; }

    // CBOR holds a negative number i as -1 - i under major type 1, so -5 is written as 4. Adding 1
    // before negating keeps the lowest qint64 from overflowing.
    void integer(qint64 i)
    {
        if (i >= 0)
            head(0, quint64(i));
        else
            head(1, quint64(-(i + 1)));
    }

    void real(double d)
    {
        // The bit pattern is copied as it is, so the double comes back exactly.
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        put(char(0xfb));
        bigEndian(bits, 8);
    }

    void bigEndian(quint64 n, int bytes)
    {
        char* out = grow(bytes);
        for (int i = 0; i < bytes; ++i)
            out[i] = char((n >> ((bytes - 1 - i) * 8)) & 0xff);
    }

    QByteArray out_;
    // out_'s bytes, which only grow() reallocates.
    char* data_;
    // The allocated length; only the first size_ bytes hold output.
    qsizetype capacity_;
    qsizetype size_ = 0;
};

// Reads what Writer writes, checking every length against the bytes at hand.
class Reader {
public:
    // Keeps pointers to the bytes and to the key table without owning them, so both must outlive
    // the reader.
    explicit Reader(const QByteArray& bytes, KeyTexts* keys = nullptr)
        : at_(bytes.constData()), end_(bytes.constData() + bytes.size()), keys_(keys)
    {
    }

    QVariantMap document()
    {
        QVariantMap data = mapAfterHead(expect(5), 0);
        // Bytes left over after the map count as damage.
        if (at_ != end_)
            fail();
        return data;
    }

    QVariantMap fields(const QStringList& names)
    {
        // Keys are compared as stored, in UTF-8, so that the keys passed over are not
        // made into text.
        std::vector<QByteArray> wanted;
        wanted.reserve(size_t(names.size()));
        for (const QString& name : names)
            wanted.push_back(name.toUtf8());
        QVariantMap data;
        const quint64 n = expect(5);
        for (quint64 i = 0; i < n; ++i) {
            const quint64 length = expect(3);
            const QByteArrayView key(take(length), qsizetype(length));
            // Values start at depth 1, as they do under document(), so both ways of reading accept
            // the same nesting.
            if (std::find(wanted.begin(), wanted.end(), key) != wanted.end())
                data.insert(QString::fromUtf8(key), value(1));
            else
                skip(1);
        }
        if (at_ != end_)
            fail();
        return data;
    }

private:
    [[noreturn]] static void fail() { throw Error(QStringLiteral("the stored data is damaged")); }

    quint8 byte()
    {
        if (at_ == end_)
            fail();
        return quint8(*at_++);
    }

    // The head of the next item: its major type, and its argument in `value`.
    int head(quint64& value)
    {
        // Reverses Writer's head(): 0x99 0x01 0x2c gives major type 4 and the argument 300. Codes
        // 28 to 31, which include indefinite lengths, fail.
        const quint8 first = byte();
        const int info = first & 0x1f;
        if (info < 24) {
            value = quint64(info);
        } else if (info <= 27) {
            const int bytes = 1 << (info - 24);
            value = 0;
            for (int i = 0; i < bytes; ++i)
                value = (value << 8) | byte();
        } else {
            fail();
        }
        return first >> 5;
    }

    quint64 expect(int major)
    {
        quint64 value = 0;
        if (head(value) != major)
            fail();
        return value;
    }

    const char* take(quint64 n)
    {
        // Compared with the count of bytes left instead of added to at_, so a huge length cannot
        // carry the pointer past the end.
        if (n > quint64(end_ - at_))
            fail();
        const char* start = at_;
        at_ += n;
        return start;
    }

    QString textAfterHead(quint64 n)
    {
        const char* start = take(n);
        return QString::fromUtf8(start, qsizetype(n));
    }

    double realAfterHead(quint64 bits)
    {
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    // The head of the next value at that depth: its major type, its first byte and its
    // argument in `n`.
    int valueHead(int depth, quint8& first, quint64& n)
    {
        // Bounds the recursion of value() and skip(), so that deeply nested damaged bytes fail
        // instead of using up the stack.
        if (depth > kMaxValueDepth + 1)
            fail();
        // Only peeks: head() reads this byte again, and fails by itself when none is left.
        first = at_ != end_ ? quint8(*at_) : 0;
        return head(n);
    }

    QVariant value(int depth)
    {
        quint8 first = 0;
        quint64 n = 0;
        switch (valueHead(depth, first, n)) {
        case 0:
            if (n > quint64(std::numeric_limits<qint64>::max()))
                fail();
            return QVariant::fromValue(qint64(n));
        case 1:
            // An argument of 4 gives -5. The largest one let through gives exactly the lowest
            // qint64.
            if (n > quint64(std::numeric_limits<qint64>::max()))
                fail();
            return QVariant::fromValue(-qint64(n) - 1);
        case 2: {
            const char* start = take(n);
            return QVariant(QByteArray(start, qsizetype(n)));
        }
        case 3:
            return QVariant(textAfterHead(n));
        case 4: {
            QVariantList list;
            // An element takes at least one byte, so the bytes left cap the reservation; a damaged
            // count cannot ask for a huge block before the loop fails.
            list.reserve(qsizetype(std::min<quint64>(n, quint64(end_ - at_))));
            for (quint64 i = 0; i < n; ++i)
                list.append(value(depth + 1));
            return QVariant(list);
        }
        case 5:
            return QVariant(mapAfterHead(n, depth));
        case 6:
            if (n != 1)
                fail();
            return QVariant(timestamp());
        default:
            // Booleans, null and doubles share major type 7, so the whole first byte has to tell
            // them apart.
            switch (first) {
            case 0xf4:
                return QVariant(false);
            case 0xf5:
                return QVariant(true);
            case 0xf6:
                return FieldValue::null();
            case 0xfb:
                return QVariant(realAfterHead(n));
            default:
                fail();
            }
        }
    }

    // Passes over a value with the checks value() makes, building nothing.
    void skip(int depth)
    {
        quint8 first = 0;
        quint64 n = 0;
        switch (valueHead(depth, first, n)) {
        case 0:
        case 1:
            if (n > quint64(std::numeric_limits<qint64>::max()))
                fail();
            return;
        case 2:
        case 3:
            // Enough for text as well: fromUtf8() replaces malformed bytes instead of failing, so
            // value() would not refuse them either.
            take(n);
            return;
        case 4:
            for (quint64 i = 0; i < n; ++i)
                skip(depth + 1);
            return;
        case 5:
            for (quint64 i = 0; i < n; ++i) {
                take(expect(3));
                skip(depth + 1);
            }
            return;
        case 6:
            if (n != 1)
                fail();
            timestamp();
            return;
        default:
            if (first != 0xf4 && first != 0xf5 && first != 0xf6 && first != 0xfb)
                fail();
        }
    }

    QDateTime timestamp()
    {
        const quint8 first = at_ != end_ ? quint8(*at_) : 0;
        quint64 n = 0;
        const int major = head(n);
        // Stays empty when the item is neither a usable integer nor a usable 8-byte double.
        // Doubles are rounded to the nearest millisecond, because fractions such as 0.123 have no
        // exact binary form.
        std::optional<qint64> ms;
        if (major == 0 && n <= quint64(std::numeric_limits<qint64>::max() / 1000))
            ms = qint64(n) * 1000;
        else if (major == 1 && n <= quint64(std::numeric_limits<qint64>::max() / 1000))
            ms = (-qint64(n) - 1) * 1000;
        else if (first == 0xfb)
            ms = wholeWithin(std::round(realAfterHead(n) * 1000.0), -kLargestExactWhole, kLargestExactWhole);
        if (!ms)
            fail();
        return QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
    }

    QVariantMap mapAfterHead(quint64 n, int depth)
    {
        QVariantMap result;
        for (quint64 i = 0; i < n; ++i) {
            // Read in a statement of its own, because C++ does not fix the order in which
            // arguments are evaluated and the key comes before its value in the bytes. A repeated
            // key keeps its last value.
            QString key = keyAfterHead(expect(3));
            result.insert(std::move(key), value(depth + 1));
        }
        return result;
    }

    QString keyAfterHead(quint64 n)
    {
        if (!keys_)
            return textAfterHead(n);
        const char* start = take(n);
        return keys_->textOf(QByteArrayView(start, qsizetype(n)));
    }

    const char* at_;
    const char* end_;
    // Null when key texts are not shared.
    KeyTexts* keys_;
};

} // namespace

QByteArray encode(const QVariantMap& data)
{
    Writer writer;
    writer.map(data);
    return writer.bytes();
}

QByteArray encode(const TextLists& lists)
{
    Writer writer;
    writer.textLists(lists);
    return writer.bytes();
}

QString KeyTexts::textOf(QByteArrayView key)
{
    // Looked up over the stored bytes, copied only when the key is new.
    const auto found = known_.constFind(QByteArray::fromRawData(key.data(), key.size()));
    if (found != known_.cend())
        return *found;
    QString text = QString::fromUtf8(key);
    // Past the limit, new keys are still made into text but not remembered, which bounds the
    // table. The stored key is a deep copy, as the view points into one document's bytes.
    if (known_.size() < kMaxKeys)
        known_.insert(key.toByteArray(), text);
    return text;
}

QVariantMap decode(const QByteArray& bytes) { return Reader(bytes).document(); }

QVariantMap decode(const QByteArray& bytes, KeyTexts& keys) { return Reader(bytes, &keys).document(); }

QVariantMap decodeFields(const QByteArray& bytes, const QStringList& names) { return Reader(bytes).fields(names); }

} // namespace ravelin::platform::DocumentCodec
