/*
 * Builds a transfer line's JSON text in a single pass: every key call is followed by the one value
 * it names, with product and variant writing themselves.
 */
#include "models/stock/transfer_item.h"

#include "utils/json_text_writer.h"

namespace ravelin {

QByteArray TransferItem::toJson() const
{
    JsonTextWriter out;
    out.beginObject();
    out.key("product");
    product.writeJson(out);
    out.key("variant");
    variant.writeJson(out);
    out.key("quantity");
    out.integer(quantity);
    out.key("fromStock");
    out.integer(fromStock);
    out.key("toStock");
    out.integer(toStock);
    out.key("foundStock");
    out.integer(foundStock);
    out.endObject();
    return out.take();
}

} // namespace ravelin
