#pragma once

#include "services/suppliers/invoice_reader.h"
#include "utils/suppliers/price_sheet_parser.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The AI price-list reader: the text of a price list's PDF pages, with no fixed columns,
// read by the AI service's messages endpoint in chunks, one request at a time, into
// catalogue rows. Stores nothing.
namespace ravelin {

// Where a read has got to: chunks answered of all, the rows read so far, and while a
// busy service is waited for, the seconds of that wait.
struct PriceListReadProgress {
    int chunksDone = 0;
    int chunkCount = 0;
    qint64 productsFound = 0;
    std::optional<int> waitingSeconds;

    bool operator==(const PriceListReadProgress&) const = default;
};
using PriceListProgress = std::function<void(const PriceListReadProgress&)>;

inline constexpr qsizetype kPriceListChunkChars = 12000;
// A chunk is cut at a line break, else a blank, found no earlier than this.
inline constexpr qsizetype kPriceListChunkLeast = 10200;
inline constexpr int kPriceListMaxTokens = 2048;
// Busy answers (429, 529) are tried again this many times.
inline constexpr int kPriceListBusyRetries = 4;
// A busy wait, asked for or not, is held to these seconds.
inline constexpr int kPriceListLeastWaitSeconds = 1;
inline constexpr int kPriceListLongestWaitSeconds = 60;

// The text in chunks of at most kPriceListChunkChars, each but the last cut just after
// its last line break (else blank) when that lies at kPriceListChunkLeast or later;
// nothing lost or repeated. An empty text gives no chunk.
QStringList splitPriceListText(const QString& text);
// What is asked of the service for one chunk: the instruction, the hint on its own line
// when there is one, then "Text:" and the chunk.
QString priceListPrompt(const QString& chunk, const std::optional<QString>& hint);

// Reads the pages (joined by a page-break line) chunk by chunk. Never throws: a chunk
// that fails gives its error (the first one is kept) and the others are still read.
// Progress is told (0, chunks, 0) first and after each chunk, on the caller's thread.
QCoro::Task<PriceSheetParseResult> parsePdfLlm(InvoiceReaderTransport transport, QString apiKey,
    PriceListProgress progress, QStringList pageTexts, QString priceListId, std::optional<QString> hint,
    QString supplierId);

} // namespace ravelin
