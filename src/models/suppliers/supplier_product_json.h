#pragma once

#include "models/suppliers/supplier_product.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <memory>

namespace ravelin {

// The JSON text of a catalogue row in its stored form, and of a list of rows.
QByteArray encodeSupplierProduct(const SupplierProduct& row);
QByteArray encodeSupplierProducts(const QList<SupplierProduct>& rows);

// Reads catalogue rows from JSON text one after another with one parser and buffer.
// A row is read as SupplierProduct::fromMap reads its map and fails the same way.
class SupplierProductDecoder {
public:
    SupplierProductDecoder();
    ~SupplierProductDecoder();
    SupplierProductDecoder(const SupplierProductDecoder&) = delete;
    SupplierProductDecoder& operator=(const SupplierProductDecoder&) = delete;

    // One row's object.
    SupplierProduct decode(QByteArrayView json);
    // A list of rows; fails when the text is not a list or any row cannot be read.
    QList<SupplierProduct> decodeList(QByteArrayView json);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ravelin
