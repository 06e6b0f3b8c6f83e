#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// One sold line of a sale alert: the product, how many went and the shop's stock of
// it (-1 while unknown).
struct SaleAlertItem {
    QString title;
    std::optional<QString> variantTitle;
    std::optional<QString> variantId; // absent for a custom line
    qint64 quantity = 0;
    qint64 shopStock = -1;

    bool operator==(const SaleAlertItem&) const = default;

    // The title, then " · " and the variant title unless it is empty or "Default Title".
    QString displayTitle() const;
    // A miniature by a plain substring test of "5cl" or "5 cl" in the title and the
    // variant title, lower-cased: 35cl and 75cl lines count too.
    bool is5cl() const;
};

// One alert for one order of the online store that took stock from the shop. Alerts
// are never stored: a poll builds them and a new build of the same order has a new id.
struct SaleAlert {
    QString id; // a version-4 UUID
    QString orderId;
    QString orderName;
    QList<SaleAlertItem> items; // the shop's lines, in the order's line order; never empty
    bool isOnline = false;
    QDateTime createdAt;
    double total = 0; // pounds, as the order's total price text reads
    bool isDismissed = false;
    std::optional<QDateTime> dismissedAt;

    bool operator==(const SaleAlert&) const = default;

    // The copy with the given fields; `clearDismissedAt` wins over `dismissedAt`.
    SaleAlert copyWith(std::optional<QList<SaleAlertItem>> items = std::nullopt, std::optional<bool> isDismissed = std::nullopt,
        std::optional<QDateTime> dismissedAt = std::nullopt, bool clearDismissedAt = false) const;
    // Every item, or with the miniatures hidden those that are not one, in order.
    QList<SaleAlertItem> visibleItems(bool hide5cl) const;
    // Whether visibleItems would give any.
    bool hasVisibleItem(bool hide5cl) const;
};

// What the sales monitor holds, replaced whole on every change.
struct SalesMonitorState {
    QList<SaleAlert> alerts; // newest first
    bool isPolling = false; // a poll or a reveal is running
    std::optional<QDateTime> lastChecked; // when the last successful poll finished
    std::optional<QString> error; // the last poll's failure
    bool showHidden = false; // dismissed alerts stay listed and are revealed

    bool operator==(const SalesMonitorState&) const = default;

    // The copy with the given fields; `clearError` wins over `error`.
    SalesMonitorState copyWith(std::optional<QList<SaleAlert>> alerts = std::nullopt, std::optional<bool> isPolling = std::nullopt,
        std::optional<QDateTime> lastChecked = std::nullopt, std::optional<QString> error = std::nullopt,
        std::optional<bool> showHidden = std::nullopt, bool clearError = false) const;
    // The alerts not dismissed, in list order: online and in-store, hidden miniatures too.
    QList<SaleAlert> unread() const;
    qsizetype unreadCount() const;
};

// A shop level left at 0 by a move of a sale to the bar, which staff may stop tracking.
struct ZeroStockShopLevel {
    QString displayTitle;
    QString inventoryItemId;
    QString locationId;

    bool operator==(const ZeroStockShopLevel&) const = default;
};

} // namespace ravelin
