/*
 * Decides which lines of the restock list are shown, selected together and transferred, and in
 * which order. SuggestionIndex reads each line's text once into keys; the filters and sorts then
 * work on those keys and refer to lines by their position in the list. List and index must
 * therefore stay in step: the constructor covers the whole list, and extend must follow when lines
 * are added at the end. Sorted automatic lines come from the cached automaticOrder, hand-added
 * ones straight from the list.
 */
#include "utils/stock/suggestion_view.h"

#include "utils/export_service/document_formats.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace ravelin::restock {

namespace {

const QString kOther = QStringLiteral("Other");

const QRegularExpression& sizePattern()
{
    // Takes a whole number or a decimal directly before "cl": "2.5cl" captures 2.5 and "75CL"
    // captures 75, while "70 cl" with a blank does not match. The look-behind stops a match from
    // starting inside a longer number.
    static const QRegularExpression pattern(
        QStringLiteral("(?<!\\d)(\\d+\\.?\\d*)cl\\b"), QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// A size written on its own: no digit or point before it, no letter after it.
const QRegularExpression& sizeTokenPattern()
{
    // Has no case option, so it must be given lower-case text: "70CL" would not match.
    static const QRegularExpression pattern(QStringLiteral("(?<![\\d.])\\d+(?:\\.\\d+)?cl(?![a-z])"));
    return pattern;
}

QString lineText(const QString& variantTitle, const QString& productTitle)
{
    // The variant title goes first, so its size wins when both titles hold one. The blank keeps a
    // variant "6" and a product "75cl Red" from running together as "675cl".
    return variantTitle + QLatin1Char(' ') + productTitle;
}

QStringList sizeTokens(const QString& lowered)
{
    QStringList tokens;
    QRegularExpressionMatchIterator it = sizeTokenPattern().globalMatch(lowered);
    while (it.hasNext()) {
        const QString token = it.next().captured(0);
        if (!tokens.contains(token))
            tokens.append(token);
    }
    return tokens;
}

int orderSlot(std::optional<NameSort> nameSort, std::optional<SizeSort> sizeSort)
{
    // 0 stands for no sort, so each part runs from 0 to 2 and the slot from 0 to 8, the nine
    // places of orders_. Name az with size desc gives 1 * 3 + 1 = 4. Another enumerator would need
    // a larger array.
    const int name = nameSort ? int(*nameSort) + 1 : 0;
    const int size = sizeSort ? int(*sizeSort) + 1 : 0;
    return name * 3 + size;
}

bool reasonShown(RestockReason reason, const SuggestionFilters& filters)
{
    switch (reason) {
    case RestockReason::outOfStock:
        return filters.showOutOfStock;
    case RestockReason::recentlySold:
        return filters.showRecentlySold;
    case RestockReason::belowMinStock:
        return filters.showBelowMinStock;
    case RestockReason::manual:
        return true;
    }
    return true;
}

QStringList lowered(const QStringList& sizes)
{
    QStringList out;
    out.reserve(sizes.size());
    for (const QString& size : sizes)
        out.append(size.toLower());
    return out;
}

// Whether an automatic line passes the type and size filters.
bool passes(qsizetype line, const SuggestionIndex& index, const SuggestionFilters& filters, const QStringList& sizes)
{
    // A line without a product type has an empty one here, so a filter of "Other" finds only lines
    // whose type is literally that, not the untyped lines shown under the same sub-header.
    if (filters.categoryFilter && index.productType(line) != *filters.categoryFilter)
        return false;
    return sizes.isEmpty() || index.hasAnySize(line, sizes);
}

} // namespace

const QStringList& restockSizeChips()
{
    // Written just as sizeTokens yields them, because sizes are compared as text: a chip "70.0cl"
    // would not find "70cl".
    static const QStringList chips{QStringLiteral("100cl"), QStringLiteral("75cl"), QStringLiteral("70cl"),
        QStringLiteral("50cl"), QStringLiteral("20cl"), QStringLiteral("5cl"), QStringLiteral("3cl"),
        QStringLiteral("2.5cl")};
    return chips;
}

std::optional<double> lineSizeCl(const QString& variantTitle, const QString& productTitle)
{
    const QRegularExpressionMatch match = sizePattern().match(lineText(variantTitle, productTitle));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double size = match.captured(1).toDouble(&ok);
    return ok ? std::optional<double>(size) : std::nullopt;
}

bool lineHasSize(const QString& variantTitle, const QString& productTitle, const QString& size)
{
    return sizeTokens(lineText(variantTitle, productTitle).toLower()).contains(size.toLower());
}

SuggestionIndex::Keys SuggestionIndex::keysOf(const SuggestedItem& line)
{
    Keys keys;
    keys.label = itemLabel(line.product->title, line.variant.title);
    keys.productType = line.product->productType.value_or(QString());
    keys.sizes = sizeTokens(lineText(line.variant.title, line.product->title).toLower());
    if (const std::optional<double> size = lineSizeCl(line.variant.title, line.product->title)) {
        keys.sized = true;
        keys.sizeCl = *size;
    }
    keys.automatic = line.reason != RestockReason::manual;
    return keys;
}

SuggestionIndex::SuggestionIndex(const QList<SuggestedItem>& lines)
{
    keys_.reserve(lines.size());
    for (const SuggestedItem& line : lines)
        keys_.append(keysOf(line));
    // Title ranks: equal titles share a rank, so a rank comparison is the titles'.
    QList<int> byTitle;
    for (int i = 0; i < keys_.size(); ++i) {
        if (keys_[i].automatic)
            byTitle.append(i);
    }
    std::stable_sort(byTitle.begin(), byTitle.end(),
        [&](int a, int b) { return lines[a].product->title < lines[b].product->title; });
    // Starts at -1 so that the first title gets 0: Ale, Gin, Gin become 0, 1, 1.
    int rank = -1;
    const QString* previous = nullptr;
    for (const int i : byTitle) {
        const QString& title = lines[i].product->title;
        if (!previous || *previous != title)
            ++rank;
        keys_[i].titleRank = rank;
        previous = &title;
    }
    QStringList types;
    for (const Keys& keys : std::as_const(keys_)) {
        if (keys.automatic && !keys.productType.isEmpty())
            types.append(keys.productType);
    }
    // std::unique drops only neighbouring repeats, so the sort has to come first.
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    types_ = std::move(types);
}

void SuggestionIndex::extend(const QList<SuggestedItem>& lines)
{
    // Starts after the last line already keyed, so a call with nothing new does nothing. types_
    // and the cached orders are left as they are, which is right only while the added lines are
    // not automatic.
    for (qsizetype i = keys_.size(); i < lines.size(); ++i) {
        Keys keys = keysOf(lines[i]);
        keys.automatic = false; // never sorted: only the generation makes automatic lines
        keys_.append(std::move(keys));
    }
}

std::optional<double> SuggestionIndex::sizeCl(qsizetype line) const
{
    const Keys& keys = keys_[line];
    return keys.sized ? std::optional<double>(keys.sizeCl) : std::nullopt;
}

bool SuggestionIndex::hasAnySize(qsizetype line, const QStringList& loweredSizes) const
{
    const QStringList& sizes = keys_[line].sizes;
    for (const QString& size : loweredSizes) {
        if (sizes.contains(size))
            return true;
    }
    return false;
}

const QList<int>& SuggestionIndex::automaticOrder(std::optional<NameSort> nameSort, std::optional<SizeSort> sizeSort) const
{
    // Filled on first use and kept, although the method is const, so two threads must not call it
    // on one index at the same time. The returned reference points into this slot.
    std::optional<QList<int>>& slot = orders_[size_t(orderSlot(nameSort, sizeSort))];
    if (slot)
        return *slot;
    QList<int> order;
    for (int i = 0; i < keys_.size(); ++i) {
        if (keys_[i].automatic)
            order.append(i);
    }
    if (nameSort || sizeSort) {
        const bool descendingTitles = nameSort == NameSort::za;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const Keys& x = keys_[a];
            const Keys& y = keys_[b];
            // Size decides before title. A line with a size precedes one without in both
            // directions: 70, 75 and none sort as 75, 70, none or as 70, 75, none. Two lines
            // without a size go straight on to their titles.
            if (sizeSort && (x.sized || y.sized)) {
                if (x.sized != y.sized)
                    return x.sized;
                if (x.sizeCl != y.sizeCl)
                    return *sizeSort == SizeSort::asc ? x.sizeCl < y.sizeCl : x.sizeCl > y.sizeCl;
            }
            // Also breaks ties between equal sizes, so a size sort without a name sort still runs
            // A to Z within each size. Equal titles keep their list order through the stable sort.
            return descendingTitles ? x.titleRank > y.titleRank : x.titleRank < y.titleRank;
        });
    }
    slot = std::move(order);
    return *slot;
}

QList<SuggestionRow> suggestionRows(
    const QList<SuggestedItem>& lines, const SuggestionIndex& index, const SuggestionFilters& filters)
{
    const QStringList sizes = lowered(filters.selectedSizes);
    std::array<QList<int>, 4> sections;
    for (const int i : index.automaticOrder(filters.nameSort, filters.sizeSort)) {
        const SuggestedItem& line = lines[i];
        if (!reasonShown(line.reason, filters) || !passes(i, index, filters, sizes))
            continue;
        // The position is the section's value in SuggestionSection, which the cast below relies
        // on. An automatic reason other than the first two falls to 2.
        sections[size_t(line.reason == RestockReason::outOfStock ? 0
                : line.reason == RestockReason::recentlySold     ? 1
                                                                 : 2)]
            .append(i);
    }
    // Read from the list, as automaticOrder leaves hand-added lines out; no filter or switch
    // applies to them.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].reason == RestockReason::manual)
            sections[3].append(i);
    }
    QList<SuggestionRow> rows;
    for (size_t s = 0; s < sections.size(); ++s) {
        const QList<int>& members = sections[s];
        if (members.isEmpty())
            continue;
        const auto section = SuggestionSection(s);
        rows.append({SuggestionRow::Kind::section, section, -1, QString(), int(members.size())});
        if (!filters.groupByType || section == SuggestionSection::manual) {
            for (const int i : members)
                rows.append({SuggestionRow::Kind::line, section, i, QString(), 0});
            continue;
        }
        // The map puts the types in code-unit order, and appending keeps the sorted order of the
        // lines within each type.
        QMap<QString, QList<int>> groups;
        QList<int> other;
        for (const int i : members) {
            // A missing type and one spelled "Other" share a single group, so that sub-header
            // cannot appear twice in a section.
            const QString& type = index.productType(i);
            if (type.isEmpty() || type == kOther)
                other.append(i);
            else
                groups[type].append(i);
        }
        if (!other.isEmpty())
            groups.insert(QString(), other); // placed last below
        auto put = [&](const QString& type, const QList<int>& group) {
            rows.append({SuggestionRow::Kind::type, section, -1, type, int(group.size())});
            for (const int i : group)
                rows.append({SuggestionRow::Kind::line, section, i, QString(), 0});
        };
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            if (!it.key().isEmpty())
                put(it.key(), it.value());
        }
        // Put after the loop, so it stands last even behind a type such as "Wine".
        if (!other.isEmpty())
            put(kOther, other);
    }
    return rows;
}

QList<int> visibleGeneratedLines(
    const QList<SuggestedItem>& lines, const SuggestionIndex& index, const SuggestionFilters& filters, int month)
{
    const QStringList sizes = lowered(filters.selectedSizes);
    // Months count from 1, and November already uses the December maximum.
    const bool christmas = month == 11 || month == 12;
    QList<int> visible;
    for (int i = 0; i < lines.size(); ++i) {
        const SuggestedItem& line = lines[i];
        if (line.reason == RestockReason::manual || !passes(i, index, filters, sizes) || !reasonShown(line.reason, filters))
            continue;
        // Compares with the maximum as edited, so a change counts without being saved: with a
        // maximum of 6, stock of 6 drops the line and 5 keeps it.
        if (filters.hideOverstockedSold && line.reason == RestockReason::recentlySold
            && line.toStock >= (christmas ? line.editedMaxDecember : line.editedMaxNormal))
            continue;
        visible.append(i);
    }
    return visible;
}

QList<int> transferLineIndexes(
    const QList<SuggestedItem>& lines, const SuggestionIndex& index, const SuggestionFilters& filters)
{
    QList<int> chosen;
    // Only the two sorts are taken from the filters, so a selected line hidden by a size, type or
    // reason filter is still transferred.
    for (const int i : index.automaticOrder(filters.nameSort, filters.sizeSort)) {
        if (lines[i].included && lines[i].quantity >= 1)
            chosen.append(i);
    }
    for (int i = 0; i < lines.size(); ++i) {
        const SuggestedItem& line = lines[i];
        if (line.reason == RestockReason::manual && line.included && line.quantity >= 1)
            chosen.append(i);
    }
    return chosen;
}

QString itemCount(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

} // namespace ravelin::restock
