#include "utils/purchasing/purchase_order_cards.h"

#include "utils/money_text.h"
#include "utils/pence.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <vector>

namespace ravelin {

namespace {

// "d MMM yyyy" of each day once: a list's orders fall on far fewer days than there are
// orders.
class DayTexts {
public:
    const QString& of(QDate day)
    {
        const qint64 key = day.isValid() ? day.toJulianDay() : std::numeric_limits<qint64>::min();
        auto found = texts_.constFind(key);
        if (found == texts_.cend())
            found = texts_.insert(key, english_.toString(day, QStringLiteral("d MMM yyyy")));
        return *found;
    }

private:
    const QLocale english_{QLocale::English, QLocale::UnitedKingdom};
    QHash<qint64, QString> texts_;
};

QString dateLineOf(const QString& day, qsizetype lines)
{
    const QString count = QString::number(lines);
    QString text;
    text.reserve(day.size() + count.size() + 9);
    text += day;
    text += QStringLiteral(" · ");
    text += count;
    text += lines == 1 ? QStringLiteral(" line") : QStringLiteral(" lines");
    return text;
}

} // namespace

QList<PurchaseOrderCard> purchaseOrderCards(
    const QList<SupplierOrder>& orders, const QList<Supplier>& suppliers, std::optional<SupplierOrderStatus> filter)
{
    QHash<QString, QString> names;
    for (const Supplier& supplier : suppliers) {
        if (!names.contains(supplier.id))
            names.insert(supplier.id, supplier.name);
    }
    const QString unknown = QStringLiteral("Unknown supplier");
    // The cards are made in the orders' own order, each order read once where it lies,
    // then put newest first by the creation times kept beside them; orders made at one
    // time keep their order.
    DayTexts days;
    std::vector<PurchaseOrderCard> made;
    std::vector<std::pair<QDateTime, size_t>> newestFirst;
    made.reserve(size_t(orders.size()));
    newestFirst.reserve(size_t(orders.size()));
    for (const SupplierOrder& order : orders) {
        if (filter && order.status != *filter)
            continue;
        const QDateTime& when = order.sentAt ? *order.sentAt : order.createdAt;
        newestFirst.emplace_back(order.createdAt, made.size());
        made.push_back({order.id, names.value(order.supplierId, unknown), dateLineOf(days.of(when.date()), order.lines.size()),
            order.notes.value_or(QString()), money::pounds(pence::fromPounds(order.totalCost())), order.status});
    }
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
        [](const std::pair<QDateTime, size_t>& a, const std::pair<QDateTime, size_t>& b) { return a.first > b.first; });
    QList<PurchaseOrderCard> cards;
    cards.reserve(qsizetype(made.size()));
    for (const auto& [key, at] : newestFirst)
        cards.append(std::move(made[at]));
    return cards;
}

} // namespace ravelin
