#include "utils/purchasing/request_sheet.h"

#include "platform/ids.h"
#include "utils/imported_money.h"
#include "utils/purchasing/purchase_order_paste.h"

#include <QRegularExpression>

#include <algorithm>

namespace ravelin {

SheetStatus parseSheetStatus(const std::optional<QString>& text)
{
    const QString s = text.value_or(QString()).trimmed().toLower();
    if (s.isEmpty())
        return {};
    if (s.contains(QLatin1String("long term")))
        return {false, true, RequestStatus::noted};
    if (s.contains(QLatin1String("not available")) || s.contains(QLatin1String("unavailable")))
        return {false, false, RequestStatus::unavailable};
    if (s.contains(QLatin1String("cancel")))
        return {false, false, RequestStatus::cancelled};
    if (s.contains(QLatin1String("contacted")))
        return {true, false, RequestStatus::completed};
    if (s.contains(QLatin1String("complete")))
        return {false, false, RequestStatus::completed};
    if (s.contains(QLatin1String("in stock")))
        return {false, false, RequestStatus::arrived};
    if (s.contains(QLatin1String("order")) && !s.contains(QLatin1String("not ordered")))
        return {false, false, RequestStatus::ordered};
    return {};
}

std::optional<QDate> parseSheetDate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})[/\\-.](\\d{1,2})[/\\-.](\\d{2,4})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int day = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    int year = match.captured(3).toInt();
    if (year <= 99)
        year += 2000;
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

namespace {

QString sheetCell(const QStringList& row, int column)
{
    return column < row.size() ? row.at(column).trimmed() : QString();
}

std::optional<QString> sheetOptionalCell(const QStringList& row, int column)
{
    const QString cell = sheetCell(row, column);
    return cell.isEmpty() ? std::nullopt : std::optional<QString>(cell);
}

// Local midnight of the same day number six calendar months back, a day past the
// month's end rolling into the next month.
QDateTime sheetCutOff(const QDateTime& now)
{
    const QDate today = now.date();
    int year = today.year();
    int month = today.month() - 6;
    if (month < 1) {
        month += 12;
        --year;
    }
    const QDate first(year, month, 1);
    return QDateTime(first.addDays(today.day() - 1), QTime(0, 0));
}


} // namespace

RequestSheetParse parseRequestSheet(const QString& text, const QDateTime& now)
{
    RequestSheetParse result;
    const QList<QStringList> rows = splitPastedRows(text);
    const QDateTime cutOff = sheetCutOff(now);
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList& row = rows.at(i);
        const int rowNumber = int(i + 1);
        const QString product = sheetCell(row, kSheetProduct);
        if (product.isEmpty()) {
            result.skipped.append({QStringLiteral("no product text"), rowNumber});
            continue;
        }
        // The sheet's price column is free text: a note with no digit in it ("TBC") is no
        // price; one with digits is an amount, or the row is refused.
        const QString priceCell = sheetCell(row, kSheetPrice);
        const bool priceWritten = std::any_of(priceCell.cbegin(), priceCell.cend(), [](QChar c) { return c.isDigit(); });
        const imported_money::Reading price = priceWritten ? imported_money::read(priceCell) : imported_money::Reading{};
        if (price.isRefused()) {
            result.skipped.append({QStringLiteral("price ") + price.refusal, rowNumber});
            continue;
        }
        const QString dateCell = sheetCell(row, kSheetDate);
        const std::optional<QDate> day = parseSheetDate(dateCell);
        const SheetStatus status = parseSheetStatus(sheetOptionalCell(row, kSheetStatus));
        const QDateTime dated = day ? QDateTime(*day, QTime(0, 0)) : now;
        const bool longTerm = status.longTerm || !day || dated < cutOff;

        CustomerRequest request;
        const QString name = sheetCell(row, kSheetName);
        const QString contact = sheetCell(row, kSheetContact);
        request.id = platform::uuidV5(
            QStringLiteral("customer-request-sheet/") + QStringList{dateCell, product, name, contact}.join(QChar(0x1f)));
        request.productText = product;
        request.customerName = name;
        request.customerPhone = sheetOptionalCell(row, kSheetContact);
        request.customerEmail = sheetOptionalCell(row, kSheetEmail);
        request.notes = sheetOptionalCell(row, kSheetNotes);
        if (price.amount)
            request.priceQuoted = price.amount->toDouble();
        request.status = status.status;
        if (status.contacted)
            request.contactedAt = dated;
        request.longTerm = longTerm;
        request.takenBy = sheetOptionalCell(row, kSheetSales);
        if (const std::optional<QString> action = sheetOptionalCell(row, kSheetAction))
            request.actions.append(RequestAction{dated, request.takenBy, *action, RequestActionKind::note});
        request.createdAt = dated;
        request.updatedAt = dated;
        result.requests.append(request);
    }
    return result;
}

} // namespace ravelin
