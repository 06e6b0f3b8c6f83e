#include "utils/sales/sales_report.h"

#include "utils/cost_estimate.h"
#include "utils/pence.h"
#include "utils/prefetch.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace ravelin {

namespace {

const QString kReportDefaultTitle = QStringLiteral("Default Title");
const QString kUncategorised = QStringLiteral("Uncategorised");
const QString kUnknownVendor = QStringLiteral("Unknown");
constexpr std::array<const char*, 3> kStreamLabels = {"Shop", "Bar", "Online"};

const QString& orEmpty(const std::optional<QString>& text)
{
    static const QString empty;
    return text ? *text : empty;
}

struct LineAmounts {
    qint64 units = 0;
    qint64 revenue = 0;
    qint64 cost = 0;
    qint64 discounts = 0;
    qint64 revenueExVat = 0;
};

void addTo(SalesGroup& group, const LineAmounts& line)
{
    group.units = pence::add(group.units, line.units);
    group.revenuePence = pence::add(group.revenuePence, line.revenue);
    group.costPence = pence::add(group.costPence, line.cost);
    group.discountsPence = pence::add(group.discountsPence, line.discounts);
    group.revenueExVatPence = pence::add(group.revenueExVatPence, line.revenueExVat);
}

// The places of a breakdown's groups by their keys: open addressing over the keys'
// hashes and texts, so a key is hashed once whether it is found or then added, and a key
// sharing its text with its group's (as the lines of one variant often do) is matched
// without reading it.
class ReportKeyIndex {
public:
    // Where a key was looked for: its group's place (-1 for none) and where it would go.
    struct Probe {
        size_t hash = 0;
        size_t slot = 0;
        int place = -1;
    };

    // Starts loading where find would first look for the key; only a hint.
    void prefetchSlotOf(QStringView key) const
    {
        if (!slots_.empty())
            prefetch(&slots_[qHash(key, size_t(QHashSeed::globalSeed())) & (slots_.size() - 1)]);
    }

    Probe find(QStringView key) const
    {
        Probe probe{qHash(key, size_t(QHashSeed::globalSeed()))};
        if (slots_.empty())
            return probe;
        const size_t mask = slots_.size() - 1;
        for (size_t at = probe.hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.place < 0) {
                probe.slot = at;
                return probe;
            }
            if (slot.hash == probe.hash && slot.size == key.size()
                && (slot.data == key.data() || QStringView(slot.data, slot.size) == key)) {
                probe.place = slot.place;
                return probe;
            }
        }
    }

    // Adds the key (whose text outlives the index) where the probe found no group.
    void insert(const Probe& probe, QStringView key, int place)
    {
        const Slot added{key.data(), probe.hash, int(key.size()), place};
        if ((count_ + 1) * 2 > slots_.size()) {
            rehash(std::max<size_t>(16, slots_.size() * 2));
            put(added);
        } else {
            slots_[probe.slot] = added;
        }
        ++count_;
    }

private:
    struct Slot {
        const QChar* data = nullptr;
        size_t hash = 0;
        int size = 0;
        int place = -1;
    };

    void put(const Slot& slot)
    {
        const size_t mask = slots_.size() - 1;
        size_t at = slot.hash & mask;
        while (slots_[at].place >= 0)
            at = (at + 1) & mask;
        slots_[at] = slot;
    }

    void rehash(size_t capacity)
    {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.place >= 0)
                put(slot);
        }
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
};

// One breakdown while it is built: its groups in the order first seen, and for each the
// last order counted, so an order with several lines in a group counts once. A group is
// found by its key once and then added to by its place. The sums are kept apart from
// the texts, so adding a line touches only its group's few numbers.
class GroupsBuilder {
public:
    // Room for the groups' texts and sums (the index grows as keys come).
    void reserve(qsizetype groups)
    {
        texts_.reserve(groups);
        sums_.reserve(size_t(groups));
    }

    // Where the key's group is, if it has one (place -1 while it has none); with the
    // group's sums asked for at once, as a line found there adds to them.
    ReportKeyIndex::Probe find(const QString& key) const
    {
        const ReportKeyIndex::Probe probe = index_.find(QStringView(key));
        if (probe.place >= 0)
            prefetch(&sums_[size_t(probe.place)]);
        return probe;
    }
    // Starts loading where find would look for the key; only a hint.
    void prefetchPlaceOf(const QString& key) const { index_.prefetchSlotOf(QStringView(key)); }

    // The place of a new group of the key, where `find` found none.
    int make(const ReportKeyIndex::Probe& probe, const QString& key, QString label, const std::optional<QString>& subLabel)
    {
        texts_.append(Texts{key, std::move(label), subLabel});
        sums_.emplace_back();
        const int place = int(texts_.size() - 1);
        index_.insert(probe, QStringView(texts_.back().key), place);
        return place;
    }

    // The place of the key's group, made with the label `label` gives (called only then).
    template <typename Label>
    int placeOf(const QString& key, Label label, const std::optional<QString>& subLabel)
    {
        const ReportKeyIndex::Probe probe = find(key);
        return probe.place >= 0 ? probe.place : make(probe, key, label(), subLabel);
    }

    void add(int place, const LineAmounts& line, int order)
    {
        Sums& sums = sums_[size_t(place)];
        if (sums.lastOrder != order) {
            sums.lastOrder = order;
            ++sums.orders;
        }
        sums.units = pence::add(sums.units, line.units);
        sums.revenue = pence::add(sums.revenue, line.revenue);
        sums.cost = pence::add(sums.cost, line.cost);
        sums.discounts = pence::add(sums.discounts, line.discounts);
        sums.revenueExVat = pence::add(sums.revenueExVat, line.revenueExVat);
    }

    // Highest revenue first, groups of equal revenue in the order first seen.
    QList<SalesGroup> ranked() &&
    {
        std::vector<std::pair<qint64, int>> order;
        order.reserve(sums_.size());
        for (size_t i = 0; i < sums_.size(); ++i)
            order.emplace_back(sums_[i].revenue, int(i));
        std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
        QList<SalesGroup> ranked;
        ranked.reserve(texts_.size());
        for (size_t k = 0; k < order.size(); ++k) {
            // The groups are read in revenue order, scattered: each loaded a few ahead.
            if (k + kPrefetchFar < order.size()) {
                const int ahead = order[k + kPrefetchFar].second;
                prefetch(&texts_[ahead]);
                prefetch(&sums_[size_t(ahead)]);
            }
            ranked.append(groupAt(order[k].second));
        }
        return ranked;
    }

    QList<SalesGroup> byKey() &&
    {
        std::vector<int> order(sums_.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [this](int a, int b) { return texts_[a].key < texts_[b].key; });
        QList<SalesGroup> sorted;
        sorted.reserve(texts_.size());
        for (const int i : order)
            sorted.append(groupAt(i));
        return sorted;
    }

private:
    struct Texts {
        QString key;
        QString label;
        std::optional<QString> subLabel;
    };
    struct Sums {
        qint64 units = 0;
        qint64 revenue = 0;
        qint64 cost = 0;
        qint64 discounts = 0;
        qint64 orders = 0;
        qint64 revenueExVat = 0;
        int lastOrder = -1;
    };

    // The group at the place, its texts moved out.
    SalesGroup groupAt(int place)
    {
        Texts& texts = texts_[place];
        const Sums& sums = sums_[size_t(place)];
        return SalesGroup{std::move(texts.key), std::move(texts.label), std::move(texts.subLabel), sums.units,
            sums.revenue, sums.cost, sums.discounts, sums.orders, sums.revenueExVat};
    }

    // By the groups' own keys, whose text stays put as the list grows.
    ReportKeyIndex index_;
    QList<Texts> texts_;
    std::vector<Sums> sums_;
};

const QString& categoryOf(const SalesLineMeta& meta, const OrderLineItem& line)
{
    if (meta.productType && !meta.productType->isEmpty())
        return *meta.productType;
    if (line.productType && !line.productType->isEmpty())
        return *line.productType;
    return kUncategorised;
}

const QString& vendorOf(const SalesLineMeta& meta)
{
    return meta.vendor && !meta.vendor->isEmpty() ? *meta.vendor : kUnknownVendor;
}

QString productLabel(const QString& title, const QString& variant)
{
    if (variant.isEmpty() || variant == kReportDefaultTitle)
        return title;
    return title + QStringLiteral(" \u00b7 ") + variant;
}

const QString& productKey(const OrderLineItem& line)
{
    if (line.sku && !line.sku->isEmpty())
        return *line.sku;
    if (line.variantId && !line.variantId->isEmpty())
        return *line.variantId;
    return line.title;
}

bool isFulfilled(const ShopifyOrder& order)
{
    return order.displayFulfillmentStatus.compare(QLatin1String("FULFILLED"), Qt::CaseInsensitive) == 0;
}

} // namespace

size_t SalesLineMetaLookup::hashOf(QStringView id) { return qHash(id, size_t(QHashSeed::globalSeed())); }

template <typename Same>
const SalesLineMetaLookup::Variant* SalesLineMetaLookup::probe(QStringView id, Same same) const
{
    if (slots_.empty())
        return nullptr;
    const size_t hash = hashOf(id);
    const auto tag = quint32(hash >> 32);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.place < 0)
            return nullptr;
        if (slot.tag == tag && same(variants_[slot.place]))
            return &variants_[slot.place];
    }
}

const SalesLineMetaLookup::Variant* SalesLineMetaLookup::find(QStringView variantId) const
{
    return probe(variantId, [variantId](const Variant& variant) { return variant.id == variantId; });
}

const SalesLineMetaLookup::Variant* SalesLineMetaLookup::likelyVariant(QStringView id) const
{
    return probe(id, [](const Variant&) { return true; });
}

void SalesLineMetaLookup::prefetchSlotOf(QStringView variantId) const
{
    if (!slots_.empty())
        prefetch(&slots_[hashOf(variantId) & (slots_.size() - 1)]);
}

void SalesLineMetaLookup::prefetchVariantOf(QStringView variantId) const
{
    if (const Variant* variant = likelyVariant(variantId)) {
        // Every cache line it spans.
        const char* const first = reinterpret_cast<const char*>(variant);
        for (const char* byte = first; byte < first + sizeof(Variant); byte += kCacheLineBytes)
            prefetch(byte);
    }
}

void SalesLineMetaLookup::prefetchLabelOf(QStringView variantId) const
{
    // A label's shared count lies just before its text.
    if (const Variant* variant = likelyVariant(variantId))
        prefetch(reinterpret_cast<const char*>(variant->label.constData()) - sizeof(QArrayData));
}

SalesLineMetaLookup salesLineMetaLookup(
    const Catalogue& catalogue, const BarIdentity& barIdentity, const BarPricingConfig& barPricing)
{
    const BarMatcher bar(barIdentity);
    SalesLineMetaLookup lookup;
    lookup.barIdentity_ = barIdentity;
    qsizetype count = 0;
    for (const ProductRecord& product : catalogue)
        count += product->variants.size();
    lookup.variants_.reserve(count);
    // At most half full, so a search soon meets an empty slot.
    size_t capacity = 16;
    while (capacity < size_t(count) * 2)
        capacity *= 2;
    lookup.slots_.assign(capacity, {});
    const size_t mask = capacity - 1;
    QHash<QString, int> categories, vendors;
    auto placeIn = [](QHash<QString, int>& places, QStringList& texts, const QString& text) {
        auto found = places.constFind(text);
        if (found == places.constEnd()) {
            found = places.insert(text, int(texts.size()));
            texts.append(text);
        }
        return *found;
    };
    for (const ProductRecord& product : catalogue) {
        const bool barTagged = bar.hasBarTag(product->tags);
        const bool titleIsBar = bar.isBarTitle(product->title);
        const int category = product->productType && !product->productType->isEmpty()
            ? placeIn(categories, lookup.categories_, *product->productType)
            : -1;
        for (const ProductVariant& variant : product->variants) {
            const double price = poundsOf(variant.price);
            const double unitCost = variant.unitCost ? *variant.unitCost
                                                     : estimateCostFromPrice(price, titleIsBar || barTagged, barPricing).value_or(0);
            SalesLineMetaLookup::Variant entry{variant.id, productLabel(product->title, variant.title), product->title, barTagged,
                titleIsBar, category, -1, SalesLineMeta{product->productType, product->tags, unitCost, product->vendor}, variant.title};
            entry.vendor = placeIn(vendors, lookup.vendors_, vendorOf(entry.meta));
            const size_t hash = SalesLineMetaLookup::hashOf(variant.id);
            const auto tag = quint32(hash >> 32);
            for (size_t at = hash & mask;; at = (at + 1) & mask) {
                SalesLineMetaLookup::Slot& slot = lookup.slots_[at];
                if (slot.place < 0) {
                    slot = {tag, int(lookup.variants_.size())};
                    lookup.variants_.append(std::move(entry));
                    break;
                }
                if (slot.tag == tag && lookup.variants_[slot.place].id == variant.id) {
                    lookup.variants_[slot.place] = std::move(entry);
                    break;
                }
            }
        }
    }
    return lookup;
}

SalesLineMeta salesLineMetaFor(const OrderLineItem& line, const SalesLineMetaLookup& lookup,
    const BarMatcher& bar, const BarPricingConfig& barPricing)
{
    if (line.variantId) {
        if (const SalesLineMetaLookup::Variant* variant = lookup.find(*line.variantId))
            return variant->meta;
    }
    const double price = double(soldUnitPence(line)) / 100;
    return SalesLineMeta{line.productType, {},
        estimateCostFromPrice(price, bar.isBarTitle(line.title), barPricing).value_or(0), std::nullopt};
}

namespace {

bool sameReportText(QStringView a, QStringView b)
{
    return a.data() == b.data() ? a.size() == b.size() : a == b;
}

// What one build remembers of a product group's variant, taken from the catalogue's
// lookup at the group's first line and again whenever a line of another variant comes:
// its entry (read in place), whether it is tagged for the bar and the bar check of the
// title last seen.
struct ReportVariantFacts {
    QStringView variantId;
    const SalesLineMetaLookup::Variant* variant = nullptr; // none: the line's meta is worked out each time
    bool barTagged = false;
    QStringView checkedTitle;
    bool titleChecked = false;
    bool titleIsBar = false;
};

// The lines' meta, each a call of the function given; nothing is remembered, since what
// the function gives may depend on more than the variant.
class ReportMetaByCall {
public:
    static constexpr bool kRemembers = false;

    explicit ReportMetaByCall(const std::function<SalesLineMeta(const OrderLineItem&)>& metaFor) : metaFor_(metaFor) {}

    const SalesLineMetaLookup* lookup() const { return nullptr; }
    const SalesLineMetaLookup::Variant* catalogueVariant(const OrderLineItem&) const { return nullptr; }

    const SalesLineMeta& metaOf(const OrderLineItem& line, const BarMatcher&)
    {
        held_ = metaFor_(line);
        return held_;
    }

private:
    const std::function<SalesLineMeta(const OrderLineItem&)>& metaFor_;
    SalesLineMeta held_;
};

// The lines' meta from the catalogue's lookup, as salesLineMetaFor gives it.
class ReportMetaByLookup {
public:
    static constexpr bool kRemembers = true;

    ReportMetaByLookup(const SalesLineMetaLookup& lookup, const BarPricingConfig& pricing) : lookup_(lookup), pricing_(pricing) {}

    const SalesLineMetaLookup* lookup() const { return &lookup_; }
    // The lookup's entry for the line's variant, if it has one.
    const SalesLineMetaLookup::Variant* catalogueVariant(const OrderLineItem& line) const
    {
        return line.variantId ? lookup_.find(*line.variantId) : nullptr;
    }

    const SalesLineMeta& metaOf(const OrderLineItem& line, const BarMatcher& bar)
    {
        held_ = salesLineMetaFor(line, lookup_, bar, pricing_);
        return held_;
    }

private:
    const SalesLineMetaLookup& lookup_;
    const BarPricingConfig& pricing_;
    SalesLineMeta held_;
};

// The place of a group found once per build for each of a lookup's interned texts.
class InternedPlaces {
public:
    explicit InternedPlaces(qsizetype count) : places_(size_t(count), -1) {}

    template <typename Find>
    int placeOf(int interned, Find find)
    {
        int& place = places_[size_t(interned)];
        if (place < 0)
            place = find();
        return place;
    }

private:
    std::vector<int> places_;
};

// The local day of a moment, with the span of time that day covers, so orders of one
// day (they come in time order) are dated without a time-zone conversion each.
class ReportDaySpan {
public:
    // Whether the moment lies in the span last remembered.
    bool holds(qint64 msecs) const { return msecs >= from_ && msecs < to_; }
    int place() const { return place_; }

    // Remembers the place for the moment's local day, when that day's span can be told.
    void remember(const QDateTime& moment, int place)
    {
        place_ = place;
        from_ = to_ = 0;
        const QDate day = moment.toLocalTime().date();
        const QDateTime start(day, QTime(0, 0));
        const QDateTime end(day.addDays(1), QTime(0, 0));
        if (!start.isValid() || !end.isValid() || start.date() != day || end.date() != day.addDays(1))
            return;
        const qint64 msecs = moment.toMSecsSinceEpoch();
        if (start.toMSecsSinceEpoch() <= msecs && msecs < end.toMSecsSinceEpoch()) {
            from_ = start.toMSecsSinceEpoch();
            to_ = end.toMSecsSinceEpoch();
        }
    }

private:
    qint64 from_ = 0;
    qint64 to_ = 0;
    int place_ = -1;
};

// Starts loading what the build reads of the orders ahead of it: an order's lines
// kPrefetchFar orders on (the order itself twice as far), the texts each line is grouped
// and priced by kPrefetchNear orders on, once the lines are in the cache, and on the
// next order where each line's product group lies in the index. With a catalogue's
// lookup, each line's variant is loaded in the orders between: where the index has it,
// then its entry, then its label. A year's orders, their lines, those texts and the
// variants they sell lie apart in memory, and unaided the build waits on each in turn.
void prefetchOrdersAhead(
    const QList<ShopifyOrder>& orders, qsizetype at, const GroupsBuilder& products, const SalesLineMetaLookup* lookup)
{
    const qsizetype size = orders.size();
    if (at + 2 * kPrefetchFar < size)
        prefetch(&orders[at + 2 * kPrefetchFar].lineItems);
    if (at + kPrefetchFar < size) {
        // Every cache line of the lines: a line spans several.
        const QList<OrderLineItem>& lines = orders[at + kPrefetchFar].lineItems;
        const char* const first = reinterpret_cast<const char*>(lines.constData());
        const char* const end = reinterpret_cast<const char*>(lines.constData() + lines.size());
        for (const char* byte = first; byte < end; byte += kCacheLineBytes)
            prefetch(byte);
    }
    if (at + kPrefetchNear < size) {
        for (const OrderLineItem& line : orders[at + kPrefetchNear].lineItems) {
            prefetch(productKey(line).constData());
            prefetch(orEmpty(line.soldUnitPrice ? line.soldUnitPrice : line.price).constData());
        }
    }
    // The variant ids' texts sooner, as finding where a variant lies reads them.
    if (at + kPrefetchFar - 2 < size) {
        for (const OrderLineItem& line : orders[at + kPrefetchFar - 2].lineItems) {
            if (line.variantId)
                prefetch(line.variantId->constData());
        }
    }
    // The variants' three steps, each a few orders after the one before it.
    const auto variantsOf = [&](qsizetype ahead, void (SalesLineMetaLookup::*step)(QStringView) const) {
        if (!lookup || at + ahead >= size)
            return;
        for (const OrderLineItem& line : orders[at + ahead].lineItems) {
            if (line.variantId && !line.isGiftCard)
                (lookup->*step)(*line.variantId);
        }
    };
    static_assert(kPrefetchNear > 2 && kPrefetchNear < kPrefetchFar - 2);
    variantsOf(kPrefetchNear, &SalesLineMetaLookup::prefetchSlotOf);
    variantsOf(2, &SalesLineMetaLookup::prefetchVariantOf);
    variantsOf(1, &SalesLineMetaLookup::prefetchLabelOf);
    if (at + 1 < size) {
        for (const OrderLineItem& line : orders[at + 1].lineItems) {
            if (!line.isGiftCard)
                products.prefetchPlaceOf(productKey(line));
        }
    }
}

template <typename Meta>
SalesReport buildReportWith(
    const QList<ShopifyOrder>& orders, const BarIdentity& barIdentity, const SalesReportFilter& filter, Meta& metaSource)
{
    const BarMatcher bar(barIdentity);
    const QSet<RevenueStream> streams(filter.streams.cbegin(), filter.streams.cend());
    const QSet<QString> salespeople(filter.salespeople.cbegin(), filter.salespeople.cend());
    const QSet<QString> productTypes(filter.productTypes.cbegin(), filter.productTypes.cend());
    const QSet<QString> vendors(filter.vendors.cbegin(), filter.vendors.cend());
    const QString needle = filter.trimmedSearch().toLower();

    GroupsBuilder products, people, channels, categories, vendorGroups, buckets;
    qsizetype lineCount = 0;
    for (const ShopifyOrder& order : orders)
        lineCount += order.lineItems.size();
    products.reserve(lineCount);
    // By product group's place, what is remembered of its variant.
    std::vector<ReportVariantFacts> productFacts;
    if constexpr (Meta::kRemembers)
        productFacts.reserve(size_t(lineCount));
    SalesReport report;
    // The places of the channels' groups and of the days' buckets, once found.
    std::array<int, 3> streamPlaces;
    streamPlaces.fill(-1);
    QHash<qint64, int> bucketPlaces;
    ReportDaySpan lastDay;
    int lastTotalsOrder = -1;
    // Whether the lookup's bar flags hold for this identity, and the lookup's
    // categories and vendors, each found among the groups once.
    const SalesLineMetaLookup* const lookup = metaSource.lookup();
    const bool flagsHold = lookup && lookup->barIdentity() == barIdentity;
    InternedPlaces categoryPlaces(lookup ? lookup->categories().size() : 0);
    InternedPlaces vendorPlaces(lookup ? lookup->vendors().size() : 0);

    for (int orderIndex = 0; orderIndex < orders.size(); ++orderIndex) {
        prefetchOrdersAhead(orders, orderIndex, products, lookup);
        const ShopifyOrder& order = orders[orderIndex];
        if (filter.fulfilledOnly && isFulfilled(order) != *filter.fulfilledOnly)
            continue;
        const qint64 refunded = pence::fromPounds(order.totalRefunded);
        if (filter.excludeRefunded && refunded > 0)
            continue;
        std::optional<QString> salesperson;
        if (!salespeople.isEmpty()) {
            salesperson = order.salesperson().value_or(kUnattributed);
            if (!salespeople.contains(*salesperson))
                continue;
        }
        report.refundedInPeriodPence = pence::add(report.refundedInPeriodPence, refunded);
        const bool online = order.isOnlineSale();
        // The order's salesperson and bucket groups, found at its first counted line.
        int personPlace = -1;
        int bucketPlace = -1;

        for (const OrderLineItem& line : order.lineItems) {
            const qint64 revenue = lineRevenuePence(line);
            if (line.isGiftCard) {
                report.giftCardsSoldPence = pence::add(report.giftCardsSoldPence, revenue);
                continue;
            }
            const QString& key = productKey(line);
            const ReportKeyIndex::Probe productProbe = products.find(key);
            int productPlace = productProbe.place;
            // What is known of the line's variant: its group's, else looked up now.
            ReportVariantFacts fresh;
            ReportVariantFacts* facts = nullptr;
            if constexpr (Meta::kRemembers) {
                facts = productPlace >= 0 ? &productFacts[size_t(productPlace)] : &fresh;
                const QStringView variantId = line.variantId ? QStringView(*line.variantId) : QStringView();
                if (facts == &fresh || !facts->variant || !sameReportText(facts->variantId, variantId)) {
                    *facts = ReportVariantFacts{variantId, metaSource.catalogueVariant(line)};
                    if (facts->variant) {
                        facts->barTagged = flagsHold ? facts->variant->barTagged : bar.hasBarTag(facts->variant->meta.tags);
                        // The label a new group takes, ahead of its copy: its shared
                        // count lies just before its text.
                        if (productPlace < 0)
                            prefetch(reinterpret_cast<const char*>(facts->variant->label.constData()) - sizeof(QArrayData));
                    }
                }
                if (!facts->variant)
                    facts = nullptr;
            }
            const SalesLineMetaLookup::Variant* variant = facts ? facts->variant : nullptr;
            const SalesLineMeta& meta = variant ? variant->meta : metaSource.metaOf(line, bar);
            RevenueStream stream = RevenueStream::shop;
            if (online) {
                stream = RevenueStream::online;
            } else if (facts ? facts->barTagged : bar.hasBarTag(meta.tags)) {
                stream = RevenueStream::bar;
            } else if (facts) {
                if (!facts->titleChecked || !sameReportText(facts->checkedTitle, line.title)) {
                    facts->checkedTitle = line.title;
                    // The catalogue's check holds for a line under its product's title.
                    facts->titleIsBar = flagsHold && sameReportText(variant->title, line.title) ? variant->titleIsBar
                                                                                                : bar.isBarTitle(line.title);
                    facts->titleChecked = true;
                }
                if (facts->titleIsBar)
                    stream = RevenueStream::bar;
            } else if (bar.isBarTitle(line.title)) {
                stream = RevenueStream::bar;
            }
            if (!streams.isEmpty() && !streams.contains(stream))
                continue;
            const QString& category =
                variant && variant->category >= 0 ? lookup->categories()[variant->category] : categoryOf(meta, line);
            const QString& vendor = variant ? lookup->vendors()[variant->vendor] : vendorOf(meta);
            if (!productTypes.isEmpty() && !productTypes.contains(category))
                continue;
            if (!vendors.isEmpty() && !vendors.contains(vendor))
                continue;
            if (!needle.isEmpty()) {
                const QString haystack = line.title + u' ' + orEmpty(line.variantTitle) + u' ' + orEmpty(line.sku);
                if (!haystack.toLower().contains(needle))
                    continue;
            }
            const LineAmounts amounts{line.quantity, revenue, pence::fromPounds(meta.unitCost * double(line.quantity)),
                pence::fromPounds(line.discountAllocated), lineRevenueExVatPence(revenue)};
            if (personPlace < 0) {
                if (!salesperson)
                    salesperson = order.salesperson().value_or(kUnattributed);
                personPlace = people.placeOf(*salesperson, [&] { return *salesperson; }, std::nullopt);
                if (order.createdAt.isValid() && lastDay.holds(order.createdAt.toMSecsSinceEpoch())) {
                    bucketPlace = lastDay.place();
                } else {
                    const QDate day = bucketStart(filter.grouping, order.createdAt);
                    auto found = bucketPlaces.constFind(day.toJulianDay());
                    if (found == bucketPlaces.constEnd()) {
                        const QString dayKey = day.toString(Qt::ISODate);
                        found = bucketPlaces.insert(day.toJulianDay(), buckets.placeOf(dayKey, [&] { return dayKey; }, std::nullopt));
                    }
                    bucketPlace = *found;
                    lastDay.remember(order.createdAt, bucketPlace);
                }
            }
            const auto s = static_cast<size_t>(stream);
            if (streamPlaces[s] < 0) {
                const QString streamKey = QString::fromLatin1(kRevenueStreamNames[s]);
                streamPlaces[s] = channels.placeOf(streamKey, [&] { return QString::fromLatin1(kStreamLabels[s]); }, std::nullopt);
            }
            if (productPlace < 0) {
                // A line under its variant's own titles takes the label the catalogue made of them.
                const QString& variantTitle = orEmpty(line.variantTitle);
                productPlace = products.make(productProbe, key,
                    variant && sameReportText(variant->title, line.title) && sameReportText(variant->variantTitle, variantTitle)
                        ? variant->label
                        : productLabel(line.title, variantTitle),
                    line.sku);
                if constexpr (Meta::kRemembers)
                    productFacts.push_back(fresh);
                if (facts == &fresh)
                    facts = &productFacts.back();
            }
            // A category named by the line's own type (the meta names none) is found
            // each time; the catalogue's are found once.
            const auto findCategory = [&] { return categories.placeOf(category, [&] { return category; }, std::nullopt); };
            const auto findVendor = [&] { return vendorGroups.placeOf(vendor, [&] { return vendor; }, std::nullopt); };
            const int categoryPlace =
                variant && variant->category >= 0 ? categoryPlaces.placeOf(variant->category, findCategory) : findCategory();
            const int vendorPlace = variant ? vendorPlaces.placeOf(variant->vendor, findVendor) : findVendor();
            products.add(productPlace, amounts, orderIndex);
            people.add(personPlace, amounts, orderIndex);
            channels.add(streamPlaces[s], amounts, orderIndex);
            categories.add(categoryPlace, amounts, orderIndex);
            vendorGroups.add(vendorPlace, amounts, orderIndex);
            buckets.add(bucketPlace, amounts, orderIndex);
            addTo(report.totals, amounts);
            if (lastTotalsOrder != orderIndex) {
                lastTotalsOrder = orderIndex;
                ++report.totals.orders;
            }
        }
    }
    report.byProduct = std::move(products).ranked();
    report.bySalesperson = std::move(people).ranked();
    report.byStream = std::move(channels).ranked();
    report.byCategory = std::move(categories).ranked();
    report.byVendor = std::move(vendorGroups).ranked();
    report.byBucket = std::move(buckets).byKey();
    return report;
}

} // namespace

SalesReport buildSalesReport(const QList<ShopifyOrder>& orders, const BarIdentity& barIdentity,
    const SalesReportFilter& filter, const std::function<SalesLineMeta(const OrderLineItem&)>& metaFor)
{
    ReportMetaByCall meta(metaFor);
    return buildReportWith(orders, barIdentity, filter, meta);
}

SalesReport buildSalesReport(const QList<ShopifyOrder>& orders, const BarIdentity& barIdentity,
    const SalesReportFilter& filter, const SalesLineMetaLookup& lookup, const BarPricingConfig& barPricing)
{
    ReportMetaByLookup meta(lookup, barPricing);
    return buildReportWith(orders, barIdentity, filter, meta);
}

SalesFilterOptions salesFilterOptions(const QList<ShopifyOrder>& orders, const SalesLineMetaLookup& lookup)
{
    QSet<QString> people, categories, vendors;
    for (const ShopifyOrder& order : orders) {
        people.insert(order.salesperson().value_or(kUnattributed));
        for (const OrderLineItem& line : order.lineItems) {
            if (line.isGiftCard)
                continue;
            static const SalesLineMeta none;
            const SalesLineMetaLookup::Variant* variant = line.variantId ? lookup.find(*line.variantId) : nullptr;
            const SalesLineMeta& meta = variant ? variant->meta : none;
            categories.insert(categoryOf(meta, line));
            vendors.insert(vendorOf(meta));
        }
    }
    auto sorted = [](const QSet<QString>& values) {
        QStringList list(values.cbegin(), values.cend());
        std::sort(list.begin(), list.end());
        return list;
    };
    SalesFilterOptions options{sorted(categories), sorted(people), sorted(vendors)};
    if (options.salespeople.removeAll(kUnattributed) > 0)
        options.salespeople.append(kUnattributed);
    return options;
}

} // namespace ravelin
