#pragma once

#include <QByteArray>
#include <QString>

namespace ravelin::test {

// Sales as the till journaled them before the operation journal, each the value of one
// entry "sale:<key>" of box "pos_sale_journal", in that version's form: a cash sale of
// Kestrel Gin stopped at its settlement with its order #1001 made, debited and awarded,
// its gift card's issue unknown; and a bar tab's card payment not yet sent, kept under
// a key made afresh at that start.
inline const QByteArray kEarlierTillSale = R"json({"accountAfterAward":{"customerId":"gid://shopify/Customer/3","customerName":"Ann Lee","lastUpdated":"2025-06-02T10:00:01.250","pointsBalance":353,"totalSpendPence":5300},"args":{"clearCart":true,"customerEmail":null,"customerId":"gid://shopify/Customer/3","customerName":"Ann Lee","giftCardId":"gid://shopify/GiftCard/9","giftCardLast4":"ab12","giftCardPence":500,"giftCardSalePence":2500,"lineItems":[{"_sourceLocationId":"gid://shopify/Location/1","id":"pending","originalUnitPriceSet":{"shopMoney":{"amount":"30.00","currencyCode":"GBP"}},"quantity":1,"title":"Kestrel Gin — 70cl","variant":{"id":"gid://shopify/ProductVariant/7"}}],"redeemPointsSpent":200,"reductionLabel":"Loyalty (200 pts)","reductionPence":200,"subtotalPence":5500,"tipPence":0},"award":"done","completionTried":true,"debit":"done","draftCreationTried":true,"draftOrderId":"gid://shopify/DraftOrder/1018","fulfilled":true,"giftCardCode":"","giftCardReported":false,"issue":"unknown","method":"cash","orderId":"gid://shopify/Order/1019","orderName":"#1001","redemption":"done","saleKey":"5b7c2a8e-0d0e-4f5c-9a51-7c1b2d3e4f60","settlement":"unknown","startedAt":"2025-06-02T10:00:01.250Z","statusPageUrl":null,"tenderedPence":6000})json";
inline const QByteArray kEarlierTabSale = R"json({"args":{"clearCart":false,"draftOrder":{"_localId":"b3b1","customAttributes":[],"id":"gid://shopify/DraftOrder/4","lineItems":{"nodes":[]},"name":"#D4","status":"OPEN","totalPriceSet":{"shopMoney":{"amount":"9.00","currencyCode":"GBP"}}},"subtotalPence":900},"award":"notStarted","debit":"notStarted","issue":"notStarted","method":"externalCard","orderName":"","redemption":"notStarted","saleKey":"made-afresh-at-that-start","settlement":"notStarted","startedAt":"2025-06-02T10:00:00.000Z"})json";

// A cash sale of one bottle of the variant at £30.00 from the location, as that version
// journaled it before its first call to the store (key "5b7c2a8e-…").
inline QByteArray kEarlierCashSaleOfGin(const QString& variantId, const QString& locationId)
{
    QByteArray text = R"json({"args":{"clearCart":true,"giftCardPence":0,"giftCardSalePence":0,"lineItems":[{"_sourceLocationId":"LOCATION","id":"pending","originalUnitPriceSet":{"shopMoney":{"amount":"30.00","currencyCode":"GBP"}},"quantity":1,"title":"Kestrel Gin — 70cl","variant":{"id":"VARIANT"}}],"redeemPointsSpent":0,"reductionPence":0,"subtotalPence":3000,"tipPence":0},"award":"notStarted","completionTried":false,"debit":"notStarted","draftCreationTried":false,"fulfilled":false,"giftCardCode":"","giftCardReported":false,"issue":"notStarted","method":"cash","orderName":"","redemption":"notStarted","saleKey":"5b7c2a8e-0d0e-4f5c-9a51-7c1b2d3e4f60","settlement":"notStarted","startedAt":"2025-06-02T09:59:00.000Z","tenderedPence":3000})json";
    return text.replace("VARIANT", variantId.toUtf8()).replace("LOCATION", locationId.toUtf8());
}

} // namespace ravelin::test
