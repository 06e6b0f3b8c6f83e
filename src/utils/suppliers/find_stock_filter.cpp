#include "utils/suppliers/find_stock_filter.h"

#include <QSet>

#include <algorithm>

namespace ravelin {

namespace {

bool keepsStatus(FindStockStockFilter filter, FindStockStatus status)
{
    switch (filter) {
    case FindStockStockFilter::all:
        return true;
    case FindStockStockFilter::inStock:
        return status == FindStockStatus::inStock;
    case FindStockStockFilter::oos:
        return status == FindStockStatus::oos;
    case FindStockStockFilter::unstocked:
        return status == FindStockStatus::unstocked;
    }
    return true;
}

bool inBand(const FindStockItem& item, const FindStockFilter& filter)
{
    if (!filter.min && !filter.max)
        return true;
    const std::optional<double> value = item.bandValue(filter.basis);
    return value && (!filter.min || *value >= *filter.min) && (!filter.max || *value <= *filter.max);
}

QString searchedText(const FindStockItem& item)
{
    QString text = item.title;
    for (const SupplierOffer& offer : item.offers) {
        text += u'\n' + offer.supplierName + u'\n' + offer.productName;
        if (offer.supplierCode)
            text += u'\n' + *offer.supplierCode;
    }
    return text.toLower();
}

} // namespace

QString findStockStockFilterLabel(FindStockStockFilter filter)
{
    switch (filter) {
    case FindStockStockFilter::all:
        return QStringLiteral("All");
    case FindStockStockFilter::inStock:
        return QStringLiteral("In stock");
    case FindStockStockFilter::oos:
        return QStringLiteral("OOS");
    case FindStockStockFilter::unstocked:
        return QStringLiteral("Unstocked");
    }
    return {};
}

bool FindStockFilter::active() const
{
    return !search.trimmed().isEmpty() || min || max || category || letter || stock != FindStockStockFilter::all;
}

FindStockFilter FindStockFilter::cleared() const
{
    FindStockFilter out;
    out.basis = basis;
    return out;
}

FindStockIndex::FindStockIndex(QList<FindStockItem> items, FindStockSort sort)
    : items_(sortFindStockItems(std::move(items), sort)), sort_(sort)
{
    searched_.reserve(std::size_t(items_.size()));
    initials_.reserve(std::size_t(items_.size()));
    QSet<QString> types;
    for (const FindStockItem& item : std::as_const(items_)) {
        searched_.push_back(searchedText(item));
        const QString upper = item.title.left(2).toUpper();
        initials_.push_back(upper.isEmpty() ? QChar() : upper.front());
        if (item.productType && !item.productType->isEmpty())
            types.insert(*item.productType);
    }
    categories_ = types.values();
    std::sort(categories_.begin(), categories_.end());
}

QList<qsizetype> FindStockIndex::filtered(const FindStockFilter& filter) const
{
    const QString search = filter.search.trimmed().toLower();
    QList<qsizetype> kept;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const FindStockItem& item = items_[i];
        if (!keepsStatus(filter.stock, item.status))
            continue;
        if (filter.letter && initials_[std::size_t(i)] != *filter.letter)
            continue;
        if (filter.category && item.productType != filter.category)
            continue;
        if (!inBand(item, filter))
            continue;
        if (!search.isEmpty() && !searched_[std::size_t(i)].contains(search))
            continue;
        kept.append(i);
    }
    return kept;
}

} // namespace ravelin
