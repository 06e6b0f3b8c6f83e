#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// One sold line of a sale alert: the product, how many went and the shop's stock of
// it (-1 while unknown).
struct SaleAlertItem {
    QString title;
    std::optional<QString> variantTitle;
    std::optional<QString> variantId;
    qint64 quantity = 0;
    qint64 shopStock = -1;

    bool operator==(const SaleAlertItem&) const = default;

    // The title, then " · " and the variant title unless it is empty or "Default Title".
    QString displayTitle() const;
};

// A sale the monitor announces, with its sold lines.
struct SaleAlert {
    QString id;
    QList<SaleAlertItem> items;

    bool operator==(const SaleAlert&) const = default;
};

} // namespace ravelin
