#include "utils/suppliers/price_sheet_sources.h"

#include "utils/export_service/csv_text.h"
#include "utils/export_service/xlsx_reader.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>
#include <span>
#include <utility>

namespace ravelin {

namespace {

QString pastedCsvField(const QString& cell)
{
    if (!cell.contains(QLatin1Char(',')) && !cell.contains(QLatin1Char('"')) && !cell.contains(QLatin1Char('\n')))
        return cell;
    QString quoted = cell;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A table's rows mapped by a template on a pool, a part at a time as they are handed
// over. Each part holds its rows and what it maps them by, so one that is still
// running when the mapping is let go ends on its own.
class PriceSheetPartsMapping {
public:
    PriceSheetPartsMapping(QThreadPool* pool, QString priceListId, QString supplierId, SupplierParsingTemplate t,
        QDateTime importedAt)
        : pool_(pool), priceListId_(std::move(priceListId)), supplierId_(std::move(supplierId)), template_(std::move(t)),
          importedAt_(std::move(importedAt))
    {
    }

    // The rows, the first of them the table's row firstRow.
    void map(QList<QStringList> rows, qsizetype firstRow)
    {
        auto part = [rows = std::move(rows), firstRow, priceListId = priceListId_, supplierId = supplierId_,
                        t = template_, importedAt = importedAt_] {
            return applyColumnTemplate(priceListId, std::span(rows.constData(), std::size_t(rows.size())), firstRow,
                supplierId, t, importedAt);
        };
        parts_.append(QtConcurrent::run(pool_, std::move(part)));
    }

    // Every part's result, in order, as one, once each is done. Run on the pool, it
    // waits only for parts the pool has begun: they were queued before it.
    PriceSheetParseResult joined()
    {
        if (parts_.isEmpty())
            return applyColumnTemplate(priceListId_, {}, 0, supplierId_, template_, importedAt_);
        QList<PriceSheetParseResult> results;
        for (QFuture<PriceSheetParseResult>& part : parts_) {
            part.waitForFinished();
            results.append(part.takeResult());
        }
        parts_.clear();
        return joinedParseResults(std::move(results));
    }

private:
    QThreadPool* pool_;
    QString priceListId_;
    QString supplierId_;
    SupplierParsingTemplate template_;
    QDateTime importedAt_;
    QList<QFuture<PriceSheetParseResult>> parts_;
};

} // namespace

QString priceSheetExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
}

bool isCsvPriceSheet(const QString& extension) { return extension.isEmpty() || extension == QLatin1String("csv"); }

PriceSheetTable readCsvTable(const QByteArray& bytes) { return {{}, readCsvFile(bytes, UnclosedQuote::readAsText)}; }

PriceSheetTable readWorkbookTable(const QByteArray& bytes, const std::optional<QString>& sheetName)
{
    PriceSheetTable table{xlsxSheetNames(bytes), {}};
    const QString name = sheetName.value_or(table.sheets.value(0));
    if (table.sheets.contains(name))
        table.rows = readXlsxSheet(bytes, name);
    return table;
}

QList<QStringList> previewRowsOf(const QList<QStringList>& rows) { return rows.mid(0, kPriceSheetPreviewRows); }

PriceSheetParseResult readTableColumns(const PriceSheetTable& table, bool workbook, const QString& priceListId,
    const QString& supplierId, const SupplierParsingTemplate& t)
{
    if (workbook && table.sheets.isEmpty())
        return {};
    return applyColumnTemplate(priceListId, table.rows, supplierId, t);
}

PriceSheetTableMapped readCsvTableMapped(const QByteArray& bytes, const QString& priceListId, const QString& supplierId,
    const SupplierParsingTemplate& t, QThreadPool* pool)
{
    auto mapping = std::make_shared<PriceSheetPartsMapping>(pool, priceListId, supplierId, t, QDateTime::currentDateTime());
    PriceSheetTableMapped read;
    readCsvFileInBatches(bytes, UnclosedQuote::readAsText, kPriceSheetRowsPerPart, [&](QList<QStringList> rows) {
        mapping->map(rows, read.table.rows.size());
        read.table.rows.append(std::move(rows));
    });
    read.mapped = platform::startInBackground(pool, [mapping] { return mapping->joined(); });
    return read;
}

qsizetype widestRow(const QList<QStringList>& rows)
{
    qsizetype widest = 0;
    for (const QStringList& row : rows)
        widest = std::max(widest, row.size());
    return widest;
}

std::optional<QString> pastedTextAsCsv(const QString& pasted)
{
    const QString trimmed = pasted.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QStringList lines = trimmed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (std::none_of(lines.cbegin(), lines.cend(), [](const QString& line) { return line.contains(QLatin1Char('\t')); }))
        return trimmed;
    QStringList csv;
    for (const QString& line : lines) {
        QStringList fields;
        for (const QString& cell : line.split(QLatin1Char('\t')))
            fields << pastedCsvField(cell);
        csv << fields.join(QLatin1Char(','));
    }
    return csv.join(QLatin1Char('\n'));
}

QStringList sampleSegments(const QString& sampleLines)
{
    static const QRegularExpression wideGap(QStringLiteral(R"(\s{2,})"));
    QStringList segments;
    for (const QString& line : sampleLines.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        for (const QString& piece : line.split(wideGap)) {
            const QString segment = piece.trimmed();
            if (!segment.isEmpty())
                segments << segment;
        }
    }
    return segments;
}

QStringList pdfLines(const QStringList& pageTexts)
{
    QStringList lines;
    for (const QString& page : pageTexts)
        lines << page.split(QLatin1Char('\n'));
    return lines;
}

QString pdfSampleLine(const QStringList& pageTexts)
{
    int seen = 0;
    for (const QString& line : pdfLines(pageTexts)) {
        if (!line.trimmed().isEmpty() && ++seen == 2)
            return line;
    }
    return {};
}

QStringList columnAssignmentLabels(const QList<qint64>& boundaries, const QString& sampleLine)
{
    QStringList labels;
    for (qsizetype k = 0; k < boundaries.size(); ++k) {
        const qint64 start = boundaries.at(k);
        const qint64 end = std::min<qint64>(k + 1 < boundaries.size() ? boundaries.at(k + 1) : sampleLine.size(), sampleLine.size());
        const QString text = start >= sampleLine.size() || end <= start ? QString() : sampleLine.mid(start, end - start).trimmed();
        labels << QStringLiteral("Col %1: \"%2\"").arg(k).arg(text);
    }
    return labels;
}

QStringList assignColumnField(QStringList assignments, qsizetype column, const std::optional<QString>& field)
{
    while (assignments.size() <= column)
        assignments << priceSheetField::kSkip;
    assignments[column] = field.value_or(priceSheetField::kSkip);
    return assignments;
}

QString archiveCandidatesTitle(qsizetype count)
{
    return QStringLiteral("Archive %1 missing product%2?").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString priceSheetImportSummary(qint64 parsed, qint64 skipped, qsizetype priceChanges, qsizetype archived)
{
    QString summary = QStringLiteral("%1 products imported").arg(parsed);
    if (skipped >= 1)
        summary += QStringLiteral(", %1 rows skipped").arg(skipped);
    if (priceChanges >= 1)
        summary += QStringLiteral(" \u00b7 %1 price change%2 logged").arg(priceChanges).arg(priceChanges == 1 ? QString() : QStringLiteral("s"));
    if (archived >= 1)
        summary += QStringLiteral(" \u00b7 %1 archived").arg(archived);
    return summary;
}

QString newPriceListLabel(bool pasted, const QString& fileName, QDate today)
{
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    if (pasted)
        return QStringLiteral("Pasted import ") + date;
    return fileName.isEmpty() ? QStringLiteral("Import ") + date : fileName;
}

} // namespace ravelin
