#pragma once

#include <QString>

// The refusals of a move of a sale to the bar (SalesMonitorNotifier::transferSaleToBar).
namespace ravelin {

inline const QString kBarMoveNoShop = QStringLiteral("No shop location set");
inline const QString kBarMoveNoBar = QStringLiteral("No bar location set \u2014 select it in Sales Monitor settings");
inline const QString kBarMoveNotConnected = QStringLiteral("Shopify not connected");
inline const QString kBarMoveGone = QStringLiteral("This sale is no longer in the list.");
inline const QString kBarMoveNoVariants = QStringLiteral("No variant data on this sale");
inline const QString kBarMoveNoItems =
    QStringLiteral("Could not find inventory details for these products \u2014 check Shopify connection");
inline const QString kBarMoveTakenElsewhere = QStringLiteral("This sale was already dealt with on another device.");

} // namespace ravelin
