/*
 * Gives the words and texts of product names integer ids, so that names can be compared and looked
 * up as numbers. partsOf() splits a name into lowered texts and word views; factsOf() and
 * appendIds() turn these into ids through a callback: add() hands out new ids, prepare() only
 * looks them up for a query. Entries keep their word ids as ranges of one shared pool, and place()
 * lists each entry under its words and key. formKinds() sizes its tables by what was added, so it
 * has to run after the last entry and before queries by kind.
 */
#include "utils/suppliers/match_names.h"

#include "utils/suppliers/ascii_words.h"

#include <QSet>

#include <algorithm>
#include <cstring>
#include <limits>

namespace ravelin {

using namespace Qt::Literals::StringLiterals;

namespace {

bool allDigits(QStringView word)
{
    return std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; });
}

// Sorting comes first because std::unique drops only neighbouring equals: {b, a, b} becomes {a,
// b}.
template <typename Words>
Words sortedOnce(Words words)
{
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// Each word of the lowered text, as a view of it.
template <typename Visit>
void forEachNameWord(QStringView lowered, Visit visit)
{
    qsizetype start = -1;
    // Runs one step past the end so that a word closing the text is visited too: "ben 12" gives
    // "ben" at i = 3 and "12" at i = 6.
    for (qsizetype i = 0; i <= lowered.size(); ++i) {
        const bool word = i < lowered.size() && isAsciiWordCharacter(lowered[i]);
        if (word && start < 0)
            start = i;
        if (!word && start >= 0) {
            visit(lowered.mid(start, i - start));
            start = -1;
        }
    }
}

bool isStopWordView(QStringView word)
{
    static constexpr QStringView kStopWords[] = {u"single", u"malt", u"blended", u"grain", u"triple", u"distilled",
        u"whisky", u"whiskey", u"scotch", u"irish", u"japanese", u"american", u"canadian", u"welsh", u"indian",
        u"scottish", u"highland", u"islay", u"speyside", u"lowland", u"campbeltown", u"bourbon", u"rye", u"gin",
        u"vodka", u"rum", u"liqueur", u"liqueurs", u"brandy", u"cognac", u"tequila", u"mezcal", u"sambuca",
        u"vermouth", u"bitters", u"schnapps", u"absinthe", u"sake", u"soju", u"grappa", u"ouzo", u"aperitif", u"amaro",
        u"liquer", u"liquorice", u"licorice", u"spiced", u"spice", u"flavour", u"flavours", u"flavoured", u"flavor",
        u"flavored", u"classic", u"smooth", u"original", u"premium", u"special", u"finest", u"extra", u"pure",
        u"natural", u"with", u"aged", u"year", u"years", u"yr", u"yrs", u"old", u"edition", u"release", u"reserve",
        u"bottle", u"bottled", u"cask", u"casks", u"the", u"and"};
    // Built once, on the first call, which C++ guards against concurrent callers. Its views point
    // at literals, which outlive it.
    static const QSet<QStringView> stopWords(std::begin(kStopWords), std::end(kStopWords));
    return stopWords.contains(word);
}

// The distinctive words of a lowered text, as views of it.
std::vector<QStringView> distinctiveWordViews(QStringView lowered)
{
    std::vector<QStringView> words;
    forEachNameWord(lowered, [&words](QStringView word) {
        // "ardbeg 1990 the 12yo" leaves "12yo" and "ardbeg": 1990 is all digits and "the" is a
        // stop word.
        if (word.size() >= 3 && !isStopWordView(word) && !allDigits(word))
            words.push_back(word);
    });
    // The views point into the caller's text, which has to outlive the result.
    return sortedOnce(std::move(words));
}

} // namespace

QString lowerCased(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The first character beyond ASCII discards the partial copy and lowers the whole text
        // again, as Unicode lowering may need tables and can change the length.
        if (c >= 0x80)
            return text.toString().toLower();
        to[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    }
    return out;
}

// Keeps the words in order, with repeats and stop words.
QStringList nameWords(const QString& lowered)
{
    QStringList words;
    forEachNameWord(lowered, [&words](QStringView word) { words.append(word.toString()); });
    return words;
}

bool isStopWord(const QString& word) { return isStopWordView(word); }

QStringList keyTokens(const QString& lowered)
{
    QStringList tokens;
    forEachNameWord(lowered, [&tokens](QStringView word) {
        // Digits count here, unlike in distinctiveWordViews(): "glen 10 the x" gives "10" and
        // "glen".
        if (word.size() >= 2 && !isStopWordView(word))
            tokens.append(word.toString());
    });
    return sortedOnce(std::move(tokens));
}

QStringList distinctiveWords(const QString& text)
{
    QStringList words;
    // Held in a local because the word views in the loop below point into it.
    const QString lowered = lowerCased(text);
    for (const QStringView word : distinctiveWordViews(lowered))
        words.append(word.toString());
    return words;
}

bool hasMeaningfulName(const QString& key, bool hasDistinctiveWords)
{
    if (hasDistinctiveWords)
        return true;
    if (key.trimmed().isEmpty())
        return false;
    // Without a distinctive word, "12 40%" is not meaningful, but "the" is, having letters. Codes
    // 9 to 13 are the tab and line break characters.
    return !std::all_of(key.begin(), key.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || u == u'.' || u == u',' || u == u'%' || u == u' ' || (u >= 9 && u <= 13);
    });
}

int NameIndex::wordId(QStringView word)
{
    const auto found = wordIds_.constFind(word);
    if (found != wordIds_.cend())
        return *found;
    const int id = int(wordIds_.size());
    // The hash key has to view this stored copy, since the caller's word views a text that is gone
    // after add(). When the vector grows, the QStrings move but their characters stay where they
    // are, so earlier keys remain valid. Both containers grow together, which makes an id the
    // word's place in wordTexts_.
    wordTexts_.push_back(word.toString());
    wordIds_.insert(QStringView(wordTexts_.back()), id);
    return id;
}

int NameIndex::textId(const QString& text)
{
    // Empty texts share kNone, which is below zero and so is never posted or counted as a text.
    if (text.isEmpty())
        return NameFacts::kNone;
    const auto found = textIds_.constFind(text);
    if (found != textIds_.cend())
        return *found;
    const int id = int(textIds_.size());
    textIds_.insert(text, id);
    return id;
}

namespace {

// The name's parts as texts; the index gives them ids. The word lists view the key
// and the lowered name.
struct NameParts {
    QString key;
    QString bottler;
    QString distillery;
    QString cask;
    QString loweredName;
    std::vector<QStringView> keyTokens;
    std::vector<QStringView> keyWords;
    std::vector<QStringView> words;
};

// The word views stay valid when the result is moved, as the strings' characters do not move with
// them. The key and the lowered name must not be changed once the views are taken.
NameParts partsOf(const ParsedProductName& parsed)
{
    NameParts parts;
    parts.distillery = parsed.distillery ? lowerCased(*parsed.distillery).trimmed() : QString();
    // A distillery that is present but blank gives an empty key; the rest of the name does not
    // step in for it. The assignment shares the distillery's data, which factsOf() tests for.
    parts.key = parsed.distillery ? parts.distillery : lowerCased(parsed.normalisedName).trimmed();
    parts.bottler = parsed.bottler ? lowerCased(*parsed.bottler).trimmed() : QString();
    parts.cask = parsed.caskNumber ? lowerCased(*parsed.caskNumber) : QString();
    forEachNameWord(parts.key, [&parts](QStringView word) {
        if (word.size() < 2)
            return;
        // Stop words, repeats and order are kept in keyWords; keyTokens drops all three.
        parts.keyWords.push_back(word);
        if (!isStopWordView(word))
            parts.keyTokens.push_back(word);
    });
    parts.keyTokens = sortedOnce(std::move(parts.keyTokens));
    parts.loweredName = lowerCased(parsed.normalisedName);
    parts.words = distinctiveWordViews(parts.loweredName);
    return parts;
}

// The name's attributes and the ids of its texts; whether it is meaningful is left to
// the caller, who has its words' ids.
template <typename TextId>
NameFacts factsOf(const ParsedProductName& parsed, const NameParts& parts, TextId textId)
{
    NameFacts facts;
    facts.key = textId(parts.key);
    facts.bottler = textId(parts.bottler);
    // The key is most often the distillery itself: one look-up gives both.
    facts.distillery = parts.distillery.isSharedWith(parts.key) ? facts.key : textId(parts.distillery);
    facts.cask = parsed.caskNumber ? textId(parts.cask) : NameFacts::kNone;
    // A missing attribute becomes -1, which NameFacts::conflicts() skips.
    facts.size = parsed.sizeMl.value_or(-1);
    facts.age = parsed.ageYears.value_or(-1);
    facts.vintage = parsed.vintageYear.value_or(-1);
    facts.bottled = parsed.bottledYear.value_or(-1);
    facts.abv = parsed.abv.value_or(-1);
    return facts;
}

// The ids of the words appended to `ids`, sorted when asked.
template <typename WordId>
void appendIds(std::vector<int>& ids, const std::vector<QStringView>& words, bool sorted, WordId wordId)
{
    const size_t from = ids.size();
    for (const QStringView word : words)
        ids.push_back(wordId(word));
    // Sorts only the ids just added, as the pool before them belongs to other entries. Words
    // sorted as text are not in id order, and the binary searches of forEachCandidateKind() need
    // id order.
    if (sorted)
        std::sort(ids.begin() + std::ptrdiff_t(from), ids.end());
}

} // namespace

void NameIndex::post(std::vector<std::vector<qsizetype>>& postings, int id, qsizetype at)
{
    if (size_t(id) >= postings.size())
        postings.resize(size_t(id) + 1);
    postings[size_t(id)].push_back(at);
}

void NameIndex::reserve(qsizetype entries)
{
    names_.reserve(size_t(entries));
    // A name has a few words.
    pool_.reserve(size_t(entries) * 8);
}

void NameIndex::add(const ParsedProductName& parsed)
{
    // Taken before place() adds the entry, so size() is still the place it will get.
    nameFirst_.push_back(size());
    // The words' ids go straight into the pool.
    const NameParts parts = partsOf(parsed);
    IndexedName indexed;
    indexed.facts = factsOf(parsed, parts, [this](const QString& text) { return textId(text); });
    const auto wordIdOf = [this](QStringView word) { return wordId(word); };
    // With 20 ids in the pool, three words give offset 20 and count 3. Offsets are 32 bits wide,
    // which bounds the pool's length.
    const auto keep = [&](const std::vector<QStringView>& words, bool sorted, std::uint32_t& offset, std::uint32_t& count) {
        offset = std::uint32_t(pool_.size());
        appendIds(pool_, words, sorted, wordIdOf);
        count = std::uint32_t(pool_.size() - offset);
    };
    keep(parts.keyTokens, true, indexed.keyTokens, indexed.keyTokenCount);
    keep(parts.keyWords, false, indexed.keyWords, indexed.keyWordCount);
    keep(parts.words, true, indexed.words, indexed.wordCount);
    indexed.facts.meaningful = hasMeaningfulName(parts.key, indexed.wordCount > 0);
    place(std::move(indexed));
}

// Needs an earlier add(). The copy keeps the same pool ranges, so no words are stored again, and
// nameFirst_ is left alone: add, addSized, addSized, add gives {0, 3}.
void NameIndex::addSized(std::optional<int> sizeMl)
{
    IndexedName indexed = names_.back();
    indexed.facts.size = sizeMl.value_or(-1);
    place(std::move(indexed));
}

void NameIndex::place(IndexedName indexed)
{
    // The postings below use the place the entry gets from the push_back at the end.
    const qsizetype at = size();
    for (const int id : span(indexed.keyTokens, indexed.keyTokenCount))
        post(byKeyToken_, id, at);
    for (const int id : span(indexed.words, indexed.wordCount))
        post(byWord_, id, at);
    // Equal keys relate only when they are not empty.
    if (indexed.facts.key >= 0)
        post(byKey_, indexed.facts.key, at);
    if (!indexed.facts.meaningful)
        unmeaningful_.push_back(at);
    names_.push_back(std::move(indexed));
}

// Finds the words and texts held by one name only, groups entries of equal shape, then sorts each
// group. Both arguments need an item per entry, by its place. The results are rebuilt from scratch
// on each call.
void NameIndex::formKinds(const std::vector<std::uint32_t>& rank, const std::vector<int>& apart)
{
    // How many names hold each word, and each text.
    constexpr int kMany = -2;
    onlyNameOfWord_.assign(wordTexts_.size(), -1);
    onlyNameOfText_.assign(size_t(textIds_.size()), -1);
    // A slot goes from -1 (no name) to the name's number, then to kMany: names 4, 4, 7 give 4, 4,
    // -2. A name holding a word twice still counts once.
    const auto count = [](std::vector<int>& only, int id, int name) {
        int& held = only[size_t(id)];
        held = held == -1 || held == name ? name : kMany;
    };
    for (size_t name = 0; name < nameFirst_.size(); ++name) {
        // The first entry is enough, since a name's other entries differ only in size.
        const qsizetype at = nameFirst_[name];
        // The key's ordered words are not counted: those that are not key tokens are stop words,
        // whose slots stay -1, so they are never a name's own.
        for (const int id : keyTokensAt(at))
            count(onlyNameOfWord_, id, int(name));
        for (const int id : wordsAt(at))
            count(onlyNameOfWord_, id, int(name));
        const NameFacts& f = factsAt(at);
        for (const int id : {f.key, f.bottler, f.distillery, f.cask}) {
            if (id >= 0)
                count(onlyNameOfText_, id, int(name));
        }
    }
    // From here on, zero or above means exactly one holder.
    for (std::vector<int>* only : {&onlyNameOfWord_, &onlyNameOfText_})
        std::replace(only->begin(), only->end(), kMany, -1);
    const auto own = [&](int id) { return onlyNameOfWord_[size_t(id)] >= 0; };
    const auto ownText = [&](int id) { return id >= 0 && onlyNameOfText_[size_t(id)] >= 0; };

    // An entry's kind is told by what scoring reads of it, its own words and texts left
    // out (each text kept as one, the words counted, and in the key's words kept in place).
    constexpr int kOwn = std::numeric_limits<int>::min();
    QHash<QByteArray, int> kindOfShape;
    std::vector<int> shape;
    kinds_.clear();
    kindsByKeyToken_.clear();
    kindsByWord_.clear();
    kindsByKey_.clear();
    unmeaningfulKinds_.clear();
    for (qsizetype at = 0; at < size(); ++at) {
        const NameFacts& f = factsAt(at);
        std::uint32_t abv[2];
        static_assert(sizeof(abv) == sizeof(f.abv));
        // The strength is compared by its exact bits, split over two ints.
        std::memcpy(abv, &f.abv, sizeof(abv));
        const auto text = [&](int id) { return ownText(id) ? kOwn : id; };
        shape = {apart[size_t(at)], text(f.key), text(f.bottler), text(f.distillery), text(f.cask), f.size, f.age, f.vintage,
            f.bottled, int(abv[0]), int(abv[1]), f.meaningful ? 1 : 0};
        const auto words = [&](std::span<const int> ids) {
            int owned = 0;
            // The leading count keeps one list from running into the next. Ids {3, 8, 15} with 8
            // the name's own are written as 3, 3, 15, 1.
            shape.push_back(int(ids.size()));
            for (const int id : ids) {
                if (own(id))
                    ++owned;
                else
                    shape.push_back(id);
            }
            shape.push_back(owned);
        };
        words(keyTokensAt(at));
        words(wordsAt(at));
        shape.push_back(int(keyWordsAt(at).size()));
        // Here the place matters, so an own word leaves a marker: {5, 9, 2} with 9 own is written
        // as 3, 5, kOwn, 2.
        for (const int id : keyWordsAt(at))
            shape.push_back(id >= 0 && size_t(id) < onlyNameOfWord_.size() && own(id) ? kOwn : id);
        // Copies the bytes, so shape can be reused for the next entry.
        const QByteArray key(reinterpret_cast<const char*>(shape.data()), qsizetype(shape.size() * sizeof(int)));
        const auto found = kindOfShape.constFind(key);
        if (found != kindOfShape.cend()) {
            // Nothing to post: equal shapes have the same shared words and key, which the kind's
            // first entry has posted.
            kinds_[size_t(*found)].push_back(at);
            continue;
        }
        const int kind = int(kinds_.size());
        kindOfShape.insert(key, kind);
        kinds_.push_back({at});
        // A kind is found by the words and the key its entries share with other names.
        const auto postShared = [&](std::vector<std::vector<int>>& postings, std::span<const int> ids) {
            for (const int id : ids) {
                // Entries holding an own word are reached through onlyNameOfWord_ instead.
                if (own(id))
                    continue;
                if (size_t(id) >= postings.size())
                    postings.resize(size_t(id) + 1);
                postings[size_t(id)].push_back(kind);
            }
        };
        postShared(kindsByKeyToken_, keyTokensAt(at));
        postShared(kindsByWord_, wordsAt(at));
        if (f.key >= 0 && !ownText(f.key)) {
            if (size_t(f.key) >= kindsByKey_.size())
                kindsByKey_.resize(size_t(f.key) + 1);
            kindsByKey_[size_t(f.key)].push_back(kind);
        }
        if (!f.meaningful)
            unmeaningfulKinds_.push_back(kind);
    }
    // Entries of equal rank end up in no set order.
    for (std::vector<qsizetype>& entries : kinds_)
        std::sort(entries.begin(), entries.end(), [&](qsizetype a, qsizetype b) { return rank[size_t(a)] < rank[size_t(b)]; });
}

// Adds nothing to the index, so unknown words get their ids from a table local to the call.
MatchName NameIndex::prepare(const ParsedProductName& parsed) const
{
    // Texts and words no entry has never equal an entry's; words are told apart among
    // themselves.
    QHash<QStringView, int> unknown;
    const NameParts parts = partsOf(parsed);
    MatchName name;
    name.facts = factsOf(parsed, parts, [this](const QString& text) {
        if (text.isEmpty())
            return NameFacts::kNone;
        // Differs from kNone so that hasCask() still holds for a cask that no entry has.
        return textIds_.value(text, -2);
    });
    const auto wordIdOf = [&](QStringView word) {
        const auto found = wordIds_.constFind(word);
        if (found != wordIds_.cend())
            return *found;
        const auto held = unknown.constFind(word);
        if (held != unknown.cend())
            return *held;
        // Counts down from -1. For an unknown key "foo bar foo", the sorted tokens give bar -1 and
        // foo -2, and the ordered words then read -2, -1, -2.
        const int id = -1 - int(unknown.size());
        unknown.insert(word, id);
        return id;
    };
    appendIds(name.keyTokens, parts.keyTokens, true, wordIdOf);
    appendIds(name.keyWords, parts.keyWords, false, wordIdOf);
    appendIds(name.words, parts.words, true, wordIdOf);
    name.facts.meaningful = hasMeaningfulName(parts.key, !name.words.empty());
    return name;
}

} // namespace ravelin
