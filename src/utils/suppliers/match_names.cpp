#include "utils/suppliers/match_names.h"

#include <QSet>

#include <algorithm>

namespace ravelin {

using namespace Qt::Literals::StringLiterals;

namespace {

bool isWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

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

QStringList nameWords(const QString& lowered)
{
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= lowered.size(); ++i) {
        const bool word = i < lowered.size() && isWordCharacter(lowered.at(i));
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
    for (const QString& word : nameWords(text.toLower())) {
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

int NameIndex::idOf(const QString& word, bool adding)
{
    const auto found = ids_.constFind(word);
    if (found != ids_.cend())
        return *found;
    if (!adding)
        return -1;
    const int id = int(ids_.size());
    ids_.insert(word, id);
    return id;
}

namespace {

// The name's parts as texts; the index gives them ids.
struct NameParts {
    QString key;
    QStringList keyTokens;
    QStringList keyWords;
    QStringList words;
};

NameParts partsOf(const ParsedProductName& parsed)
{
    NameParts parts;
    parts.key = parsed.distillery.value_or(parsed.normalisedName).toLower().trimmed();
    parts.keyTokens = keyTokens(parts.key);
    for (const QString& word : nameWords(parts.key)) {
        if (word.size() >= 2)
            parts.keyWords.append(word);
    }
    parts.words = distinctiveWords(parsed.normalisedName);
    return parts;
}

template <typename IdOf>
MatchName nameOf(const ParsedProductName& parsed, IdOf idOf)
{
    const NameParts parts = partsOf(parsed);
    MatchName name;
    name.parsed = parsed;
    name.key = parts.key;
    name.bottler = parsed.bottler.value_or(QString()).toLower().trimmed();
    name.distillery = parsed.distillery.value_or(QString()).toLower().trimmed();
    name.cask = parsed.caskNumber.value_or(QString()).toLower();
    const auto idsOf = [&](const QStringList& words) {
        WordSet ids;
        ids.reserve(size_t(words.size()));
        for (const QString& word : words)
            ids.push_back(idOf(word));
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    name.keyTokens = idsOf(parts.keyTokens);
    for (const QString& word : parts.keyWords)
        name.keyWords.push_back(idOf(word));
    name.words = idsOf(parts.words);
    name.meaningful = hasMeaningfulName(name.key, !name.words.empty());
    return name;
}

} // namespace

const MatchName& NameIndex::add(const ParsedProductName& parsed)
{
    const qsizetype at = size();
    names_.push_back(nameOf(parsed, [this](const QString& word) { return idOf(word, true); }));
    const MatchName& name = names_.back();
    for (const int id : name.keyTokens)
        byKeyToken_[id].push_back(at);
    for (const int id : name.words)
        byWord_[id].push_back(at);
    // Equal keys relate only when they are not empty.
    if (!name.key.isEmpty())
        byKey_[name.key].push_back(at);
    if (!name.meaningful)
        unmeaningful_.push_back(at);
    return name;
}

MatchName NameIndex::prepare(const ParsedProductName& parsed) const
{
    // Words no entry has are told apart among themselves by ids below zero.
    QHash<QString, int> unknown;
    return nameOf(parsed, [&](const QString& word) {
        const auto found = ids_.constFind(word);
        if (found != ids_.cend())
            return *found;
        const auto held = unknown.constFind(word);
        if (held != unknown.cend())
            return *held;
        const int id = -1 - int(unknown.size());
        unknown.insert(word, id);
        return id;
    });
}

void NameIndex::candidates(const MatchName& query, const std::vector<qsizetype>& also,
    std::vector<std::uint32_t>& marks, std::uint32_t& epoch, std::vector<qsizetype>& out) const
{
    out.clear();
    if (!query.meaningful) {
        out.resize(names_.size());
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = qsizetype(i);
        return;
    }
    if (marks.size() != names_.size()) {
        marks.assign(names_.size(), 0);
        epoch = 0;
    }
    if (++epoch == 0) {
        std::fill(marks.begin(), marks.end(), 0);
        epoch = 1;
    }
    const auto take = [&](const std::vector<qsizetype>& entries) {
        for (const qsizetype i : entries) {
            if (marks[size_t(i)] != epoch) {
                marks[size_t(i)] = epoch;
                out.push_back(i);
            }
        }
    };
    const auto takeEach = [&](const WordSet& ids, const QHash<int, std::vector<qsizetype>>& postings) {
        for (const int id : ids) {
            const auto found = postings.constFind(id);
            if (found != postings.cend())
                take(*found);
        }
    };
    takeEach(query.keyTokens, byKeyToken_);
    takeEach(query.words, byWord_);
    if (!query.key.isEmpty()) {
        const auto sameKey = byKey_.constFind(query.key);
        if (sameKey != byKey_.cend())
            take(*sameKey);
    }
    take(unmeaningful_);
    take(also);
    std::sort(out.begin(), out.end());
}

} // namespace ravelin
