#include "utils/sales/dashboard_figures.h"

#include "utils/money_text.h"
#include "utils/pence.h"

#include <QLocale>
#include <QSet>

#include <algorithm>

namespace ravelin {

namespace {

std::optional<DashboardTile> tileNamed(const QString& name)
{
    for (std::size_t i = 0; i < kDashboardTileNames.size(); ++i) {
        if (name == QLatin1String(kDashboardTileNames[i]))
            return DashboardTile(i);
    }
    return std::nullopt;
}

} // namespace

QList<DashboardTile> defaultTileOrder()
{
    QList<DashboardTile> order;
    for (std::size_t i = 0; i < kDashboardTileNames.size(); ++i)
        order.append(DashboardTile(i));
    return order;
}

QList<DashboardTile> tileOrderFrom(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QVariantList && stored.typeId() != QMetaType::QStringList)
        return defaultTileOrder();
    QList<DashboardTile> order;
    for (const QVariant& item : stored.toList()) {
        if (item.typeId() != QMetaType::QString)
            return defaultTileOrder();
        if (const std::optional<DashboardTile> tile = tileNamed(item.toString()); tile && !order.contains(*tile))
            order.append(*tile);
    }
    for (DashboardTile tile : defaultTileOrder()) {
        if (!order.contains(tile))
            order.append(tile);
    }
    return order;
}

QStringList tileOrderNames(const QList<DashboardTile>& order)
{
    QStringList names;
    for (DashboardTile tile : order)
        names.append(QLatin1String(kDashboardTileNames[std::size_t(tile)]));
    return names;
}

QList<DashboardTile> tileOrderAfterDrop(QList<DashboardTile> order, qsizetype from, qsizetype dropPosition)
{
    if (from < 0 || from >= order.size())
        return order;
    qsizetype to = std::clamp<qsizetype>(dropPosition, 0, order.size());
    if (from < to)
        --to;
    order.move(from, to);
    return order;
}

bool catalogueDownloadDue(const std::optional<QDateTime>& lastDownload, const QDateTime& now, int autoRefreshHours)
{
    if (!lastDownload)
        return true;
    const QDateTime last = lastDownload->toLocalTime();
    if (last.date() != now.toLocalTime().date())
        return true;
    if (autoRefreshHours <= 0)
        return false;
    return last.secsTo(now) / 3600 >= autoRefreshHours;
}

CacheAgeInfo cacheAgeInfo(const std::optional<QDateTime>& lastDownload, const QDateTime& now, int autoRefreshHours)
{
    if (!lastDownload)
        return {QStringLiteral("Never downloaded"), true};
    const QDateTime last = lastDownload->toLocalTime();
    const qint64 seconds = std::max<qint64>(0, last.secsTo(now));
    const qint64 hours = seconds / 3600;
    const qint64 days = hours / 24;
    const bool stale = autoRefreshHours >= 1 && hours >= autoRefreshHours;
    QString text;
    if (seconds < 60)
        text = QStringLiteral("Updated just now");
    else if (seconds < 3600)
        text = QStringLiteral("Updated %1m ago").arg(seconds / 60);
    else if (hours < 24)
        text = QStringLiteral("Updated %1h ago").arg(hours);
    else if (days == 1)
        text = QStringLiteral("Updated yesterday at ") + last.toString(QStringLiteral("HH:mm"));
    else if (days < 7)
        text = QStringLiteral("Updated %1 days ago").arg(days);
    else
        text = QStringLiteral("Updated ")
            + QLocale(QLocale::English, QLocale::UnitedKingdom).toString(last.date(), QStringLiteral("d MMM"));
    return {text, stale};
}

CatalogueStock catalogueStock(const Catalogue& catalogue)
{
    CatalogueStock stock{int(catalogue.size()), 0};
    for (const ProductRecord& product : catalogue) {
        const bool stocked = std::any_of(product->variants.cbegin(), product->variants.cend(), [](const ProductVariant& v) {
            return std::any_of(v.inventoryLevels.cbegin(), v.inventoryLevels.cend(),
                [](const InventoryLevel& level) { return level.available > 0; });
        });
        stock.inStock += stocked ? 1 : 0;
    }
    return stock;
}

SupplierOrdersSummary supplierOrdersSummary(const QList<SupplierOrder>& orders)
{
    SupplierOrdersSummary summary;
    summary.all = int(orders.size());
    QList<const SupplierOrder*> active;
    for (const SupplierOrder& order : orders) {
        switch (order.status) {
        case SupplierOrderStatus::draft: ++summary.draft; break;
        case SupplierOrderStatus::sent: ++summary.sent; break;
        case SupplierOrderStatus::received:
        case SupplierOrderStatus::partial: ++summary.received; continue;
        }
        active.append(&order);
    }
    const qsizetype shown = std::min<qsizetype>(active.size(), SupplierOrdersSummary::kActiveShown);
    std::partial_sort(active.begin(), active.begin() + shown, active.end(),
        [](const SupplierOrder* a, const SupplierOrder* b) { return a->createdAt > b->createdAt; });
    for (qsizetype i = 0; i < shown; ++i)
        summary.active.append(*active[i]);
    return summary;
}

QHash<QString, QString> supplierNamesById(const QList<Supplier>& suppliers)
{
    QHash<QString, QString> names;
    names.reserve(suppliers.size());
    for (const Supplier& supplier : suppliers)
        names.insert(supplier.id, supplier.name);
    return names;
}

QString supplierShownName(const QHash<QString, QString>& names, const QString& supplierId)
{
    return names.value(supplierId, supplierId);
}

SpotCheckSummary spotCheckSummary(const QList<StockTakeSession>& active, const QList<StockTakeSession>& today)
{
    SpotCheckSummary summary;
    QSet<QString> seen;
    for (const QList<StockTakeSession>* list : {&active, &today}) {
        for (const StockTakeSession& session : *list) {
            if (seen.contains(session.id))
                continue;
            seen.insert(session.id);
            ++summary.sessions;
            summary.done += session.status != StockTakeStatus::inProgress ? 1 : 0;
        }
    }
    return summary;
}

QString spotCheckSubtitle(const SpotCheckSummary& summary)
{
    if (summary.sessions == 0)
        return QStringLiteral("No checks configured for today");
    return QStringLiteral("%1 / %2 location%3 complete")
        .arg(summary.done)
        .arg(summary.sessions)
        .arg(summary.sessions == 1 ? QString() : QStringLiteral("s"));
}

AdminSummary adminSummary(const QList<Invoice>& invoices, const QList<SupplierOrder>& supplierOrders, const QDateTime& now)
{
    AdminSummary summary;
    const QDate today = now.toLocalTime().date();
    const QDate soon = today.addDays(7);
    for (const Invoice& invoice : invoices) {
        if (!isOpen(invoice.status))
            continue;
        if (!invoice.dueDate) {
            ++summary.withoutDueDate;
            continue;
        }
        const QDate due = invoice.dueDate->toLocalTime().date();
        if (due < today) {
            ++summary.overdue;
            summary.overduePence = pence::add(summary.overduePence, pence::fromPounds(invoice.invoiceAmount));
        } else if (due <= soon) {
            ++summary.dueWithinWeek;
        }
    }
    for (const SupplierOrder& order : supplierOrders) {
        if (order.status == SupplierOrderStatus::draft || order.status == SupplierOrderStatus::sent)
            ++summary.pendingSupplierOrders;
    }
    return summary;
}

QString overdueInvoicesText(const AdminSummary& summary)
{
    if (summary.overdue == 0)
        return QStringLiteral("0");
    return QString::number(summary.overdue) + QStringLiteral("  \u00b7  ") + money::total(summary.overduePence);
}

} // namespace ravelin
