#include "utils/suppliers/match_names.h"

#include "utils/suppliers/ascii_words.h"

#include <QSet>

#include <algorithm>

namespace ravelin {

using namespace Qt::Literals::StringLiterals;

namespace {

bool allDigits(const QString& word)
{
    return std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; });
}

QStringList sortedOnce(QStringList words)
{
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

} // namespace

QString lowerCased(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return text.toString().toLower();
        to[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    }
    return out;
}

QStringList nameWords(const QString& lowered)
{
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= lowered.size(); ++i) {
        const bool word = i < lowered.size() && isAsciiWordCharacter(lowered.at(i));
        if (word && start < 0)
            start = i;
        if (!word && start >= 0) {
            words.append(lowered.mid(start, i - start));
            start = -1;
        }
    }
    return words;
}

bool isStopWord(const QString& word)
{
    static const QSet<QString> stopWords{u"single"_s, u"malt"_s, u"blended"_s, u"grain"_s, u"triple"_s,
        u"distilled"_s, u"whisky"_s, u"whiskey"_s, u"scotch"_s, u"irish"_s, u"japanese"_s, u"american"_s,
        u"canadian"_s, u"welsh"_s, u"indian"_s, u"scottish"_s, u"highland"_s, u"islay"_s, u"speyside"_s,
        u"lowland"_s, u"campbeltown"_s, u"bourbon"_s, u"rye"_s, u"gin"_s, u"vodka"_s, u"rum"_s, u"liqueur"_s,
        u"liqueurs"_s, u"brandy"_s, u"cognac"_s, u"tequila"_s, u"mezcal"_s, u"sambuca"_s, u"vermouth"_s,
        u"bitters"_s, u"schnapps"_s, u"absinthe"_s, u"sake"_s, u"soju"_s, u"grappa"_s, u"ouzo"_s, u"aperitif"_s,
        u"amaro"_s, u"liquer"_s, u"liquorice"_s, u"licorice"_s, u"spiced"_s, u"spice"_s, u"flavour"_s,
        u"flavours"_s, u"flavoured"_s, u"flavor"_s, u"flavored"_s, u"classic"_s, u"smooth"_s, u"original"_s,
        u"premium"_s, u"special"_s, u"finest"_s, u"extra"_s, u"pure"_s, u"natural"_s, u"with"_s, u"aged"_s,
        u"year"_s, u"years"_s, u"yr"_s, u"yrs"_s, u"old"_s, u"edition"_s, u"release"_s, u"reserve"_s,
        u"bottle"_s, u"bottled"_s, u"cask"_s, u"casks"_s, u"the"_s, u"and"_s};
    return stopWords.contains(word);
}

QStringList keyTokens(const QString& lowered)
{
    QStringList tokens;
    for (const QString& word : nameWords(lowered)) {
        if (word.size() >= 2 && !isStopWord(word))
            tokens.append(word);
    }
    return sortedOnce(std::move(tokens));
}

QStringList distinctiveWords(const QString& text)
{
    QStringList words;
    for (const QString& word : nameWords(lowerCased(text))) {
        if (word.size() >= 3 && !isStopWord(word) && !allDigits(word))
            words.append(word);
    }
    return sortedOnce(std::move(words));
}

bool hasMeaningfulName(const QString& key, bool hasDistinctiveWords)
{
    if (hasDistinctiveWords)
        return true;
    if (key.trimmed().isEmpty())
        return false;
    return !std::all_of(key.begin(), key.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || u == u'.' || u == u',' || u == u'%' || u == u' ' || (u >= 9 && u <= 13);
    });
}

int NameIndex::wordId(const QString& word)
{
    const auto found = wordIds_.constFind(word);
    if (found != wordIds_.cend())
        return *found;
    const int id = int(wordIds_.size());
    wordIds_.insert(word, id);
    return id;
}

int NameIndex::textId(const QString& text)
{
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

// The name's parts as texts; the index gives them ids.
struct NameParts {
    QString key;
    QString bottler;
    QString distillery;
    QString cask;
    QStringList keyTokens;
    QStringList keyWords;
    QStringList words;
};

NameParts partsOf(const ParsedProductName& parsed)
{
    NameParts parts;
    parts.distillery = parsed.distillery ? lowerCased(*parsed.distillery).trimmed() : QString();
    parts.key = parsed.distillery ? parts.distillery : lowerCased(parsed.normalisedName).trimmed();
    parts.bottler = parsed.bottler ? lowerCased(*parsed.bottler).trimmed() : QString();
    parts.cask = parsed.caskNumber ? lowerCased(*parsed.caskNumber) : QString();
    for (const QString& word : nameWords(parts.key)) {
        if (word.size() < 2)
            continue;
        parts.keyWords.append(word);
        if (!isStopWord(word))
            parts.keyTokens.append(word);
    }
    parts.keyTokens = sortedOnce(std::move(parts.keyTokens));
    parts.words = distinctiveWords(parsed.normalisedName);
    return parts;
}

// The name's attributes and the ids of its texts and words; `words` gives ids sorted.
template <typename TextId, typename WordId>
MatchName nameOf(const ParsedProductName& parsed, const NameParts& parts, TextId textId, WordId wordId)
{
    MatchName name;
    NameFacts& facts = name.facts;
    facts.key = textId(parts.key);
    facts.bottler = textId(parts.bottler);
    // The key is most often the distillery itself: one look-up gives both.
    facts.distillery = parts.distillery.isSharedWith(parts.key) ? facts.key : textId(parts.distillery);
    facts.cask = parsed.caskNumber ? textId(parts.cask) : NameFacts::kNone;
    facts.size = parsed.sizeMl.value_or(-1);
    facts.age = parsed.ageYears.value_or(-1);
    facts.vintage = parsed.vintageYear.value_or(-1);
    facts.bottled = parsed.bottledYear.value_or(-1);
    facts.abv = parsed.abv.value_or(-1);
    const auto idsOf = [&](const QStringList& words, bool sorted) {
        std::vector<int> ids;
        ids.reserve(size_t(words.size()));
        for (const QString& word : words)
            ids.push_back(wordId(word));
        if (sorted)
            std::sort(ids.begin(), ids.end());
        return ids;
    };
    name.keyTokens = idsOf(parts.keyTokens, true);
    name.keyWords = idsOf(parts.keyWords, false);
    name.words = idsOf(parts.words, true);
    facts.meaningful = hasMeaningfulName(parts.key, !name.words.empty());
    return name;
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
    const NameParts parts = partsOf(parsed);
    MatchName name = nameOf(parsed, parts, [this](const QString& text) { return textId(text); },
        [this](const QString& word) { return wordId(word); });
    IndexedName indexed;
    const auto keep = [this](std::vector<int>& ids, std::uint32_t& offset, std::uint32_t& count) {
        offset = std::uint32_t(pool_.size());
        count = std::uint32_t(ids.size());
        pool_.insert(pool_.end(), ids.begin(), ids.end());
        ids = {};
    };
    keep(name.keyTokens, indexed.keyTokens, indexed.keyTokenCount);
    keep(name.keyWords, indexed.keyWords, indexed.keyWordCount);
    keep(name.words, indexed.words, indexed.wordCount);
    indexed.facts = name.facts;
    place(std::move(indexed));
}

void NameIndex::addSized(std::optional<int> sizeMl)
{
    IndexedName indexed = names_.back();
    indexed.facts.size = sizeMl.value_or(-1);
    place(std::move(indexed));
}

void NameIndex::place(IndexedName indexed)
{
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

MatchName NameIndex::prepare(const ParsedProductName& parsed) const
{
    // Texts and words no entry has never equal an entry's; words are told apart among
    // themselves.
    QHash<QString, int> unknown;
    return nameOf(
        parsed, partsOf(parsed),
        [this](const QString& text) {
            if (text.isEmpty())
                return NameFacts::kNone;
            return textIds_.value(text, -2);
        },
        [&](const QString& word) {
            const auto found = wordIds_.constFind(word);
            if (found != wordIds_.cend())
                return *found;
            const auto held = unknown.constFind(word);
            if (held != unknown.cend())
                return *held;
            const int id = -1 - int(unknown.size());
            unknown.insert(word, id);
            return id;
        });
}

} // namespace ravelin
