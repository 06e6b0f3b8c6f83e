#include "utils/orders/customer_list_index.h"

#include "utils/orders/fake_account_detector.h"
#include "utils/orders/phone_search.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace ravelin {

const std::vector<CustomerSort>& customerSorts()
{
    static const std::vector<CustomerSort> sorts{CustomerSort::nameAZ, CustomerSort::nameZA, CustomerSort::mostOrders,
        CustomerSort::topSpend, CustomerSort::newest, CustomerSort::oldest};
    return sorts;
}

QString customerSortLabel(CustomerSort sort)
{
    switch (sort) {
    case CustomerSort::nameAZ:
        return QStringLiteral("A\u2013Z");
    case CustomerSort::nameZA:
        return QStringLiteral("Z\u2013A");
    case CustomerSort::mostOrders:
        return QStringLiteral("Most orders");
    case CustomerSort::topSpend:
        return QStringLiteral("Top spend");
    case CustomerSort::newest:
        return QStringLiteral("Newest");
    case CustomerSort::oldest:
        return QStringLiteral("Oldest");
    }
    return QString();
}

CustomerListIndex::CustomerListIndex(QList<ShopifyCustomer> customers) : customers_(std::move(customers))
{
    keys_.reserve(size_t(customers_.size()));
    for (const ShopifyCustomer& customer : std::as_const(customers_)) {
        Keys keys;
        keys.name = customer.displayName.toLower();
        keys.email = customer.email.value_or(QString()).toLower();
        keys.phone = normalisePhoneForSearch(customer.phone.value_or(QString()));
        const QString upper = customer.displayName.left(2).toUpper();
        keys.initial = upper.isEmpty() ? QChar() : upper.front();
        bool ok = false;
        const double spend = customer.amountSpent.toDouble(&ok);
        keys.spend = ok ? spend : 0;
        keys.reasons = FakeAccountDetector::reasons(customer);
        keys_.push_back(std::move(keys));
    }
}

std::vector<int> CustomerListIndex::sorted(CustomerSort sort) const
{
    std::vector<int> rows(size_t(customers_.size()));
    std::iota(rows.begin(), rows.end(), 0);
    const auto by = [&](auto before) { std::stable_sort(rows.begin(), rows.end(), before); };
    switch (sort) {
    case CustomerSort::nameAZ:
        by([&](int a, int b) { return customers_[a].displayName < customers_[b].displayName; });
        break;
    case CustomerSort::nameZA:
        by([&](int a, int b) { return customers_[b].displayName < customers_[a].displayName; });
        break;
    case CustomerSort::mostOrders:
        by([&](int a, int b) { return customers_[a].numberOfOrders > customers_[b].numberOfOrders; });
        break;
    case CustomerSort::topSpend:
        by([&](int a, int b) { return keys_[size_t(a)].spend > keys_[size_t(b)].spend; });
        break;
    case CustomerSort::newest:
        by([&](int a, int b) { return customers_[a].createdAt > customers_[b].createdAt; });
        break;
    case CustomerSort::oldest:
        by([&](int a, int b) { return customers_[a].createdAt < customers_[b].createdAt; });
        break;
    }
    return rows;
}

std::vector<int> CustomerListIndex::filtered(const std::vector<int>& order, const CustomerFilter& filter) const
{
    const QString search = filter.search.toLower();
    const QString digits = phoneSearchDigits(filter.search);
    std::vector<int> rows;
    rows.reserve(order.size());
    for (const int row : order) {
        const ShopifyCustomer& customer = customers_[row];
        const Keys& keys = keys_[size_t(row)];
        if (filter.noOrders && customer.numberOfOrders != 0)
            continue;
        if (filter.suspicious && keys.reasons.isEmpty())
            continue;
        if (filter.noEmail && !keys.email.isEmpty())
            continue;
        if (filter.letter && keys.initial != *filter.letter)
            continue;
        if (!search.isEmpty() && !keys.name.contains(search) && !keys.email.contains(search)
            && (digits.isEmpty() || keys.phone.isEmpty() || !keys.phone.contains(digits)))
            continue;
        rows.push_back(row);
    }
    return rows;
}

} // namespace ravelin
