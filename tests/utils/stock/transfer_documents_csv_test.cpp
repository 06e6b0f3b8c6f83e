/*
 * Builds a picking list for a transfer between two locations, turns it into CSV text with
 * rowsToCsv and compares the whole text. Four opening rows come first, then one row per item.
 */
#include "utils/stock/transfer_documents.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TransferItem transferItem(QString title, QString variant, qint64 quantity, qint64 from, qint64 to, qint64 found)
{
    TransferItem item;
    item.product.title = std::move(title);
    item.variant.title = std::move(variant);
    item.quantity = quantity;
    item.fromStock = from;
    item.toStock = to;
    item.foundStock = found;
    return item;
}

TEST(PickingListCsv, OpeningRowsThenOneRowPerItem)
{
    const QDateTime date(QDate(2025, 3, 3), QTime(10, 0));
    const ShopifyLocation storage{"l1", "=Storage", true};
    const ShopifyLocation shop{"l2", "Shop/Floor", true};
    // The last column is the quantity, held to the found stock and to 0 or more: Gin wants 6 but 4
    // are found, so 4; Rum wants 2 of 3, so 2; Vodka's -1 gives 0.
    const QList<TransferItem> items{transferItem("Gin", "Default Title", 6, 10, 1, 4),
        transferItem("@Rum", "1L", 2, 3, 0, 3), transferItem("Vodka", "70cl", -1, 0, 0, 0)};
    EXPECT_EQ(rowsToCsv(buildPickingListCsv(date, storage, items, shop)).toStdString(),
        QStringLiteral("Ravelin \u2014 Picking List\r\n"
                       "From,'=Storage,To,Shop/Floor,Date,03/03/2025\r\n"
                       "\r\n"
                       "#,Product,Variant,Storage Stock,Shop Stock,Qty to Transfer\r\n"
                       "1,Gin,,10,1,4\r\n"
                       "2,'@Rum,1L,3,0,2\r\n"
                       "3,Vodka,70cl,0,0,0").toStdString());
    EXPECT_EQ(buildPickingListCsv(date, storage, {}, shop).size(), 4) << "an empty list gives the opening rows alone";
}

} // namespace
