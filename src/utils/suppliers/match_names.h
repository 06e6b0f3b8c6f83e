#pragma once

#include "models/suppliers/parsed_product_name.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ravelin {

// QString::toLower, without its tables for the ASCII text most names are.
QString lowerCased(QStringView text);

// Words are runs of ASCII letters, digits and "_" in a lower-cased text.
QStringList nameWords(const QString& lowered);
bool isStopWord(const QString& word);
// The key's words of two or more characters that are not stop words, each once.
QStringList keyTokens(const QString& lowered);
// The words of three or more characters that are neither stop words nor all digits,
// each once, of the text lower-cased.
QStringList distinctiveWords(const QString& text);
// Whether a name says anything: it has a distinctive word, or its key is more than
// digits, points, commas, percent signs and blanks.
bool hasMeaningfulName(const QString& key, bool hasDistinctiveWords);

// What scoring reads of a parsed name besides its words: its key (the distillery, else
// the rest of the name, lower-cased and trimmed), bottler, distillery and cask
// (lower-cased) as ids of their texts, and its attributes. A text no entry of the index
// has gets an id below zero that equals no entry's.
struct NameFacts {
    static constexpr int kNone = -1;

    int key = kNone;
    int bottler = kNone;
    int distillery = kNone;
    int cask = kNone;
    int size = -1;
    int age = -1;
    int vintage = -1;
    int bottled = -1;
    double abv = -1;
    bool meaningful = false;

    bool hasCask() const { return cask != kNone; }
    // Both carry a size, strength, age or vintage that differ.
    bool conflicts(const NameFacts& other) const
    {
        return (size >= 0 && other.size >= 0 && size != other.size)
            || (abv >= 0 && other.abv >= 0 && (abv > other.abv ? abv - other.abv : other.abv - abv) > 0.5)
            || (age >= 0 && other.age >= 0 && age != other.age)
            || (vintage >= 0 && other.vintage >= 0 && vintage != other.vintage);
    }
};

// A parsed name made ready for scoring, once per name: its facts and its words as
// ids: the key's tokens and the distinctive words of the rest sorted, each once, and
// every word of two or more characters of the key in order. Words no entry of the
// index has get ids below zero, told apart among themselves.
struct MatchName {
    NameFacts facts;
    std::vector<int> keyTokens;
    std::vector<int> keyWords;
    std::vector<int> words;
};

// One entry's name as the index keeps it, its words in the index's pool.
struct IndexedName {
    NameFacts facts;
    std::uint32_t keyTokens = 0;
    std::uint32_t keyTokenCount = 0;
    std::uint32_t keyWords = 0;
    std::uint32_t keyWordCount = 0;
    std::uint32_t words = 0;
    std::uint32_t wordCount = 0;
};

// The names of one list (shop variants, or catalogue rows) with the ids of their texts
// and words and the entries holding each: the candidates of a query are exactly the
// entries its scoring does not reject as unrelated names: those sharing a key token or
// a distinctive word with it, those of the same key and those whose name is not
// meaningful; every entry for a query without a meaningful name. Read-only once built,
// so several threads may query it.
class NameIndex {
public:
    // Room for this many entries.
    void reserve(qsizetype entries);
    // Adds an entry (its place is the count before).
    void add(const ParsedProductName& parsed);
    // Adds an entry whose name is that of the one before but for its size.
    void addSized(std::optional<int> sizeMl);
    // A query's name.
    MatchName prepare(const ParsedProductName& parsed) const;

    qsizetype size() const { return qsizetype(names_.size()); }
    const NameFacts& factsAt(qsizetype i) const { return names_[size_t(i)].facts; }
    std::span<const int> keyTokensAt(qsizetype i) const { return span(names_[size_t(i)].keyTokens, names_[size_t(i)].keyTokenCount); }
    std::span<const int> keyWordsAt(qsizetype i) const { return span(names_[size_t(i)].keyWords, names_[size_t(i)].keyWordCount); }
    std::span<const int> wordsAt(qsizetype i) const { return span(names_[size_t(i)].words, names_[size_t(i)].wordCount); }

    // Visits each of the query's candidates once, and those of `also`: first those of
    // its key, those sharing a key token with it, those without a meaningful name and
    // those of `also`; then those sharing nothing with it but distinctive words, unless
    // `skipWordOnly()`, asked once between the two, says none of them can matter.
    // `marks` is the caller's scratch (one per thread), sized here.
    template <typename Visit, typename SkipWordOnly>
    void forEachCandidate(const MatchName& query, const std::vector<qsizetype>& also, std::vector<std::uint32_t>& marks,
        std::uint32_t& epoch, Visit visit, SkipWordOnly skipWordOnly) const;

    // Sorts the entries into kinds: the entries of one kind have the same facts, the
    // same `apart` id and the same words, but for words and texts (key, bottler,
    // distillery, cask) that no other name of the index has (a series' number, say),
    // held in the same places. Against a query that holds none of those, every entry of
    // a kind scores what any other does. Each kind lists its entries by `rank`, lowest
    // first.
    void formKinds(const std::vector<std::uint32_t>& rank, const std::vector<int>& apart);

    // The caller's scratch for forEachCandidateKind (one per thread), sized there.
    struct KindScratch {
        std::vector<std::uint32_t> entryMarks;
        std::vector<std::uint32_t> kindMarks;
        std::uint32_t epoch = 0;
        std::vector<qsizetype> toldApart;
        std::vector<char> visitedApart;
    };

    // The candidates of forEachCandidate, in the same two steps, through the kinds of
    // formKinds: an entry the query tells apart from its kind (it holds one of the
    // entry's own words or texts, or the entry is in `also`) is visited alone, as
    // `visitEntry(at)`; every other candidate is visited with its kind, once, as
    // `visitKind(entries, toldApart)`, the kind's entries by rank with a test of which
    // of them were visited alone (those are not of the kind for this query).
    template <typename VisitEntry, typename VisitKind, typename SkipWordOnly>
    void forEachCandidateKind(const MatchName& query, const std::vector<qsizetype>& also, KindScratch& scratch,
        VisitEntry visitEntry, VisitKind visitKind, SkipWordOnly skipWordOnly) const;

private:
    std::span<const int> span(std::uint32_t offset, std::uint32_t count) const { return {pool_.data() + offset, count}; }
    int wordId(QStringView word);
    int textId(const QString& text);
    void post(std::vector<std::vector<qsizetype>>& postings, int id, qsizetype at);
    void place(IndexedName indexed);
    // The entries of the one name holding the word (or the text), when only one does.
    template <typename Visit>
    void forEachEntryOfOnlyName(const std::vector<int>& onlyName, int id, Visit visit) const;

    std::vector<IndexedName> names_;
    std::vector<int> pool_;
    // Keyed by views of the index's own copies of the words.
    QHash<QStringView, int> wordIds_;
    std::vector<QString> wordTexts_;
    QHash<QString, int> textIds_;
    // By word id, and by the key's text id.
    std::vector<std::vector<qsizetype>> byKeyToken_;
    std::vector<std::vector<qsizetype>> byWord_;
    std::vector<std::vector<qsizetype>> byKey_;
    std::vector<qsizetype> unmeaningful_;
    // The first entry of each name (added by add(), its sizes after it by addSized()).
    std::vector<qsizetype> nameFirst_;
    // By word id, and by text id: the one name holding it, else -1.
    std::vector<int> onlyNameOfWord_;
    std::vector<int> onlyNameOfText_;
    // The kinds (formKinds): each one's entries by rank, and the kinds by word id, by
    // the key's text id and without a meaningful name, for words and keys of more than
    // one name.
    std::vector<std::vector<qsizetype>> kinds_;
    std::vector<std::vector<int>> kindsByKeyToken_;
    std::vector<std::vector<int>> kindsByWord_;
    std::vector<std::vector<int>> kindsByKey_;
    std::vector<int> unmeaningfulKinds_;
};

template <typename Visit, typename SkipWordOnly>
void NameIndex::forEachCandidate(const MatchName& query, const std::vector<qsizetype>& also,
    std::vector<std::uint32_t>& marks, std::uint32_t& epoch, Visit visit, SkipWordOnly skipWordOnly) const
{
    if (!query.facts.meaningful) {
        for (qsizetype i = 0; i < size(); ++i)
            visit(i);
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
                visit(i);
            }
        }
    };
    const auto takeEach = [&](const std::vector<int>& ids, const std::vector<std::vector<qsizetype>>& postings) {
        for (const int id : ids) {
            if (id >= 0 && size_t(id) < postings.size())
                take(postings[size_t(id)]);
        }
    };
    takeEach(query.keyTokens, byKeyToken_);
    if (query.facts.key >= 0 && size_t(query.facts.key) < byKey_.size())
        take(byKey_[size_t(query.facts.key)]);
    take(unmeaningful_);
    take(also);
    // What is left unmarked shares distinctive words with the query and nothing else.
    if (!skipWordOnly())
        takeEach(query.words, byWord_);
}

template <typename Visit>
void NameIndex::forEachEntryOfOnlyName(const std::vector<int>& onlyName, int id, Visit visit) const
{
    if (id < 0 || size_t(id) >= onlyName.size() || onlyName[size_t(id)] < 0)
        return;
    const size_t name = size_t(onlyName[size_t(id)]);
    const qsizetype end = name + 1 < nameFirst_.size() ? nameFirst_[name + 1] : size();
    for (qsizetype at = nameFirst_[name]; at < end; ++at)
        visit(at);
}

template <typename VisitEntry, typename VisitKind, typename SkipWordOnly>
void NameIndex::forEachCandidateKind(const MatchName& query, const std::vector<qsizetype>& also, KindScratch& scratch,
    VisitEntry visitEntry, VisitKind visitKind, SkipWordOnly skipWordOnly) const
{
    if (scratch.entryMarks.size() != names_.size() || scratch.kindMarks.size() != kinds_.size()) {
        scratch.entryMarks.assign(names_.size(), 0);
        scratch.kindMarks.assign(kinds_.size(), 0);
        scratch.epoch = 0;
    }
    if (++scratch.epoch == 0) {
        std::fill(scratch.entryMarks.begin(), scratch.entryMarks.end(), 0);
        std::fill(scratch.kindMarks.begin(), scratch.kindMarks.end(), 0);
        scratch.epoch = 1;
    }
    const std::uint32_t epoch = scratch.epoch;
    // The entries told apart: those of a name alone in holding a word of the query (a
    // word of an entry's key is a key token or a stop word, and stop words are never
    // any name's own) or one of its texts, and those of `also`.
    std::vector<qsizetype>& apart = scratch.toldApart;
    apart.clear();
    const auto tellApart = [&](qsizetype at) {
        if (scratch.entryMarks[size_t(at)] != epoch) {
            scratch.entryMarks[size_t(at)] = epoch;
            apart.push_back(at);
        }
    };
    for (const int id : query.keyTokens)
        forEachEntryOfOnlyName(onlyNameOfWord_, id, tellApart);
    for (const int id : query.words)
        forEachEntryOfOnlyName(onlyNameOfWord_, id, tellApart);
    for (const int id : {query.facts.key, query.facts.bottler, query.facts.distillery, query.facts.cask})
        forEachEntryOfOnlyName(onlyNameOfText_, id, tellApart);
    for (const qsizetype at : also)
        tellApart(at);
    const auto toldApart = [&](qsizetype at) { return scratch.entryMarks[size_t(at)] == epoch; };
    const auto take = [&](const std::vector<int>& kinds) {
        for (const int kind : kinds) {
            if (scratch.kindMarks[size_t(kind)] != epoch) {
                scratch.kindMarks[size_t(kind)] = epoch;
                visitKind(std::span<const qsizetype>(kinds_[size_t(kind)]), toldApart);
            }
        }
    };
    const auto takeEach = [&](const std::vector<int>& ids, const std::vector<std::vector<int>>& postings) {
        for (const int id : ids) {
            if (id >= 0 && size_t(id) < postings.size())
                take(postings[size_t(id)]);
        }
    };
    if (!query.facts.meaningful) {
        for (const qsizetype at : apart)
            visitEntry(at);
        for (size_t kind = 0; kind < kinds_.size(); ++kind)
            visitKind(std::span<const qsizetype>(kinds_[kind]), toldApart);
        return;
    }
    // An entry told apart is a candidate as forEachCandidate finds it; what is left of
    // its kind goes with the kind.
    std::vector<char>& visited = scratch.visitedApart;
    visited.assign(apart.size(), 0);
    const auto sharesAny = [](const std::vector<int>& ids, std::span<const int> held) {
        for (const int id : ids) {
            if (id >= 0 && std::binary_search(held.begin(), held.end(), id))
                return true;
        }
        return false;
    };
    for (size_t i = 0; i < apart.size(); ++i) {
        const qsizetype at = apart[i];
        const NameFacts& facts = factsAt(at);
        if (sharesAny(query.keyTokens, keyTokensAt(at)) || (query.facts.key >= 0 && facts.key == query.facts.key)
            || !facts.meaningful || std::find(also.begin(), also.end(), at) != also.end()) {
            visited[i] = 1;
            visitEntry(at);
        }
    }
    takeEach(query.keyTokens, kindsByKeyToken_);
    if (query.facts.key >= 0 && size_t(query.facts.key) < kindsByKey_.size())
        take(kindsByKey_[size_t(query.facts.key)]);
    take(unmeaningfulKinds_);
    if (skipWordOnly())
        return;
    for (size_t i = 0; i < apart.size(); ++i) {
        if (!visited[i] && sharesAny(query.words, wordsAt(apart[i])))
            visitEntry(apart[i]);
    }
    takeEach(query.words, kindsByWord_);
}

} // namespace ravelin
