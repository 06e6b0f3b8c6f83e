#pragma once

#include "models/suppliers/parsed_product_name.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace ravelin {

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

// Word ids: sorted, each once.
using WordSet = std::vector<int>;

// A parsed name made ready for scoring: its key (the distillery, else the rest of the
// name, lower-cased and trimmed) and word sets as ids, made once per name.
struct MatchName {
    ParsedProductName parsed;
    QString key;
    QString bottler; // lower-cased, trimmed
    QString distillery; // lower-cased, trimmed
    QString cask; // lower-cased
    WordSet keyTokens;
    std::vector<int> keyWords; // every word of two or more characters, in order
    WordSet words; // the distinctive words of the rest of the name
    bool meaningful = false;
};

// The names of one list (shop variants, or catalogue rows) with the ids of their words
// and the entries holding each: the candidates of a query are exactly the entries its
// scoring does not reject as unrelated names: those sharing a key token or a
// distinctive word with it, those of the same key and those whose name is not
// meaningful; every entry for a query without a meaningful name. Read-only once built,
// so several threads may query it.
class NameIndex {
public:
    // Adds an entry (its place is the count before) and gives its name.
    const MatchName& add(const ParsedProductName& parsed);
    // A query's name, its words found among the entries' (words none of them has get
    // ids of their own, below zero).
    MatchName prepare(const ParsedProductName& parsed) const;

    qsizetype size() const { return qsizetype(names_.size()); }
    const MatchName& at(qsizetype i) const { return names_[size_t(i)]; }

    // The places of the query's candidates, ascending, into `out`; `marks` is the
    // caller's scratch (one per thread), sized here.
    // The entries of `also` are candidates too.
    void candidates(const MatchName& query, const std::vector<qsizetype>& also, std::vector<std::uint32_t>& marks,
        std::uint32_t& epoch, std::vector<qsizetype>& out) const;

private:
    int idOf(const QString& word, bool adding);

    std::vector<MatchName> names_;
    QHash<QString, int> ids_;
    QHash<int, std::vector<qsizetype>> byKeyToken_;
    QHash<int, std::vector<qsizetype>> byWord_;
    QHash<QString, std::vector<qsizetype>> byKey_;
    std::vector<qsizetype> unmeaningful_;
};

} // namespace ravelin
