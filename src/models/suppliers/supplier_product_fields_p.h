#pragma once

#include "models/suppliers/supplier_product.h"
#include "platform/error.h"

#include <array>
#include <cstddef>
#include <string_view>

// The stored fields of a catalogue row, read and written the same way whatever holds
// them: the store's maps and the device cache's JSON rows.
namespace ravelin::supplier_product_fields {

enum class Field : std::size_t {
    id,
    supplierId,
    priceListId,
    supplierName,
    supplierCode,
    price,
    bottlePrice,
    rrp,
    abv,
    comments,
    currency,
    packSize,
    unitSize,
    importedAt,
    shopifyProductId,
    shopifyVariantId,
    notStocked,
    archived,
};
inline constexpr std::size_t kFieldCount = 18;
inline constexpr std::array<std::string_view, kFieldCount> kNames = {"id", "supplierId", "priceListId",
    "supplierName", "supplierCode", "price", "bottlePrice", "rrp", "abv", "comments", "currency", "packSize",
    "unitSize", "importedAt", "shopifyProductId", "shopifyVariantId", "notStocked", "archived"};

inline QString name(Field field)
{
    const std::string_view n = kNames[static_cast<std::size_t>(field)];
    return QString::fromLatin1(n.data(), qsizetype(n.size()));
}

// The failure of a field that is missing or of another kind ("text", "a number", …).
inline Error wrongKind(Field field, const char* kind)
{
    return Error(QStringLiteral("The stored field \"%1\" is missing or not %2.").arg(name(field), QLatin1String(kind)));
}

// The stored form of importedAt: local time with milliseconds, no zone. Reading takes
// ISO-8601 text with or without milliseconds or a zone.
QString timeText(const QDateTime& time);
std::optional<QDateTime> parseTime(const QString& text);

// A source gives each field as an optional of its kind (none when absent or null) and
// fails with wrongKind when it holds another kind: text, number (any number),
// integer (whole numbers only) and flag; time gives a text field read by parseTime
// (none when it is not a time) and fails as text does when it is absent.
template <typename Source>
SupplierProduct read(const Source& source)
{
    const auto requiredText = [&](Field field) {
        std::optional<QString> value = source.text(field);
        if (!value)
            throw wrongKind(field, "text");
        return std::move(*value);
    };
    SupplierProduct row;
    row.id = requiredText(Field::id);
    row.supplierId = requiredText(Field::supplierId);
    row.priceListId = requiredText(Field::priceListId);
    row.supplierName = requiredText(Field::supplierName);
    row.supplierCode = source.text(Field::supplierCode);
    const std::optional<double> price = source.number(Field::price);
    if (!price)
        throw wrongKind(Field::price, "a number");
    row.price = *price;
    row.bottlePrice = source.number(Field::bottlePrice);
    row.rrp = source.number(Field::rrp);
    row.abv = source.number(Field::abv);
    row.comments = source.text(Field::comments);
    row.currency = source.text(Field::currency).value_or(SupplierProduct::kDefaultCurrency);
    row.packSize = source.integer(Field::packSize);
    row.unitSize = source.text(Field::unitSize);
    const std::optional<QDateTime> importedAt = source.time(Field::importedAt);
    if (!importedAt)
        throw wrongKind(Field::importedAt, "a date and time");
    row.importedAt = *importedAt;
    row.shopifyProductId = source.text(Field::shopifyProductId);
    row.shopifyVariantId = source.text(Field::shopifyVariantId);
    row.notStocked = source.flag(Field::notStocked).value_or(false);
    row.archived = source.flag(Field::archived).value_or(false);
    return row;
}

// A sink takes text, number, integer and flag fields in the order written.
template <typename Sink>
void write(const SupplierProduct& row, Sink& sink)
{
    const auto optionalText = [&](Field field, const std::optional<QString>& value) {
        if (value)
            sink.text(field, *value);
    };
    const auto optionalNumber = [&](Field field, const std::optional<double>& value) {
        if (value)
            sink.number(field, *value);
    };
    sink.text(Field::id, row.id);
    sink.text(Field::supplierId, row.supplierId);
    sink.text(Field::priceListId, row.priceListId);
    sink.text(Field::supplierName, row.supplierName);
    optionalText(Field::supplierCode, row.supplierCode);
    sink.number(Field::price, row.price);
    optionalNumber(Field::bottlePrice, row.bottlePrice);
    optionalNumber(Field::rrp, row.rrp);
    optionalNumber(Field::abv, row.abv);
    optionalText(Field::comments, row.comments);
    sink.text(Field::currency, row.currency);
    if (row.packSize)
        sink.integer(Field::packSize, *row.packSize);
    optionalText(Field::unitSize, row.unitSize);
    sink.text(Field::importedAt, timeText(row.importedAt));
    optionalText(Field::shopifyProductId, row.shopifyProductId);
    optionalText(Field::shopifyVariantId, row.shopifyVariantId);
    if (row.notStocked)
        sink.flag(Field::notStocked, true);
    if (row.archived)
        sink.flag(Field::archived, true);
}

} // namespace ravelin::supplier_product_fields
