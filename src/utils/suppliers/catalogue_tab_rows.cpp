#include "utils/suppliers/catalogue_tab_rows.h"

#include <algorithm>

namespace ravelin {

namespace {

template <typename Filter>
Filter toggledValue(Filter now, Filter chip, Filter off)
{
    return now == chip ? off : chip;
}

bool scorePasses(CatScoreFilter score, const ProductMatch* suggestion)
{
    switch (score) {
    case CatScoreFilter::any:
        return true;
    case CatScoreFilter::none:
        return suggestion == nullptr;
    case CatScoreFilter::low:
        return suggestion && suggestion->confidence == MatchConfidence::low;
    case CatScoreFilter::med:
        return suggestion && suggestion->confidence == MatchConfidence::medium;
    case CatScoreFilter::high:
        return suggestion && suggestion->confidence == MatchConfidence::high;
    }
    return true;
}

bool mappingPasses(CatMappingFilter mapping, CatalogueRowIndex::Marks marks)
{
    switch (mapping) {
    case CatMappingFilter::all:
        return true;
    case CatMappingFilter::mapped:
        return marks.mapped;
    case CatMappingFilter::unmapped:
        return !marks.mapped && !marks.notStocked;
    }
    return true;
}

bool stockPasses(CatStockFilter stock, CatalogueRowIndex::Marks marks)
{
    switch (stock) {
    case CatStockFilter::all:
        return true;
    case CatStockFilter::stocked:
        return !marks.notStocked;
    case CatStockFilter::notStocked:
        return marks.notStocked;
    }
    return true;
}

} // namespace

CatMappingFilter toggled(CatMappingFilter now, CatMappingFilter chip)
{
    return toggledValue(now, chip, CatMappingFilter::all);
}
CatStockFilter toggled(CatStockFilter now, CatStockFilter chip) { return toggledValue(now, chip, CatStockFilter::all); }
CatScoreFilter toggled(CatScoreFilter now, CatScoreFilter chip) { return toggledValue(now, chip, CatScoreFilter::any); }
std::optional<QChar> toggled(std::optional<QChar> now, QChar letter)
{
    if (now == letter)
        return std::nullopt;
    return letter;
}

bool hasRrpToApply(const SupplierProduct& row) { return row.shopifyProductId && row.rrp && *row.rrp > 0; }

CatalogueRowIndex::CatalogueRowIndex(const QList<SupplierProduct>& catalogue, const QString& supplierId)
{
    // Sorted by reference, each row then copied once: moving the large records about
    // would cost more than the comparisons.
    std::vector<const SupplierProduct*> kept;
    for (const SupplierProduct& row : catalogue) {
        if (row.supplierId == supplierId && !row.archived)
            kept.push_back(&row);
    }
    std::stable_sort(kept.begin(), kept.end(),
        [](const SupplierProduct* a, const SupplierProduct* b) { return a->supplierName < b->supplierName; });
    rows_.reserve(qsizetype(kept.size()));
    for (const SupplierProduct* row : kept)
        rows_.append(*row);
    nameEnds_.reserve(rows_.size());
    codeEnds_.reserve(rows_.size());
    upperInitials_.reserve(rows_.size());
    byId_.reserve(rows_.size());
    marks_.reserve(rows_.size());
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const SupplierProduct& row = rows_[i];
        marks_.push_back({row.notStocked, row.shopifyProductId.has_value()});
        lowerNames_.append(row.supplierName.toLower());
        nameEnds_.push_back(lowerNames_.size());
        if (row.supplierCode)
            lowerCodes_.append(row.supplierCode->toLower());
        codeEnds_.push_back(lowerCodes_.size());
        upperInitials_.append(row.supplierName.left(1).toUpper());
        byId_.insert(row.id, i);
        if (!row.notStocked) {
            ++stocked_;
            if (row.shopifyProductId)
                ++mapped_;
        }
    }
}

std::optional<qsizetype> CatalogueRowIndex::indexOf(const QString& id) const
{
    const auto found = byId_.constFind(id);
    if (found == byId_.cend())
        return std::nullopt;
    return *found;
}

CatalogueGroups filterCatalogueRows(
    const CatalogueRowIndex& index, const CatalogueFilter& filter, const QHash<QString, ProductMatch>& suggestions)
{
    const QString query = filter.query.trimmed().toLower();
    const QString letter = filter.letter ? QString(*filter.letter) : QString();
    const QList<SupplierProduct>& rows = index.rows();
    CatalogueGroups groups;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!query.isEmpty() && !index.lowerName(i).contains(query) && !index.lowerCode(i).contains(query))
            continue;
        if (filter.letter && !index.upperInitial(i).startsWith(letter))
            continue;
        const CatalogueRowIndex::Marks marks = index.marks(i);
        if (!mappingPasses(filter.mapping, marks) || !stockPasses(filter.stock, marks))
            continue;
        if (filter.score != CatScoreFilter::any) {
            const auto found = suggestions.constFind(rows[i].id);
            if (!scorePasses(filter.score, found == suggestions.cend() ? nullptr : &*found))
                continue;
        }
        (marks.notStocked ? groups.notStocked : groups.stocked).append(i);
    }
    return groups;
}

QList<CatalogueListEntry> catalogueListEntries(const CatalogueGroups& groups, bool showNotStocked)
{
    QList<CatalogueListEntry> entries;
    entries.reserve(groups.stocked.size() + 1 + (showNotStocked ? groups.notStocked.size() : 0));
    for (qsizetype row : groups.stocked)
        entries.append({CatalogueListEntry::Kind::stockedRow, row});
    if (groups.notStocked.isEmpty())
        return entries;
    entries.append({CatalogueListEntry::Kind::notStockedHeader, -1});
    if (showNotStocked) {
        for (qsizetype row : groups.notStocked)
            entries.append({CatalogueListEntry::Kind::notStockedRow, row});
    }
    return entries;
}

RowSelection::RowSelection(const QStringList& ids)
{
    for (const QString& id : ids)
        set(id, true);
}

void RowSelection::set(const QString& id, bool selected)
{
    if (selected) {
        if (!members_.contains(id)) {
            members_.insert(id);
            order_.append(id);
        }
    } else if (members_.remove(id)) {
        order_.removeOne(id);
    }
}

void RowSelection::clear()
{
    order_.clear();
    members_.clear();
}

bool isSelectable(const SupplierProduct& row, const QHash<QString, ProductMatch>& suggestions)
{
    return suggestions.contains(row.id) || hasRrpToApply(row);
}

RowSelection prunedSelection(
    const RowSelection& selected, const CatalogueRowIndex& index, const QHash<QString, ProductMatch>& suggestions)
{
    RowSelection kept;
    for (const QString& id : selected.ids()) {
        if (suggestions.contains(id)) {
            kept.set(id, true);
            continue;
        }
        const std::optional<qsizetype> place = index.indexOf(id);
        if (place && hasRrpToApply(index.rows()[*place]))
            kept.set(id, true);
    }
    return kept;
}

int selectedWithSuggestion(const RowSelection& selected, const QHash<QString, ProductMatch>& suggestions)
{
    return int(std::count_if(selected.ids().cbegin(), selected.ids().cend(),
        [&](const QString& id) { return suggestions.contains(id); }));
}

QList<SupplierProduct> rrpCandidates(const CatalogueRowIndex& index, const RowSelection& selected)
{
    QList<SupplierProduct> candidates;
    if (selected.isEmpty())
        return candidates;
    for (const SupplierProduct& row : index.rows()) {
        if (selected.contains(row.id) && hasRrpToApply(row))
            candidates.append(row);
    }
    return candidates;
}

HeaderBox headerBoxState(const RowSelection& selected, const QHash<QString, ProductMatch>& suggestions)
{
    if (suggestions.isEmpty())
        return HeaderBox::hidden;
    const bool all = std::all_of(
        suggestions.keyBegin(), suggestions.keyEnd(), [&](const QString& id) { return selected.contains(id); });
    if (all)
        return HeaderBox::ticked;
    return selected.isEmpty() ? HeaderBox::unticked : HeaderBox::partial;
}

RowSelection afterHeaderBox(const RowSelection& selected, const QHash<QString, ProductMatch>& suggestions)
{
    if (headerBoxState(selected, suggestions) == HeaderBox::ticked)
        return {};
    RowSelection next = selected;
    for (auto id = suggestions.keyBegin(); id != suggestions.keyEnd(); ++id)
        next.set(*id, true);
    return next;
}

QString mappedCountText(const CatalogueRowIndex& index)
{
    if (index.stockedCount() == 0)
        return {};
    return QStringLiteral("%1 / %2 mapped").arg(index.mappedCount()).arg(index.stockedCount());
}

QString cacheAgeText(const std::optional<QDateTime>& cachedAt, const QDateTime& now)
{
    if (!cachedAt)
        return QStringLiteral("never synced");
    const qint64 minutes = std::max<qint64>(0, cachedAt->secsTo(now)) / 60;
    if (minutes < 1)
        return QStringLiteral("just now");
    if (minutes < 60)
        return QStringLiteral("%1m ago").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours > 23)
        return QStringLiteral("%1d ago").arg(hours / 24);
    return QStringLiteral("%1h ago").arg(hours);
}

QHash<QString, ProductRecord> productLookup(const Catalogue& products)
{
    QHash<QString, ProductRecord> byId;
    byId.reserve(products.size());
    for (const ProductRecord& product : products)
        byId.insert(product->id, product);
    return byId;
}

} // namespace ravelin
