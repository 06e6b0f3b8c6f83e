#include "models/suppliers/supplier_product_json.h"

#include "models/suppliers/supplier_product_fields_p.h"
#include "utils/json_text_writer.h"

#include <simdjson.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace ravelin {

namespace fields = supplier_product_fields;

namespace {

struct JsonSink {
    JsonTextWriter& out;

    void key(fields::Field f) { out.key(fields::kNames[static_cast<std::size_t>(f)].data()); }
    void text(fields::Field f, const QString& value)
    {
        key(f);
        out.string(value);
    }
    void number(fields::Field f, double value)
    {
        key(f);
        out.number(value);
    }
    void integer(fields::Field f, qint64 value)
    {
        key(f);
        out.integer(value);
    }
    void flag(fields::Field f, bool value)
    {
        key(f);
        out.boolean(value);
    }
};

void writeRow(JsonTextWriter& out, const SupplierProduct& row)
{
    out.beginObject();
    JsonSink sink{out};
    fields::write(row, sink);
    out.endObject();
}

// Values that many rows hold alike, decoded once each: a catalogue of tens of
// thousands of rows holds a few dozen suppliers, price lists, currencies and unit sizes,
// a supplier's comments repeat across its rows, and the rows of one price list share
// their import time. Each kind keeps at most kLimit values, so a list of values all
// different costs only the look-ups and never crowds out another kind.
class SharedValues {
public:
    static constexpr std::size_t kLimit = 4096;

    static constexpr bool isShared(fields::Field f)
    {
        return f == fields::Field::supplierId || f == fields::Field::priceListId || f == fields::Field::currency
            || f == fields::Field::unitSize || f == fields::Field::comments;
    }

    QString text(fields::Field f, std::string_view bytes)
    {
        return lookUp(texts_[static_cast<std::size_t>(f)], bytes,
            [&] { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); });
    }
    std::optional<QDateTime> time(std::string_view bytes)
    {
        return lookUp(times_, bytes, [&] { return fields::parseTime(QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))); });
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    template <typename Value>
    using Table = std::unordered_map<std::string, Value, Hash, std::equal_to<>>;

    template <typename Value, typename Decode>
    static Value lookUp(Table<Value>& table, std::string_view bytes, Decode decode)
    {
        if (const auto found = table.find(bytes); found != table.end())
            return found->second;
        Value value = decode();
        if (table.size() < kLimit)
            table.emplace(std::string(bytes), value);
        return value;
    }

    std::array<Table<QString>, fields::kFieldCount> texts_;
    Table<std::optional<QDateTime>> times_;
};

// The members of one row's object, found in one walk over its keys: each key is first
// compared with the field after the one last found, as rows are written in field order.
class ObjectSource {
public:
    ObjectSource(simdjson::dom::element element, SharedValues& shared) : shared_(shared)
    {
        simdjson::dom::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS)
            throw Error(QStringLiteral("A catalogue row is not an object."));
        std::size_t next = 0;
        for (const simdjson::dom::key_value_pair member : object) {
            for (std::size_t tried = 0; tried < fields::kFieldCount; ++tried) {
                const std::size_t i = (next + tried) % fields::kFieldCount;
                if (fields::kNames[i] != member.key)
                    continue;
                values_[i] = member.value;
                present_[i] = true;
                next = i + 1;
                break;
            }
        }
    }

    std::optional<QString> text(fields::Field f) const
    {
        const std::optional<std::string_view> s = bytes(f);
        if (!s)
            return std::nullopt;
        if (SharedValues::isShared(f))
            return shared_.text(f, *s);
        return QString::fromUtf8(s->data(), qsizetype(s->size()));
    }
    std::optional<QDateTime> time(fields::Field f) const
    {
        const std::optional<std::string_view> s = bytes(f);
        if (!s)
            throw fields::wrongKind(f, "text");
        return shared_.time(*s);
    }
    std::optional<double> number(fields::Field f) const
    {
        const auto value = at(f);
        if (!value)
            return std::nullopt;
        if (value->is_int64())
            return double(value->get_int64().value());
        if (value->is_uint64())
            return double(value->get_uint64().value());
        if (value->is_double())
            return value->get_double().value();
        throw fields::wrongKind(f, "a number");
    }
    std::optional<qint64> integer(fields::Field f) const
    {
        const auto value = at(f);
        if (!value)
            return std::nullopt;
        if (!value->is_int64())
            throw fields::wrongKind(f, "a whole number");
        return qint64(value->get_int64().value());
    }
    std::optional<bool> flag(fields::Field f) const
    {
        const auto value = at(f);
        if (!value)
            return std::nullopt;
        if (!value->is_bool())
            throw fields::wrongKind(f, "true or false");
        return value->get_bool().value();
    }

private:
    // A text member's UTF-8 bytes; none when it is absent or null.
    std::optional<std::string_view> bytes(fields::Field f) const
    {
        const auto value = at(f);
        if (!value)
            return std::nullopt;
        std::string_view s;
        if (value->get_string().get(s) != simdjson::SUCCESS)
            throw fields::wrongKind(f, "text");
        return s;
    }

    // The member's value; none when it is absent or null.
    std::optional<simdjson::dom::element> at(fields::Field f) const
    {
        const std::size_t i = static_cast<std::size_t>(f);
        if (!present_[i] || values_[i].is_null())
            return std::nullopt;
        return values_[i];
    }

    std::array<simdjson::dom::element, fields::kFieldCount> values_{};
    std::array<bool, fields::kFieldCount> present_{};
    SharedValues& shared_;
};

} // namespace

QByteArray encodeSupplierProduct(const SupplierProduct& row)
{
    JsonTextWriter out(512);
    writeRow(out, row);
    return out.take();
}

QByteArray encodeSupplierProducts(const QList<SupplierProduct>& rows)
{
    JsonTextWriter out(rows.size() * 512);
    out.beginArray();
    for (const SupplierProduct& row : rows)
        writeRow(out, row);
    out.endArray();
    return out.take();
}

struct SupplierProductDecoder::State {
    simdjson::dom::parser parser;
    // The text with the padding simdjson reads past its end.
    std::vector<char> buffer;
    SharedValues shared;

    simdjson::dom::element parse(QByteArrayView json)
    {
        const size_t size = size_t(json.size());
        if (buffer.size() < size + simdjson::SIMDJSON_PADDING)
            buffer.resize(size + simdjson::SIMDJSON_PADDING);
        std::memcpy(buffer.data(), json.data(), size);
        simdjson::dom::element root;
        if (const auto error = parser.parse(buffer.data(), size, false).get(root); error != simdjson::SUCCESS)
            throw Error(QStringLiteral("The catalogue cache is not valid JSON: %1")
                            .arg(QLatin1String(simdjson::error_message(error))));
        return root;
    }
};

SupplierProductDecoder::SupplierProductDecoder() : state_(std::make_unique<State>()) {}

SupplierProductDecoder::~SupplierProductDecoder() = default;

SupplierProduct SupplierProductDecoder::decode(QByteArrayView json)
{
    return fields::read(ObjectSource(state_->parse(json), state_->shared));
}

QList<SupplierProduct> SupplierProductDecoder::decodeList(QByteArrayView json)
{
    simdjson::dom::array array;
    if (state_->parse(json).get_array().get(array) != simdjson::SUCCESS)
        throw Error(QStringLiteral("The catalogue cache is not a list of rows."));
    QList<SupplierProduct> rows;
    rows.reserve(qsizetype(array.size()));
    for (const simdjson::dom::element element : array)
        rows.append(fields::read(ObjectSource(element, state_->shared)));
    return rows;
}

} // namespace ravelin
