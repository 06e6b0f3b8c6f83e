/*
 * Scores supplier rows and invoice texts against catalogue entries by points and picks the likely
 * same bottle. A first pass parses the shop's variants or the supplier rows into lists that share
 * one index, the place, which every later step passes around. For a row, found() collects scored
 * places, by code or by name, and then ranked() or pickBest() orders them; matchOf() writes the
 * reason only for the results handed out. Candidate search may leave out entries that share only
 * distinctive words, so mostPointsSharingOnlyWords must stay an upper bound of scoreMatch: change
 * the points of both together.
 */
#include "utils/suppliers/product_matcher.h"

#include "utils/suppliers/match_sets.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ravelin {

using namespace Qt::Literals::StringLiterals;

namespace {

// Added in found() on top of scoreMatch, so the bound of mostPointsSharingOnlyWords does not hold
// it and found() adds it there as well.
constexpr qint64 kVendorPoints = 20;
// An invoice text names a row scoring this much, and clearly more than any rival.
constexpr qint64 kInvoiceLeastScore = 75;
// A rival exactly this far behind still leaves the text in doubt: 95 against 85 gives no answer,
// 96 against 85 does.
constexpr qint64 kInvoiceLead = 10;
// Two high matches of different products this close are both in doubt.
constexpr qint64 kCloseHighScores = 10;

// These ids fill the required fields of the row that bestFor builds from an invoice text; that row
// is only parsed and never returned.
const QString kInvoiceRowId = u"_invoice_line"_s;
const QString kInvoiceSupplier = u"_inv"_s;

// The limits are inclusive and tested from the highest down. No confidence means that the score is
// too low to be a match at all, and found() then drops the variant.
std::optional<MatchConfidence> confidenceOf(qint64 score)
{
    if (score >= kHighScore)
        return MatchConfidence::high;
    if (score >= kMediumScore)
        return MatchConfidence::medium;
    if (score >= kLowScore)
        return MatchConfidence::low;
    return std::nullopt;
}

bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// Points of scoring, read as well for the most a variant sharing only words can score.
constexpr qint64 kFirstBottlerWordPoints = 30;
constexpr qint64 kNextBottlerWordPoints = 20;
constexpr qint64 kBothSizesPoints = 30;
// Given when only the query has a size. It must not exceed kBothSizesPoints, which the upper bound
// counts for any query with a size; the same holds for kRowStrengthPoints and kBothStrengthsPoints
// against kSameStrengthPoints.
constexpr qint64 kRowSizePoints = 10;
constexpr qint64 kAgePoints = 20;
constexpr qint64 kCaskPoints = 20;
constexpr qint64 kSameStrengthPoints = 15;
constexpr qint64 kBothStrengthsPoints = 10;
constexpr qint64 kRowStrengthPoints = 5;
constexpr qint64 kVintagePoints = 12;
constexpr qint64 kBottledPoints = 8;
constexpr qint64 kSharedWordPoints = 18;
constexpr qint64 kApartWordPoints = 12;
constexpr qint64 kAnySharedWordPoints = 15;

// The points of a supplier-side name against the entry of a shop-side (or
// catalogue-side) index; below zero when they are not the same bottle.
qint64 scoreMatch(const MatchName& query, const NameIndex& index, qsizetype at)
{
    const NameFacts& s = query.facts;
    const NameFacts& t = index.factsAt(at);
    // Two different cask numbers rule the pair out before any points are counted, so that no
    // amount of agreement elsewhere can bring it back. A cask number on one side only rules out
    // nothing here.
    if (s.conflicts(t) || (s.hasCask() && t.hasCask() && s.cask != t.cask))
        return -1;

    // A missing key is a value of its own, so two names without a key would compare equal if this
    // were not tested first.
    const bool keys = s.key != NameFacts::kNone && t.key != NameFacts::kNone;
    const std::span<const int> tokens = index.keyTokensAt(at);
    const std::size_t sharedKey = sets::sharedCount(query.keyTokens, tokens);
    const bool subset = sets::subsetRule(query.keyTokens, tokens, sharedKey);
    const double j = sets::jaccard(query.keyTokens, tokens, sharedKey);
    qint64 score = 0;
    // Only one of these grades applies. Two names of three key tokens that share two have 2 / 4 =
    // 0.5 of them in common and get 15, unless the subset rule holds and gives 50.
    if (keys) {
        if (s.key == t.key)
            score = 60;
        else if (subset)
            score = 50;
        else
            score = j >= 0.8 ? 50 : j >= 0.6 ? 35 : j >= 0.4 ? 15 : 0;
    }
    // With the same bottler, the leading key words are compared place by place up to the first
    // difference. Three alike in front give 30 + 20 + 20 = 70, while a different first word gives
    // nothing even if the later ones agree.
    if (s.bottler != NameFacts::kNone && s.bottler == t.bottler) {
        const std::span<const int> words = index.keyWordsAt(at);
        for (std::size_t i = 0; i < query.keyWords.size() && i < words.size(); ++i) {
            if (query.keyWords[i] != words[i])
                break;
            score += i == 0 ? kFirstBottlerWordPoints : kNextBottlerWordPoints;
        }
    }
    // Past the conflict test above, size, age and vintage earn their points by being known; only
    // the strength and the bottling year are compared again below.
    if (s.size >= 0)
        score += t.size >= 0 ? kBothSizesPoints : kRowSizePoints;
    if (s.age >= 0 && t.age >= 0)
        score += kAgePoints;
    if (s.hasCask() && t.hasCask())
        score += kCaskPoints;
    // Strengths of 46.0 and 46.3 differ by more than 0.05 and get 10 instead of 15. A strength
    // that only the entry gives earns nothing.
    if (s.abv >= 0 && t.abv >= 0)
        score += std::abs(s.abv - t.abv) <= 0.05 ? kSameStrengthPoints : kBothStrengthsPoints;
    else if (s.abv >= 0)
        score += kRowStrengthPoints;
    if (s.vintage >= 0 && t.vintage >= 0)
        score += kVintagePoints;
    if (s.bottled >= 0 && t.bottled >= 0 && s.bottled == t.bottled)
        score += kBottledPoints;

    const std::span<const int> words = index.wordsAt(at);
    const qint64 shared = qint64(sets::sharedCount(query.words, words));
    if (!query.words.empty() || !words.empty()) {
        // Words found on one side only, counted over both sides. With 2 query words, 3 entry words
        // and 2 shared, 5 - 4 = 1 is apart, which gives 36 - 12 + 15 = 39. Many words apart can
        // pull the whole score below zero, and the callers then treat the pair as no match.
        const qint64 apart = qint64(query.words.size() + words.size()) - 2 * shared;
        score += kSharedWordPoints * shared - kApartWordPoints * apart;
        if (shared > 0)
            score += kAnySharedWordPoints;
    }
    // Size, age and strength alone can reach 30 + 20 + 15 = 65 points for two unrelated bottles.
    // Two meaningful names therefore need a related key or a shared distinctive word, and the
    // upper bound below relies on this rule.
    const bool related = keys && (s.key == t.key || j >= 0.4 || subset);
    if (s.meaningful && t.meaningful && !related && shared == 0)
        return -1;
    return score;
}

// The most points scoreMatch can give the query against an entry sharing neither its
// key nor a key token with it, and meaningful: such an entry gets nothing for the key,
// nor for the bottler past the key's leading stop words (any other word alike would be
// a shared key token), and must share a distinctive word to be scored at all. Sharing
// k of the query's q words, with t >= k words of its own, it gets
// 18k - 12(q + t - 2k) + 15 <= 30k - 12q + 15 for them, k at most the query's words
// the index knows.
qint64 mostPointsSharingOnlyWords(const MatchName& query)
{
    const NameFacts& s = query.facts;
    qint64 most = 0;
    if (s.bottler != NameFacts::kNone) {
        // A negative number is a word the index does not know, and a key token is by assumption
        // not shared, so an entry's leading words must differ here at the latest. The search needs
        // the key tokens sorted.
        for (std::size_t i = 0; i < query.keyWords.size(); ++i) {
            const int word = query.keyWords[i];
            if (word < 0 || std::binary_search(query.keyTokens.begin(), query.keyTokens.end(), word))
                break;
            most += i == 0 ? kFirstBottlerWordPoints : kNextBottlerWordPoints;
        }
    }
    if (s.size >= 0)
        most += kBothSizesPoints;
    if (s.age >= 0)
        most += kAgePoints;
    if (s.hasCask())
        most += kCaskPoints;
    if (s.abv >= 0)
        most += kSameStrengthPoints;
    if (s.vintage >= 0)
        most += kVintagePoints;
    if (s.bottled >= 0)
        most += kBottledPoints;
    // Words unknown to the index cannot be shared and only cost points. A query of 3 words with 2
    // known gets at most 30 * 2 - 12 * 3 + 15 = 39 for its words.
    const qint64 known = qint64(std::count_if(query.words.begin(), query.words.end(), [](int word) { return word >= 0; }));
    const qint64 words = qint64(query.words.size());
    return most + (kSharedWordPoints + kApartWordPoints) * known - kApartWordPoints * words + kAnySharedWordPoints;
}

QString reasonOf(const ParsedProductName& s, const ParsedProductName& t, qint64 score)
{
    // The tags are worked out anew from the parsed names and do not list the terms of the score:
    // vendor and bottler points, for example, appear only in the total. A result may read
    // "distillery+2 words+size match (128 pts)".
    QStringList tags;
    if (s.caskNumber && t.caskNumber && s.caskNumber->toLower() == t.caskNumber->toLower())
        tags.append(u"cask"_s);
    if (s.distillery && t.distillery && *s.distillery == *t.distillery) {
        tags.append(u"distillery"_s);
    } else {
        // The name is compared only when the distillery gave no tag, so the two never stand
        // together.
        const QString ns = s.normalisedName.toLower().trimmed();
        const QString nt = t.normalisedName.toLower().trimmed();
        if (!ns.isEmpty() && !nt.isEmpty()) {
            const QStringList a = keyTokens(ns);
            const QStringList b = keyTokens(nt);
            if (ns == nt || sets::subsetRule(a, b) || sets::jaccard(a, b) >= 0.4)
                tags.append(u"name"_s);
        }
    }
    const QStringList sw = distinctiveWords(s.normalisedName);
    const QStringList tw = distinctiveWords(t.normalisedName);
    QStringList shared;
    // The intersection needs both word lists sorted in the same order; otherwise it would silently
    // miss shared words.
    std::set_intersection(sw.begin(), sw.end(), tw.begin(), tw.end(), std::back_inserter(shared));
    if (shared.size() == 1)
        tags.append(u"\u201c"_s + shared.first() + u"\u201d"_s);
    else if (shared.size() > 1)
        tags.append(QString::number(shared.size()) + u" words"_s);
    if (s.ageYears && t.ageYears && *s.ageYears == *t.ageYears)
        tags.append(u"age"_s);
    if (s.sizeMl && t.sizeMl && *s.sizeMl == *t.sizeMl)
        tags.append(u"size"_s);
    if (s.abv && t.abv)
        tags.append(u"ABV"_s);
    if (s.vintageYear && t.vintageYear && *s.vintageYear == *t.vintageYear)
        tags.append(u"vintage"_s);
    const QString named = tags.isEmpty() ? u"name"_s : tags.join(u'+');
    return named + u" match ("_s + QString::number(score) + u" pts)"_s;
}

} // namespace

namespace {

using Hashed = std::vector<std::pair<size_t, qsizetype>>;

// The places filed under the hash, in the order they were filed.
std::pair<Hashed::const_iterator, Hashed::const_iterator> filedUnder(const Hashed& filed, size_t hash)
{
    // The comparison looks at the hash alone, so the 0 in the searched pair has no effect. The
    // list must already be sorted by hash, and since different texts can share one, the callers
    // still compare the text itself.
    return std::equal_range(filed.begin(), filed.end(), std::pair<size_t, qsizetype>{hash, 0},
        [](const auto& a, const auto& b) { return a.first < b.first; });
}

} // namespace

std::optional<qsizetype> ParsedShopifyVariants::indexOf(const QString& variantId) const
{
    const auto [from, to] = filedUnder(byVariantId_, qHash(variantId));
    for (auto it = from; it != to; ++it) {
        if (variants_.at(it->second).variant().id == variantId)
            return it->second;
    }
    return std::nullopt;
}

// A missing code and one of blanks both become the empty text, which the callers test for and
// leave out.
CodeKey CodeKey::of(const std::optional<QString>& code) { return {code.value_or(QString()).trimmed()}; }

namespace {

// Works on one UTF-16 unit at a time and gives one unit back, so lower-casing never changes a
// code's length. The comparison of sizes in operator== depends on that.
char16_t lowered(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    return c.toLower().unicode();
}

} // namespace

bool operator==(const CodeKey& a, const CodeKey& b)
{
    if (a.text.size() != b.text.size())
        return false;
    for (qsizetype i = 0; i < a.text.size(); ++i) {
        if (a.text[i] != b.text[i] && lowered(a.text[i]) != lowered(b.text[i]))
            return false;
    }
    return true;
}

// Hashes the lowered units because codes that are equal but for case must get the same hash; a
// change to how operator== compares has to be made here too.
size_t qHash(const CodeKey& key, size_t seed)
{
    size_t hash = seed ^ 0x9e3779b97f4a7c15ULL;
    for (const QChar c : key.text)
        hash = (hash ^ lowered(c)) * 1099511628211ULL;
    return hash;
}

// Gives every variant with that SKU, case aside, in ascending order of place. Blank SKUs were
// never filed, so an empty code finds nothing.
std::vector<qsizetype> ParsedShopifyVariants::withSku(const CodeKey& code) const
{
    std::vector<qsizetype> places;
    const auto [from, to] = filedUnder(bySku_, qHash(code));
    for (auto it = from; it != to; ++it) {
        if (CodeKey::of(variants_.at(it->second).variant().sku) == code)
            places.push_back(it->second);
    }
    return places;
}

std::vector<qsizetype> ParsedShopifyVariants::withBarcode(const CodeKey& code) const
{
    std::vector<qsizetype> places;
    const auto [from, to] = filedUnder(byBarcode_, qHash(code));
    for (auto it = from; it != to; ++it) {
        if (CodeKey::of(variants_.at(it->second).variant().barcode) == code)
            places.push_back(it->second);
    }
    return places;
}

// Every variant gets one place, and the variants of a product lie next to each other. Variants,
// names, products and vendors are filled in the same pass, because a place has to mean the same
// variant in each of them.
ParsedShopifyVariants preParseShopifyProducts(const Catalogue& products, const MappingConfig& config)
{
    ParsedShopifyVariants out;
    out.config_ = config;
    qsizetype count = 0;
    for (const ProductRecord& product : products)
        count += product->variants.size();
    out.variants_.reserve(count);
    out.names_.reserve(count);
    out.productAt_.reserve(size_t(count));
    out.vendors_.reserve(size_t(count));
    for (std::vector<std::pair<size_t, qsizetype>>* filed : {&out.byVariantId_, &out.bySku_, &out.byBarcode_})
        filed->reserve(size_t(count));
    ProductNameParser parser(config);
    // Variant titles repeat ("70cl", "Default Title"): each is read for a size once.
    QHash<QString, std::optional<int>> sizeOfTitle;
    for (qsizetype p = 0; p < products.size(); ++p) {
        const ProductRecord& product = products.at(p);
        // The title is taken apart once; a variant's own title only gives a size.
        ParsedProductName title = parser.fromShopifyTitle(product->title, QString());
        // Copied now because the last variant moves the title's parse away, while the size is
        // still tested in every round.
        const std::optional<int> titleSize = title.sizeMl;
        // Trimmed and lower-cased as the matcher's hints are, since hinted() looks for the exact
        // text.
        const QString vendor = lowerCased(product->vendor.value_or(QString()).trimmed());
        for (qsizetype i = 0; i < product->variants.size(); ++i) {
            const ProductVariant& variant = product->variants.at(i);
            // The last variant takes the title's parse; the others copy it.
            ParsedProductName parsed = i + 1 < product->variants.size() ? title : std::move(title);
            // A size in the product's title wins over one in the variant's title. The cache also
            // keeps titles that give no size, so those are not read again either.
            if (!titleSize && !variant.title.isEmpty()) {
                auto size = sizeOfTitle.constFind(variant.title);
                if (size == sizeOfTitle.cend())
                    size = sizeOfTitle.insert(variant.title, parser.sizeIn(variant.title));
                parsed.sizeMl = *size;
            }
            // Taken before the append, so it is the place the variant is about to get. Later
            // variants of a product differ from its first only in size, which is why addSized gets
            // nothing else and must follow that product's add.
            const qsizetype at = out.variants_.size();
            if (i == 0)
                out.names_.add(parsed);
            else
                out.names_.addSized(parsed.sizeMl);
            out.variants_.append({product, i, std::move(parsed)});
            out.productAt_.push_back(p);
            out.vendors_.push_back(vendor);
            out.byVariantId_.emplace_back(qHash(variant.id), at);
            // Blank codes stay out of the lists, so a great many variants without a SKU or barcode
            // are not filed together under one hash.
            if (const CodeKey sku = CodeKey::of(variant.sku); !sku.text.isEmpty())
                out.bySku_.emplace_back(qHash(sku), at);
            if (const CodeKey barcode = CodeKey::of(variant.barcode); !barcode.text.isEmpty())
                out.byBarcode_.emplace_back(qHash(barcode), at);
        }
    }
    // Filed by hash, places in order within one hash, so that the first of variants
    // listed twice answers for their id.
    for (std::vector<std::pair<size_t, qsizetype>>* filed : {&out.byVariantId_, &out.bySku_, &out.byBarcode_})
        std::sort(filed->begin(), filed->end());
    // Equal ids have equal hashes, so only neighbours with the same hash need comparing. Both the
    // variant's and the product's id must agree for a repeat; once one is found, best() goes the
    // slower way through ranked().
    for (auto it = out.byVariantId_.cbegin(); it != out.byVariantId_.cend(); ++it) {
        for (auto next = it + 1; next != out.byVariantId_.cend() && next->first == it->first; ++next) {
            const ParsedShopifyVariant& a = out.variants_.at(it->second);
            const ParsedShopifyVariant& b = out.variants_.at(next->second);
            if (a.variant().id == b.variant().id && a.product->id == b.product->id)
                out.hasRepeats_ = true;
        }
    }
    // Matches of equal points rank by their variants' ids: ranked once here, so that
    // matching compares numbers.
    std::vector<std::uint32_t> byId(static_cast<size_t>(count));
    std::iota(byId.begin(), byId.end(), 0);
    // Being stable, the sort gives the earlier of two variants with the same id the lower rank.
    std::stable_sort(byId.begin(), byId.end(),
        [&](std::uint32_t a, std::uint32_t b) { return out.variants_.at(a).variant().id < out.variants_.at(b).variant().id; });
    // Turns the list of places by rank into ranks by place. Ids c, a, b at places 0, 1, 2 give the
    // list 1, 2, 0 and from it the ranks 2, 0, 1.
    out.idRank_.resize(size_t(count));
    for (size_t i = 0; i < byId.size(); ++i)
        out.idRank_[byId[i]] = std::uint32_t(i);
    // Vendors give points through the hints, so that a kind holds one vendor.
    QHash<QString, int> vendorIds;
    std::vector<int> vendorOf;
    vendorOf.reserve(size_t(count));
    for (const QString& vendor : out.vendors_) {
        auto id = vendorIds.constFind(vendor);
        if (id == vendorIds.cend())
            id = vendorIds.insert(vendor, int(vendorIds.size()));
        vendorOf.push_back(*id);
    }
    // Comes last because it needs every name added and a rank and vendor number for each place.
    out.names_.formKinds(out.idRank_, vendorOf);
    return out;
}

ProductMatcher::ProductMatcher(
    const ParsedShopifyVariants& variants, const MappingConfig& config, QStringList vendorHints, MatchScan scan)
    : variants_(variants), parser_(config), scan_(scan)
{
    for (const QString& hint : vendorHints) {
        // Blank hints are dropped, so a list of nothing else leaves the set empty and found()
        // skips the vendor test and its extra points in the bound.
        const QString lowered = hint.trimmed().toLower();
        if (!lowered.isEmpty())
            vendorHints_.insert(lowered);
    }
}

// Answers are kept per variant: -1 not asked yet, 0 no, 1 yes. The list is made on first use and
// written to while matching, so threads must not share a matcher without a lock.
bool ProductMatcher::hinted(qsizetype at)
{
    if (hinted_.empty())
        hinted_.assign(size_t(variants_.variants().size()), -1);
    signed char& known = hinted_[size_t(at)];
    if (known < 0) {
        const QString& vendor = variants_.vendorAt(at);
        known = !vendor.isEmpty() && vendorHints_.contains(vendor) ? 1 : 0;
    }
    return known == 1;
}

std::vector<ProductMatcher::Ranked> ProductMatcher::found(
    const SupplierProduct& supplierRow, ParsedProductName& parsed, MatchName& row, const QSet<QString>* bestExcluding)
{
    // Fills parsed and row for the caller and returns the matches unsorted. Without bestExcluding
    // every match is collected; with it, only as many as best() needs to give the same answer.
    const NameIndex& names = variants_.names();
    parsed = parser_.fromSupplierProduct(supplierRow);
    row = names.prepare(parsed);
    const CodeKey code = CodeKey::of(supplierRow.supplierCode);
    std::vector<qsizetype> bySku;
    std::vector<qsizetype> coded;
    if (!code.text.isEmpty()) {
        bySku = variants_.withSku(code);
        const std::vector<qsizetype>& byBarcode = variants_.withBarcode(code);
        // A variant found by both SKU and barcode stands here twice, which does no harm: the list
        // is only asked whether it holds a place, and the SKU is asked first for the reason.
        coded = bySku;
        coded.insert(coded.end(), byBarcode.begin(), byBarcode.end());
    }
    const auto holds = [](const std::vector<qsizetype>& list, qsizetype at) {
        return std::find(list.begin(), list.end(), at) != list.end();
    };
    std::vector<Ranked> found;
    // The variant's points and confidence; none when it is no match.
    const auto pointsOf = [&](qsizetype at) -> std::optional<std::pair<qint64, MatchConfidence>> {
        // A score below zero ends here, before the vendor's points, so a matching vendor cannot
        // lift a bottle that was ruled out.
        qint64 points = scoreMatch(row, names, at);
        if (points < 0)
            return std::nullopt;
        if (!vendorHints_.isEmpty() && hinted(at))
            points += kVendorPoints;
        const std::optional<MatchConfidence> confidence = confidenceOf(points);
        if (!confidence)
            return std::nullopt;
        return std::pair{points, *confidence};
    };
    const auto score = [&](qsizetype at) {
        // The variants whose SKU, else whose barcode, is the row's code.
        if (!coded.empty() && holds(coded, at)) {
            found.push_back(rankedOf(at, MatchConfidence::high, kCodeMatchScore, holds(bySku, at) ? "SKU match" : "Barcode match"));
            return;
        }
        if (const auto points = pointsOf(at))
            found.push_back(rankedOf(at, points->second, points->first, nullptr));
    };
    if (scan_ == MatchScan::everyVariant) {
        for (qsizetype at = 0; at < names.size(); ++at)
            score(at);
        return found;
    }
    // A kind's entries score alike and rank by id: best() reads at most the first two
    // of them and the first not excluded, suggest() all.
    const QList<ParsedShopifyVariant>& list = variants_.variants();
    const auto scoreKind = [&](std::span<const qsizetype> kind, const auto& toldApart) {
        // The first entry not told apart is scored on behalf of the whole kind; when it is no
        // match, none of the others is either.
        auto it = std::find_if(kind.begin(), kind.end(), [&](qsizetype at) { return !toldApart(at); });
        if (it == kind.end())
            return;
        const auto points = pointsOf(*it);
        if (!points)
            return;
        int taken = 0;
        bool free = false;
        for (; it != kind.end(); ++it) {
            if (toldApart(*it))
                continue;
            // The first two are taken even if excluded, since an excluded one can still cast doubt
            // on the best. If the first three are excluded and the fourth is not, the first,
            // second and fourth are taken and the loop ends.
            if (bestExcluding) {
                const bool excluded = !bestExcluding->isEmpty() && bestExcluding->contains(list.at(*it).variant().id);
                if (taken >= 2 && excluded)
                    continue;
                free = free || !excluded;
            }
            found.push_back(rankedOf(*it, points->second, points->first, nullptr));
            if (bestExcluding && ++taken >= 2 && free)
                return;
        }
    };
    // The last function answers whether entries sharing only distinctive words with the row can be
    // left out: when even their most points are below the lowest confidence, or when best() would
    // pick the same without them.
    names.forEachCandidateKind(row, coded, scratch_, score, scoreKind, [&] {
        const qint64 most = mostPointsSharingOnlyWords(row) + (vendorHints_.isEmpty() ? 0 : kVendorPoints);
        return most < kLowScore || (bestExcluding && !changesBest(found, row, *bestExcluding, most));
    });
    return found;
}

ProductMatcher::Ranked ProductMatcher::rankedOf(qsizetype at, MatchConfidence confidence, qint64 score, const char* codeReason) const
{
    // Points lie between kLowScore and kCodeMatchScore (with a vendor's), far within 24 bits.
    constexpr qint64 kMostPoints = (qint64(1) << 24) - 1;
    // Points are turned round so that more points give a smaller number, and clamped so that they
    // cannot spill into the neighbouring bits.
    const std::uint64_t points = std::uint64_t(kMostPoints - std::clamp<qint64>(score, 0, kMostPoints));
    // Packs the whole ranking into one number, smaller being stronger: confidence on top, then the
    // points, then the id rank. Of two high matches, 90 points come before 80, and equal points
    // are settled by id. The confidence values must therefore rise from high to low.
    const std::uint64_t order = (std::uint64_t(confidence) << 56) | (points << 32) | variants_.idRankAt(at);
    return {at, confidence, score, codeReason, order};
}

bool ProductMatcher::changesBest(
    const std::vector<Ranked>& found, const MatchName& row, const QSet<QString>& excluded, qint64 most) const
{
    // best() reads the two strongest matches, the strongest not excluded and the
    // strongest of the row's own distillery; the variants left share neither key nor
    // key token with the row, so none is of its distillery, and scoring below a match
    // ranks after it.
    if (variants_.hasRepeats())
        return true;
    const Ranked* first = nullptr;
    const Ranked* second = nullptr;
    const Ranked* own = nullptr;
    const Ranked* any = nullptr;
    pickBest(found, row, excluded, first, second, own, any);
    // Equal points count as a change because the id rank could still put the newcomer first. The
    // strongest match not excluded matters only while none of the row's own distillery is found,
    // since best() prefers that one.
    return !second || most >= second->score || (!own && (!any || most >= any->score));
}

void ProductMatcher::pickBest(const std::vector<Ranked>& all, const MatchName& name, const QSet<QString>& excluded,
    const Ranked*& first, const Ranked*& second, const Ranked*& own, const Ranked*& any) const
{
    // One pass finds all four. The pointers must be null at the start and point into the list, so
    // it has to outlive them unchanged. The first and second ignore the exclusions, because they
    // serve only to judge doubt.
    const QList<ParsedShopifyVariant>& list = variants_.variants();
    for (const Ranked& r : all) {
        // A new strongest pushes the old one down to second; without that, the close rival would
        // be lost.
        if (!first || r.order < first->order) {
            second = first;
            first = &r;
        } else if (!second || r.order < second->order) {
            second = &r;
        }
        // Only a match that could be picked is looked up among the excluded.
        const bool couldBeAny = !any || r.order < any->order;
        const bool couldBeOwn = name.facts.distillery != NameFacts::kNone
            && variants_.names().factsAt(r.at).distillery == name.facts.distillery && (!own || r.order < own->order);
        if ((!couldBeAny && !couldBeOwn) || (!excluded.isEmpty() && excluded.contains(list.at(r.at).variant().id)))
            continue;
        if (couldBeAny)
            any = &r;
        if (couldBeOwn)
            own = &r;
    }
}


std::vector<ProductMatcher::Ranked> ProductMatcher::ranked(
    std::vector<Ranked> found, const MatchName& row, const QSet<QString>& excluded, int maxResults) const
{
    const QList<ParsedShopifyVariant>& list = variants_.variants();
    // The order of the steps below matters: repeats go before the doubt test, since the two
    // listings of a variant may lie in different product places and would be taken for rivals.
    // Exclusions come after it, so that an excluded variant still casts doubt.
    std::sort(found.begin(), found.end(), [](const Ranked& a, const Ranked& b) { return a.order < b.order; });
    // A variant listed twice is suggested once.
    if (variants_.hasRepeats() && found.size() > 1) {
        QSet<QPair<QString, QString>> seen;
        std::erase_if(found, [&](const Ranked& r) {
            const ParsedShopifyVariant& v = list.at(r.at);
            const QPair<QString, QString> key{v.product->id, v.variant().id};
            if (seen.contains(key))
                return true;
            seen.insert(key);
            return false;
        });
    }
    // Two high matches of 130 and 122 points from different products make the first medium. Only
    // its confidence changes: it keeps its place and points, and the second stays high.
    if (found.size() >= 2 && found[0].confidence == MatchConfidence::high && found[1].confidence == MatchConfidence::high
        && variants_.productAt(found[0].at) != variants_.productAt(found[1].at)
        && found[0].score - found[1].score <= kCloseHighScores)
        found[0].confidence = MatchConfidence::medium;
    if (!excluded.isEmpty())
        std::erase_if(found, [&](const Ranked& r) { return excluded.contains(list.at(r.at).variant().id); });

    const int distillery = row.facts.distillery;
    const auto limit = [maxResults](std::vector<Ranked>& rest) {
        if (rest.size() > size_t(std::max(0, maxResults)))
            rest.resize(size_t(std::max(0, maxResults)));
    };
    // Matches of the row's own distillery go in front of all others, whatever their points, and
    // are not limited. With four of them and maxResults 3, up to seven come back.
    if (distillery != NameFacts::kNone) {
        std::vector<Ranked> same;
        std::vector<Ranked> rest;
        for (const Ranked& r : found)
            (variants_.names().factsAt(r.at).distillery == distillery ? same : rest).push_back(r);
        if (!same.empty()) {
            limit(rest);
            same.insert(same.end(), rest.begin(), rest.end());
            return same;
        }
    }
    limit(found);
    return found;
}

ProductMatch ProductMatcher::matchOf(const Ranked& ranked, const ParsedProductName& row) const
{
    // The reason's text is costly to build, so it is made only here, for matches that are really
    // returned. A match by code brings its fixed text along instead.
    const ParsedShopifyVariant& variant = variants_.variants().at(ranked.at);
    const QString reason = ranked.codeReason ? QString::fromLatin1(ranked.codeReason)
                                             : reasonOf(row, variant.parsed, ranked.score);
    return {variant.product, variant.variant(), ranked.confidence, ranked.score, reason};
}

QList<ProductMatch> ProductMatcher::suggest(const SupplierProduct& row, const QSet<QString>& excludedVariantIds, int maxResults)
{
    ParsedProductName parsed;
    MatchName name;
    // ranked() takes the name by reference and reads it only once it runs, after found() has
    // filled it, so the order in which the arguments are evaluated does not matter.
    std::vector<Ranked> matches = ranked(found(row, parsed, name, nullptr), name, excludedVariantIds, maxResults);
    QList<ProductMatch> out;
    out.reserve(qsizetype(matches.size()));
    for (const Ranked& r : matches)
        out.append(matchOf(r, parsed));
    return out;
}

std::optional<ProductMatch> ProductMatcher::best(const SupplierProduct& row, const QSet<QString>& excludedVariantIds)
{
    ParsedProductName parsed;
    MatchName name;
    // With variants listed twice the ranking below reads every match.
    std::vector<Ranked> all = found(row, parsed, name, variants_.hasRepeats() ? nullptr : &excludedVariantIds);
    if (variants_.hasRepeats()) {
        const std::vector<Ranked> matches = ranked(std::move(all), name, excludedVariantIds, 1);
        return matches.empty() ? std::nullopt : std::optional<ProductMatch>(matchOf(matches.front(), parsed));
    }
    // The first that suggest() would give, picked without ordering them all: the
    // strongest of the row's own distillery that is not left out, else the strongest;
    // the strongest of all is in doubt beside a close second of another product.
    const Ranked* first = nullptr;
    const Ranked* second = nullptr;
    const Ranked* own = nullptr;
    const Ranked* any = nullptr;
    pickBest(all, name, excludedVariantIds, first, second, own, any);
    // A match of the row's own distillery is chosen even when another distillery's has more
    // points, just as ranked() puts it in front.
    const Ranked* chosen = own ? own : any;
    if (!chosen)
        return std::nullopt;
    // A copy, so that lowering the confidence leaves the collected match alone. Doubt applies only
    // when the choice is also the strongest of all; one reached past an excluded or foreign match
    // keeps its confidence, as in ranked().
    Ranked pick = *chosen;
    if (chosen == first && second && first->confidence == MatchConfidence::high
        && second->confidence == MatchConfidence::high && variants_.productAt(first->at) != variants_.productAt(second->at)
        && first->score - second->score <= kCloseHighScores)
        pick.confidence = MatchConfidence::medium;
    return matchOf(pick, parsed);
}

QStringList vendorHintsOf(const QList<Supplier>& suppliers, const QString& supplierId)
{
    // Collects the Shopify vendors, the name and the brands of the first supplier with that id,
    // without empty or repeated texts. An unknown id gives an empty list, and matching then goes
    // without vendor points.
    QStringList hints;
    for (const Supplier& supplier : suppliers) {
        if (supplier.id != supplierId)
            continue;
        auto add = [&](const QString& text) {
            if (!text.isEmpty() && !hints.contains(text))
                hints.append(text);
        };
        for (const QString& vendor : supplier.shopifyVendors)
            add(vendor);
        add(supplier.name);
        for (const QString& brand : supplier.brands)
            add(brand);
        break;
    }
    return hints;
}

QList<ProductMatch> suggestMatchesParsed(const SupplierProduct& row, const ParsedShopifyVariants& variants,
    const MappingConfig& config, const QSet<QString>& excludedVariantIds, int maxResults, const QStringList& vendorHints)
{
    // The matcher and what it has learnt about vendors last for this one call; for many rows,
    // keeping one ProductMatcher saves that work.
    return ProductMatcher(variants, config, vendorHints).suggest(row, excludedVariantIds, maxResults);
}

QList<RowMatch> autoMatchParsed(const QList<SupplierProduct>& rows, const ParsedShopifyVariants& variants,
    const MappingConfig& config, const QStringList& vendorHints)
{
    // Variants already linked to any row are taken from the start, so that no second row is given
    // them.
    QSet<QString> taken;
    for (const SupplierProduct& row : rows) {
        if (hasText(row.shopifyVariantId))
            taken.insert(*row.shopifyVariantId);
    }
    ProductMatcher matcher(variants, config, vendorHints);
    QList<RowMatch> wanted;
    for (const SupplierProduct& row : rows) {
        if (hasText(row.shopifyProductId))
            continue;
        // The taken set does not change during this loop, so each row chooses against the same
        // variants and the order of the rows has no influence. Clashes are settled afterwards.
        std::optional<ProductMatch> found = matcher.best(row, taken);
        if (found && found->confidence == MatchConfidence::high)
            wanted.append({row.id, std::move(*found)});
    }
    // The strongest claims come first, and equal points are settled by row id, so the same input
    // gives the same result.
    std::sort(wanted.begin(), wanted.end(), [](const RowMatch& a, const RowMatch& b) {
        if (a.match.score != b.match.score)
            return a.match.score > b.match.score;
        return a.rowId < b.rowId;
    });
    QList<RowMatch> given;
    // If two rows want one variant with 140 and 120 points, the first gets it and the other stays
    // unmatched: its next best is not tried.
    for (RowMatch& match : wanted) {
        if (taken.contains(match.match.variant.id))
            continue;
        taken.insert(match.match.variant.id);
        given.append(std::move(match));
    }
    return given;
}

PreParsedCatalogue preParseCatalogue(const QList<SupplierProduct>& rows, const MappingConfig& config, MatchScan scan)
{
    PreParsedCatalogue out(config, scan);
    out.entries_.reserve(rows.size());
    out.names_.reserve(rows.size());
    for (const SupplierProduct& row : rows) {
        ParsedProductName parsed = out.parser_.fromSupplierProduct(row);
        // Added before the parse is moved into the entry. Both lists grow together, so a place in
        // the names is also the place of its row.
        out.names_.add(parsed);
        out.entries_.append({std::move(parsed), row});
    }
    return out;
}

std::optional<SupplierProduct> PreParsedCatalogue::bestFor(
    const QString& name, const std::optional<QString>& unitSize, const MappingConfig& config)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The text is dressed up as a supplier row so that it is parsed by the same rules as the
    // catalogue. Price and import time are mere fillers, and an empty unit size counts as none.
    SupplierProduct line;
    line.id = kInvoiceRowId;
    line.supplierId = kInvoiceSupplier;
    line.priceListId = kInvoiceSupplier;
    line.supplierName = trimmed;
    line.price = 0;
    line.unitSize = unitSize && !unitSize->isEmpty() ? unitSize : std::nullopt;
    line.importedAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    // A different config gets a parser of its own for this text only; the catalogue's entries keep
    // the parse they were made with.
    const ParsedProductName parsed
        = config == parser_.config() ? parser_.fromSupplierProduct(line) : ProductNameParser(config).fromSupplierProduct(line);
    const MatchName s = names_.prepare(parsed);
    struct Kept {
        qsizetype at;
        qint64 score;
    };
    std::vector<Kept> kept;
    const auto keep = [&](qsizetype at) {
        const qint64 score = scoreMatch(s, names_, at);
        if (score >= kInvoiceLeastScore)
            kept.push_back({at, score});
    };
    if (scan_ == MatchScan::everyVariant) {
        for (qsizetype at = 0; at < names_.size(); ++at)
            keep(at);
    } else {
        // A row sharing only distinctive words with the text matters when it could
        // be kept, and come first or within the lead of the first.
        names_.forEachCandidate(s, {}, marks_, epoch_, keep, [&] {
            // With a strongest score of 100, entries that can reach at most 89 are left out, but
            // 90 is not, as a rival exactly 10 behind still makes the answer doubtful.
            const qint64 most = mostPointsSharingOnlyWords(s);
            qint64 strongest = 0;
            for (const Kept& k : kept)
                strongest = std::max(strongest, k.score);
            return most < kInvoiceLeastScore || most < strongest - kInvoiceLead;
        });
    }
    if (kept.empty())
        return std::nullopt;
    // Ends with the place, so that even rows with equal points and the same id have a fixed order.
    std::sort(kept.begin(), kept.end(), [this](const Kept& a, const Kept& b) {
        if (a.score != b.score)
            return a.score > b.score;
        const QString& idA = entries_.at(a.at).product.id;
        const QString& idB = entries_.at(b.at).product.id;
        return idA != idB ? idA < idB : a.at < b.at;
    });
    // Rows linked to the same variant count as one product and are no rivals to each other. A row
    // without a link stands for itself, and the prefix keeps its id apart from variant ids.
    const auto keyOf = [this](const Kept& k) {
        const SupplierProduct& row = entries_.at(k.at).product;
        return hasText(row.shopifyVariantId) ? *row.shopifyVariantId : u"id:"_s + row.id;
    };
    const QString bestKey = keyOf(kept.front());
    // Because the list is sorted, only the first row of another product has to be tested. With 110
    // and 108 for one variant and 99 for another, the lead is 11 and the first is returned; with
    // 100 instead of 99 there is no answer.
    for (size_t i = 1; i < kept.size(); ++i) {
        if (keyOf(kept[i]) == bestKey)
            continue;
        if (kept.front().score - kept[i].score <= kInvoiceLead)
            return std::nullopt;
        break;
    }
    return entries_.at(kept.front().at).product;
}

std::optional<SupplierProduct> bestCatalogueMatchForInvoiceName(const QString& name,
    const QList<SupplierProduct>& rows, const MappingConfig& config, const InvoiceNameMatch& options)
{
    // Tested here as well as in bestFor, so that a blank name does not cost a parse of all the
    // rows.
    if (name.trimmed().isEmpty())
        return std::nullopt;
    // When a parsed catalogue is given, the rows passed in are not looked at. Without one, they
    // are all parsed again on each call, which is slow for an invoice of many lines.
    if (options.preParsedCatalogue)
        return options.preParsedCatalogue->bestFor(name, options.invoiceUnitSize, config);
    return preParseCatalogue(rows, config).bestFor(name, options.invoiceUnitSize, config);
}

} // namespace ravelin
