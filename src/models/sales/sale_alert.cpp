/*
 * Answers what a sale alert shows and makes changed copies of alerts and of the monitor's state. A
 * copy starts from the whole object and overwrites just the fields given, so an absent argument
 * means keep. As absence cannot also mean empty, dismissedAt and error each have a clear flag,
 * tested first.
 */
#include "models/sales/sale_alert.h"

#include <algorithm>

namespace ravelin {

QString SaleAlertItem::displayTitle() const
{
    // Shopify gives a product without options a single variant called "Default Title", which says
    // nothing about the product.
    if (variantTitle && !variantTitle->isEmpty() && *variantTitle != QLatin1String("Default Title"))
        return title + QStringLiteral(" \u00b7 ") + *variantTitle;
    return title;
}

bool SaleAlertItem::is5cl() const
{
    const QString text = (title + u' ' + variantTitle.value_or(QString())).toLower();
    return text.contains(QLatin1String("5cl")) || text.contains(QLatin1String("5 cl"));
}

SaleAlert SaleAlert::copyWith(std::optional<QList<SaleAlertItem>> newItems, std::optional<bool> dismissed,
    std::optional<QDateTime> newDismissedAt, bool clearDismissedAt) const
{
    SaleAlert copy = *this;
    if (newItems)
        copy.items = std::move(*newItems);
    if (dismissed)
        copy.isDismissed = *dismissed;
    // The flag and its time are set independently: to undo a dismissal, pass false for the flag
    // and set clearDismissedAt as well.
    if (clearDismissedAt)
        copy.dismissedAt.reset();
    else if (newDismissedAt)
        copy.dismissedAt = std::move(newDismissedAt);
    return copy;
}

QList<SaleAlertItem> SaleAlert::visibleItems(bool hide5cl) const
{
    if (!hide5cl)
        return items;
    QList<SaleAlertItem> shown;
    for (const SaleAlertItem& item : items) {
        if (!item.is5cl())
            shown.append(item);
    }
    return shown;
}

bool SaleAlert::hasVisibleItem(bool hide5cl) const
{
    // Stops at the first item that is not a miniature and copies no list. The test must match the
    // one in visibleItems; an alert without items gives false either way.
    return !hide5cl ? !items.isEmpty() : std::any_of(items.cbegin(), items.cend(), [](const SaleAlertItem& i) { return !i.is5cl(); });
}

SalesMonitorState SalesMonitorState::copyWith(std::optional<QList<SaleAlert>> newAlerts, std::optional<bool> polling,
    std::optional<QDateTime> checked, std::optional<QString> newError, std::optional<bool> hidden, bool clearError) const
{
    SalesMonitorState copy = *this;
    if (newAlerts)
        copy.alerts = std::move(*newAlerts);
    if (polling)
        copy.isPolling = *polling;
    if (checked)
        copy.lastChecked = std::move(checked);
    if (clearError)
        copy.error.reset();
    else if (newError)
        copy.error = std::move(newError);
    if (hidden)
        copy.showHidden = *hidden;
    return copy;
}

QList<SaleAlert> SalesMonitorState::unread() const
{
    QList<SaleAlert> open;
    for (const SaleAlert& alert : alerts) {
        if (!alert.isDismissed)
            open.append(alert);
    }
    return open;
}

qsizetype SalesMonitorState::unreadCount() const
{
    // Counts without building the list, so its condition must stay the same as in unread.
    return std::count_if(alerts.cbegin(), alerts.cend(), [](const SaleAlert& a) { return !a.isDismissed; });
}

} // namespace ravelin
