#pragma once

#include "models/online_store/catalogue.h"
#include "models/stock/suggested_item.h"
#include "utils/stock/suggestion_view.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin::restock {

// What a full save of the restock screen writes besides its lines.
struct RestockSessionHeader {
    QDateTime savedAt;
    std::optional<QString> savedBy;
    QString deviceId;
    std::optional<QString> fromLocationId;
    std::optional<QString> toLocationId;
    std::optional<QDateTime> sinceDate;
    SuggestionFilters filters;
};

// What a full save writes, taken from the screen at once (the lines are shared, not
// copied) and made into the document off the UI thread.
struct RestockSessionSnapshot {
    RestockSessionHeader header;
    QList<SuggestedItem> lines;
};

// The session document of a full save: every field, the lines in list order (none:
// an empty list), `reason` by index and `soldQty` null without one.
QVariantMap buildSessionData(const RestockSessionHeader& header, const QList<SuggestedItem>& lines);
QVariantMap sessionEntry(const SuggestedItem& line);
// The fields a since-date picked on this device changes in the session document.
QVariantMap sinceDateFields(const QDateTime& savedAt, const QDateTime& sinceDate,
    const std::optional<QString>& fromLocationId, const std::optional<QString>& toLocationId);

// A full save over a document another device may have written since: the lines this
// screen has not changed since its last save take the stored entry's `quantity` and
// `foundStock` (what a picking list wrote there), matched by variant id.
QVariantMap withStoredPickedFigures(QVariantMap data, const QVariantMap& stored, const QSet<QString>& changedHere);

// What the restore question tells of a stored session, read before anything else.
struct RestoreFigures {
    std::optional<QDateTime> savedAt;
    std::optional<QString> savedBy; // trimmed
    bool savedHere = false;
    int entries = 0;
    int counted = 0; // entries with found stock above 0

    bool operator==(const RestoreFigures&) const = default;
};
RestoreFigures restoreFigures(const QVariantMap& session, const QString& deviceId);
// The question's paragraphs, separated by a blank line; entries that cannot be read
// are named in a paragraph of their own.
QString restoreQuestion(const RestoreFigures& figures, int unreadable);

// A stored session read back against the catalogue.
struct RestoredSession {
    QList<SuggestedItem> lines;
    // Entries left out because a field is missing or of the wrong kind; entries of
    // products no longer in the catalogue are left out without counting.
    int unreadable = 0;
    std::optional<QString> fromLocationId;
    std::optional<QString> toLocationId;
    std::optional<QDateTime> sinceDate;
    QStringList selectedSizes;
    std::optional<QString> categoryFilter;
    bool groupByType = false;
    bool showOutOfStock = true;
    bool showRecentlySold = true;
    bool hideOverstockedSold = false;
    bool showMinMax = true;
};
RestoredSession readStoredSession(const QVariantMap& session, const Catalogue& catalogue);

} // namespace ravelin::restock
