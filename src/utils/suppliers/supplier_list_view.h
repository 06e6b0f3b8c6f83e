#pragma once

#include "models/suppliers/supplier.h"

#include <QChar>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace ravelin {

// The suppliers screen's list under its search, kind and letter.
struct SupplierListView {
    // In name order (code units: capitals first).
    QList<Supplier> shown;
    // The initials A to Z of the suppliers the search and kind keep, before the letter.
    QSet<QChar> letters;
};

// Keeps the suppliers of the kind whose name or one of whose brands holds the query
// (trimmed, without case), then, given a letter, those whose name starts with it.
SupplierListView supplierListView(QList<Supplier> suppliers, const QString& query, bool service, std::optional<QChar> letter);

} // namespace ravelin
