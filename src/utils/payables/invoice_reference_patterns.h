#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ravelin {

// One supplier's invoice reference patterns, prepared once for a pass over many bank
// descriptions. Each is a regular expression searched anywhere in a description,
// case-insensitive; the first pattern that finds a match gives the reference, the whole
// text it matched. The patterns come from the shared supplier record, so one that does
// not compile, is longer than kMostPatternLength, or meets the engine's match limit on a
// description is passed over and named once in the crash log for the pass; the other
// patterns still run.
class InvoiceReferenceFinder {
public:
    static constexpr qsizetype kMostPatternLength = 500;
    // Backtracking steps a pattern may take on one description.
    static constexpr int kMatchLimit = 100'000;

    InvoiceReferenceFinder(const QString& supplierId, const QStringList& patterns);

    // Whether any pattern can match at all.
    bool isEmpty() const { return expressions_.empty(); }
    // The reference the description holds; none when no pattern finds one.
    std::optional<QString> find(const QString& description) const;

private:
    struct Prepared {
        QString pattern;
        QRegularExpression expression;
        mutable bool reported = false; // reaching the engine's limit, named once
    };

    QString supplierId_;
    std::vector<Prepared> expressions_;
};

} // namespace ravelin
