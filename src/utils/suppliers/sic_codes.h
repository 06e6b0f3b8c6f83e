#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace ravelin {

// One table of industry (SIC) codes, from code text to description text.
class SicCodeTable {
public:
    SicCodeTable() = default;
    explicit SicCodeTable(QHash<QString, QString> descriptions);

    // Reads a JSON object of code → description from a file or resource path. Values
    // that are not text are kept as their JSON text. Any failure (missing file,
    // invalid JSON, not an object) gives an empty table and a warning; nothing is raised.
    static SicCodeTable load(const QString& path);

    // The description of a code, found as written (trimmed), then without its leading
    // zeros, then, for a four-character code, with one "0" in front.
    std::optional<QString> describe(const QString& code) const;

    // The code followed by " — " and its description, or the code alone when none is known.
    QString labelled(const QString& code) const;

    qsizetype size() const { return descriptions_.size(); }

private:
    QHash<QString, QString> descriptions_;
};

// The program's one table of industry codes, loaded once from the shipped asset.
// Until it is loaded no code has a description.
class SicCodes {
public:
    static inline const QString resourcePath = QStringLiteral(":/assets/data/sic_codes.json");

    // Loads the table on the first call; later calls do nothing, also after a failure,
    // which leaves the table empty.
    static void ensureLoaded(const QString& path = resourcePath);

    static std::optional<QString> describe(const QString& code);
    static QString labelled(const QString& code);
};

} // namespace ravelin
