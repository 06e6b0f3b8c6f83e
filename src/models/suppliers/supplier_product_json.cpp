#include "models/suppliers/supplier_product_json.h"

#include "models/suppliers/supplier_product_fields_p.h"
#include "utils/json_text_writer.h"

#include <simdjson.h>

#include <cstring>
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

// The members of one row's object, found in one walk over its keys: each key is first
// compared with the field after the one last found, as rows are written in field order.
class ObjectSource {
public:
    explicit ObjectSource(simdjson::dom::element element)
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
        const auto value = at(f);
        if (!value)
            return std::nullopt;
        std::string_view s;
        if (value->get_string().get(s) != simdjson::SUCCESS)
            throw fields::wrongKind(f, "text");
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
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
    return fields::read(ObjectSource(state_->parse(json)));
}

QList<SupplierProduct> SupplierProductDecoder::decodeList(QByteArrayView json)
{
    simdjson::dom::array array;
    if (state_->parse(json).get_array().get(array) != simdjson::SUCCESS)
        throw Error(QStringLiteral("The catalogue cache is not a list of rows."));
    QList<SupplierProduct> rows;
    rows.reserve(qsizetype(array.size()));
    for (const simdjson::dom::element element : array)
        rows.append(fields::read(ObjectSource(element)));
    return rows;
}

} // namespace ravelin
