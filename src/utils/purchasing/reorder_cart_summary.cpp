#include "utils/purchasing/reorder_cart_summary.h"

#include "utils/money_text.h"
#include "utils/pence.h"

#include <algorithm>

namespace ravelin {

namespace {

bool perBottle(const SupplierOrderLine& line) { return line.packSize == 1; }

} // namespace

qint64 cartLineSubtotal(const SupplierOrderLine& line) { return pence::fromPounds(line.casesOrdered * line.unitPrice); }

qint64 cartTotal(const QList<SupplierOrderLine>& lines)
{
    qint64 total = 0;
    for (const SupplierOrderLine& line : lines)
        total = pence::add(total, cartLineSubtotal(line));
    return total;
}

QString productCountText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" product") : QStringLiteral(" products"));
}

QString cartBannerText(const QList<SupplierOrderLine>& lines)
{
    qint64 quantity = 0;
    for (const SupplierOrderLine& line : lines)
        quantity += line.casesOrdered;
    const bool items = std::any_of(lines.cbegin(), lines.cend(), perBottle);
    QString unit;
    if (items)
        unit = quantity == 1 ? QStringLiteral("item") : QStringLiteral("items");
    else
        unit = quantity == 1 ? QStringLiteral("case") : QStringLiteral("cases");
    return QStringLiteral("Reorder cart: ") + productCountText(lines.size()) + QStringLiteral(" · ")
        + QString::number(quantity) + u' ' + unit + QStringLiteral(" · ") + money::pounds(cartTotal(lines));
}

QString cartLineTitle(const SupplierOrderLine& line)
{
    return line.title();
}

QString cartLineDetail(const SupplierOrderLine& line)
{
    const QString price = money::pounds(pence::fromPounds(line.unitPrice));
    const QString subtotal = QStringLiteral("subtotal ") + money::pounds(cartLineSubtotal(line));
    if (perBottle(line))
        return price + QStringLiteral("/btl · ") + subtotal;
    return price + QStringLiteral("/cs · ") + QString::number(line.packSize) + QStringLiteral(" btl/cs · ") + subtotal;
}

} // namespace ravelin
