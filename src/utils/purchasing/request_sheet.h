#pragma once

#include "models/purchasing/customer_request.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The shop's old requests spreadsheet, pasted as text, read into customer requests.
// Pure computation: nothing is written.
namespace ravelin {

struct SkippedSheetRow {
    QString reason;
    int rowNumber = 0;
    bool operator==(const SkippedSheetRow&) const = default;
};

struct RequestSheetParse {
    QList<CustomerRequest> requests; // in row order
    QList<SkippedSheetRow> skipped;
};

// What the sheet's free-text status says.
struct SheetStatus {
    bool contacted = false;
    bool longTerm = false;
    RequestStatus status = RequestStatus::noted;
    bool operator==(const SheetStatus&) const = default;
};

SheetStatus parseSheetStatus(const std::optional<QString>& text);
// A day/month/year date of the sheet ("05/03/25", "5.3.2025"); none for anything else.
std::optional<QDate> parseSheetDate(const QString& text);

// The rows after the header (row 1, whatever it holds), numbered among the non-blank
// lines. Each request's id is a version-5 UUID over the row's date cell as pasted, its
// product, name and contact, so the same row pasted again is the same request.
RequestSheetParse parseRequestSheet(const QString& text, const QDateTime& now);

// The sheet's columns, by position.
inline constexpr int kSheetSales = 0, kSheetDate = 1, kSheetProduct = 2, kSheetNotes = 3, kSheetPrice = 4,
                     kSheetStatus = 5, kSheetName = 6, kSheetContact = 7, kSheetEmail = 8, kSheetAction = 9;

} // namespace ravelin
