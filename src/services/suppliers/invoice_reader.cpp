/*
 * Two readings, one from page texts and one from page images, each build the content of one
 * message and hand it to a shared path. That path posts it, repeats it while the service is busy,
 * and pulls a header and lines out of the text that comes back, even when the JSON is wrapped in
 * prose or cut short. The value helpers throw on data of the wrong kind, and extract() turns those
 * exceptions into a failed result. Drawing a PDF as images is a separate step, whose output is the
 * input of the image reading.
 */
#include "services/suppliers/invoice_reader.h"

#include "platform/background.h"
#include "platform/error.h"
#include "platform/http_client.h"
#include "platform/whole_number.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QRegularExpression>

#include <qcoro/qcorotimer.h>

#include "platform/poppler_document.h"
#include <poppler/qt6/poppler-qt6.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ravelin {

namespace {

// Counts the repeats, not the sends: with the first send a request goes out at most four times.
constexpr int kBusyRetries = 3;
// Sent as max_tokens. An answer that reaches it stops in the middle of its JSON, which is the case
// recoverInvoiceJson() salvages.
constexpr int kMaxTokens = 16000;
// The most of an answer read: far more than the longest the token limit allows.
constexpr qint64 kMaxAnswerBytes = 8 * 1024 * 1024;
// The most of an error answer's body a diagnostic quotes.
constexpr qsizetype kQuotedBodyChars = 200;

// The mode labels the diagnostic and nothing else; the two readings differ in the content they
// build.
const QString kTextMode = QStringLiteral("text");
const QString kVisionMode = QStringLiteral("vision");

// Starts with a full stop because prompt() joins it straight onto its first sentence. The key
// names are a contract: readAnswer() and buildExtractLine() look members up by these exact names,
// and the salvage searches the raw text for "header" and "lines" in quotes, so they must change
// together. With the header asked for first, an answer cut off among its lines can still yield it.
const QString kInstructions = QStringLiteral(
    ".\nReturn ONLY a single valid JSON object with this exact structure (no markdown, no explanation):\n"
    "{\n"
    "  \"header\": {\n"
    "    \"invoiceNumber\": string or null,\n"
    "    \"invoiceDate\": \"YYYY-MM-DD\" or null,\n"
    "    \"dueDate\": \"YYYY-MM-DD\" or null,\n"
    "    \"totalGross\": number or null,\n"
    "    \"totalVat\": number or null,\n"
    "    \"totalNet\": number or null,\n"
    "    \"supplierName\": string or null\n"
    "  },\n"
    "  \"lines\": [\n"
    "    {\n"
    "      \"code\": string or null,\n"
    "      \"name\": string,\n"
    "      \"qty\": integer,\n"
    "      \"unitOfIssue\": \"Cases\" or \"Singles\" or null,\n"
    "      \"casePrice\": number,\n"
    "      \"packSize\": integer or null,\n"
    "      \"unitSize\": string or null,\n"
    "      \"abv\": number or null\n"
    "    }\n"
    "  ]\n"
    "}"
    "\n\nDefinitions:\n"
    "- totalGross: the VAT-inclusive total amount payable\n"
    "- totalVat: the VAT amount on its own\n"
    "- totalNet: the amount before VAT\n"
    "- unitOfIssue: read verbatim from the invoice's \"Unit of Issue\" (or \"Pack\"/\"UOM\") column: \"Cases\" when "
    "the line is sold or priced by the case, \"Singles\" when it is sold or priced by the single bottle, null when "
    "there is no such column. It decides whether the price is per case or per bottle, so read it carefully.\n"
    "- casePrice: the unit price exactly as printed in the price column; never convert, divide or multiply it (a "
    "case price for \"Cases\", a bottle price for \"Singles\")\n"
    "- qty: the quantity exactly as printed (cases for \"Cases\", bottles for \"Singles\"); do not convert it\n"
    "- packSize: the number of bottles per case (for example 6 or 12), from the description (for example \"x6\", "
    "\"case of 6\") or a pack column; 1 for a Singles line; null when it cannot be told\n"
    "- unitSize: the bottle size from the \"size\" column, for example \"70cl\" or \"50cl\"; a cell reading "
    "\"BOTTLE\" (or blank) means a standard 70cl bottle: return \"70cl\"; return \"72 CL\" or \"50 CL\" as "
    "\"72cl\"/\"50cl\"; \"BOTTLE\" is neither a size nor a pack size\n"
    "- Include EVERY line item, even ones priced 0.00, and keep duplicate product codes as separate lines.");

QString prompt(const QString& context, bool images)
{
    QString text = QStringLiteral("Extract the complete supplier invoice from ")
        + (images ? QStringLiteral("the following supplier-invoice page image(s)") : QStringLiteral("the following PDF text"))
        + kInstructions;
    if (!context.isEmpty())
        text += QStringLiteral("\nAdditional context: ") + context;
    return text;
}

// Uses retry-after when it is a whole number, else the attempt squared: 1, 4 and 9 seconds for the
// three waits. The clamp also covers what the service asks for, so 0 becomes 1 and 120 becomes 30.
// A retry-after given as a date does not parse as a number and falls back to the square.
std::chrono::milliseconds busyWait(const platform::HttpResponse& response, int attempt)
{
    bool ok = false;
    const int asked = QString::fromLatin1(response.header("retry-after")).trimmed().toInt(&ok);
    const int seconds = std::clamp(ok ? asked : attempt * attempt, 1, 30);
    return std::chrono::seconds(seconds);
}

// A text that is wholly a decimal number: an optional minus sign, digits and an optional
// point with digits.
std::optional<double> plainDecimal(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral(R"(^-?(?:\d+(?:\.\d*)?|\.\d+)$)"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    const double value = trimmed.toDouble();
    // A long enough run of digits passes the pattern yet overflows a double, so the finite check
    // is still needed.
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// A value as text: none for null, an absent key, empty text and the text "null".
std::optional<QString> invoiceTextOf(const QJsonValue& value, const QString& key)
{
    QString text;
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::String:
        text = value.toString();
        break;
    case QJsonValue::Double:
        // A product code given as a bare number becomes its shortest exact text: 10423 gives
        // "10423", with no decimal places added.
        text = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        break;
    case QJsonValue::Bool:
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    default:
        throw Error(QStringLiteral("\"%1\" is not text").arg(key));
    }
    // The test is exact: "NULL" or a lone space stays text here, so a caller that minds blanks
    // trims for itself, as buildExtractLine() does for the name.
    if (text.isEmpty() || text == QLatin1String("null"))
        return std::nullopt;
    return text;
}

// A number, or a text that is wholly a plain decimal; none for null.
std::optional<double> numberOf(const QJsonValue& value, const QString& key)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        if (const std::optional<double> read = plainDecimal(value.toString()))
            return read;
    }
    // Empty text ends here too, so "" is an error while null is merely absent.
    throw Error(QStringLiteral("\"%1\" is not a number").arg(key));
}

std::optional<qint64> wholeOf(const QJsonValue& value, const QString& key)
{
    const std::optional<double> number = numberOf(value, key);
    if (!number)
        return std::nullopt;
    return platform::clampedWhole<qint64>(*number, -platform::kLargestExactWhole, platform::kLargestExactWhole, 0);
}

// More lenient than numberOf(): text in neither ISO form, such as "5 March 2024", gives none, so
// an odd date costs only that field. An object or array still throws, from invoiceTextOf().
std::optional<QDate> dateOf(const QJsonValue& value, const QString& key)
{
    const std::optional<QString> text = invoiceTextOf(value, key);
    if (!text)
        return std::nullopt;
    QDate date = QDate::fromString(*text, Qt::ISODate);
    if (!date.isValid())
        date = QDateTime::fromString(*text, Qt::ISODateWithMs).date();
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// The quantity number: a number as it is, else its text read as a number, else the
// first number written in the text.
std::optional<double> quantityOf(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    // Nothing here throws: a boolean, list or object gives none, which buildExtractLine() turns
    // into a quantity of 1.
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    bool ok = false;
    const double whole = text.toDouble(&ok);
    // Text such as "inf" converts without error, so it has to be checked as well; it then falls
    // through to the pattern, which finds no digit in it.
    if (ok && std::isfinite(whole))
        return whole;
    // Lets "6 cases" give 6 and "2 x 12" give 2: the first number wins and the rest of the text is
    // ignored.
    static const QRegularExpression firstNumber(QStringLiteral(R"(-?\d+(?:\.\d+)?)"));
    const QRegularExpressionMatch found = firstNumber.match(text);
    if (!found.hasMatch())
        return std::nullopt;
    const double number = found.captured().toDouble();
    return std::isfinite(number) ? std::optional(number) : std::nullopt;
}

// Just past the brace that closes the object opening at `open`; -1 when the text ends
// first. A backslash inside a string makes the next character ordinary.
qsizetype balancedEnd(const QByteArray& text, qsizetype open)
{
    const char* data = text.constData();
    const qsizetype size = text.size();
    int depth = 0;
    bool inString = false;
    // `open` must be the index of a "{", so the depth is 1 before a closing brace can be met. For
    // {"a":{"b":"}"}} the brace in the string is passed over and the depth runs 1, 2, 1, 0.
    // Scanning bytes works for any language, because UTF-8 never uses the codes of quotes,
    // backslashes or braces inside a longer character.
    for (qsizetype i = open; i < size; ++i) {
        const char c = data[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return i + 1;
        }
    }
    return -1;
}

// Balanced braces do not make valid JSON, so the parser has the last word: {a} gives none.
// fromRawData() borrows the bytes instead of copying them, so `text` must stay alive and unchanged
// during the parse.
std::optional<QJsonObject> decodeSlice(const QByteArray& text, qsizetype from, qsizetype end)
{
    QJsonParseError error{};
    const QJsonDocument decoded = QJsonDocument::fromJson(QByteArray::fromRawData(text.constData() + from, end - from), &error);
    if (error.error != QJsonParseError::NoError || !decoded.isObject())
        return std::nullopt;
    return decoded.object();
}

// The first balanced object from the first "{" at or after `from`.
std::optional<QJsonObject> tryDecodeObject(const QByteArray& text, qsizetype from)
{
    // Only this one brace is tried. When its object does not decode, the result is none and
    // recoverInvoiceJson() moves on to its salvage.
    const qsizetype open = text.indexOf('{', from);
    if (open < 0)
        return std::nullopt;
    const qsizetype end = balancedEnd(text, open);
    if (end < 0)
        return std::nullopt;
    return decodeSlice(text, open, end);
}

// Collects whole objects one after another from an answer that broke off. From
// "lines":[{"name":"A"},{"name":"B"},{"na the first two are taken, and the third, never closed,
// ends the loop.
QJsonArray salvageLineObjects(const QByteArray& text)
{
    QJsonArray lines;
    const qsizetype key = text.indexOf("\"lines\"");
    if (key < 0)
        return lines;
    const qsizetype list = text.indexOf('[', key);
    if (list < 0)
        return lines;
    for (qsizetype at = list + 1;;) {
        const qsizetype open = text.indexOf('{', at);
        if (open < 0)
            break;
        const qsizetype end = balancedEnd(text, open);
        if (end < 0)
            break;
        if (std::optional<QJsonObject> object = decodeSlice(text, open, end))
            lines.append(std::move(*object));
        // Going on from the object's end, not from just past its opening brace, keeps nested
        // objects from being taken as lines. It also steps over an object that was balanced but
        // did not decode.
        at = end;
    }
    return lines;
}

// What is kept of the service's envelope: the model's own text, in which the invoice JSON is
// looked for, and the reason it stopped, "?" when none is given.
struct Answer {
    QString text;
    QString stopReason;
};

Answer answerOf(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw Error(QStringLiteral("the answer is not a JSON object"));
    const QJsonObject message = document.object();
    const QJsonValue content = message.value(QStringLiteral("content"));
    if (!content.isArray())
        throw Error(QStringLiteral("the answer has no content"));
    if (content.toArray().isEmpty())
        throw Error(QStringLiteral("the answer's content is empty"));
    const QJsonValue stop = message.value(QStringLiteral("stop_reason"));
    // Reads the first content block alone. A block without text gives empty text, not an error,
    // and readAnswer() then reports that nothing was parsed.
    return {content.toArray().first().toObject().value(QStringLiteral("text")).toString(),
        stop.isString() ? stop.toString() : QStringLiteral("?")};
}

// An exception from a field or line leaves this function and drops the lines already built;
// extract() reports it. Lines that merely lack a name or price are skipped one by one, which is
// why the diagnostic gives both the recovered and the usable count.
InvoiceExtractResult readAnswer(const QString& mode, const QByteArray& body)
{
    const Answer answer = answerOf(body);
    const RecoveredInvoiceJson recovered = recoverInvoiceJson(answer.text);
    const QString diagnostic = QStringLiteral("%1: HTTP 200, stop=%2, %3 chars, %4 line objects recovered")
                                   .arg(mode, answer.stopReason)
                                   .arg(answer.text.size())
                                   .arg(recovered.lines.size());
    // recoverInvoiceJson() leaves {} when it finds no header, so this catches an answer with
    // neither header content nor lines. A header given as null is not an object and goes on to the
    // throw below.
    const bool emptyHeader = recovered.header.isObject() && recovered.header.toObject().isEmpty();
    if (emptyHeader && recovered.lines.isEmpty())
        return InvoiceExtractResult::failed().withDiagnostic(diagnostic + QStringLiteral(" \u2014 but no header/lines parsed from the JSON"));
    InvoiceExtractResult result;
    for (const QJsonValue& element : recovered.lines) {
        if (!element.isObject())
            continue;
        if (std::optional<InvoiceExtractLine> line = buildExtractLine(element.toObject()))
            result.lines.append(std::move(*line));
    }
    if (!recovered.header.isObject())
        throw Error(QStringLiteral("the header is not an object"));
    const QJsonObject header = recovered.header.toObject();
    const auto field = [&header](const char* key) { return header.value(QLatin1String(key)); };
    result.invoiceNumber = invoiceTextOf(field("invoiceNumber"), QStringLiteral("invoiceNumber"));
    result.supplierName = invoiceTextOf(field("supplierName"), QStringLiteral("supplierName"));
    result.invoiceDate = dateOf(field("invoiceDate"), QStringLiteral("invoiceDate"));
    result.dueDate = dateOf(field("dueDate"), QStringLiteral("dueDate"));
    result.totalGross = numberOf(field("totalGross"), QStringLiteral("totalGross"));
    result.totalVat = numberOf(field("totalVat"), QStringLiteral("totalVat"));
    result.totalNet = numberOf(field("totalNet"), QStringLiteral("totalNet"));
    // A usable line, an invoice date or a gross total is each enough for success. An answer with
    // just an invoice number and a supplier name counts as failed, though those fields stay filled
    // in.
    result.extractionFailed = result.lines.isEmpty() && !result.invoiceDate && !result.totalGross;
    // arg() applies to the new piece alone, so a percent sign in the earlier diagnostic is not
    // taken for a placeholder.
    result.diagnostic = diagnostic + QStringLiteral(" \u2192 %1 usable lines").arg(result.lines.size());
    return result;
}

// The references must outlive each suspension; extract() keeps the transport, client and request
// in its own frame while it awaits this. Statuses other than 429 and 529 are returned at once,
// errors included, and so is a busy answer to the fourth send. An exception from the send is not
// caught here, so it is not retried.
QCoro::Task<platform::HttpResponse> postWithRetry(const InvoiceReaderTransport& transport, platform::HttpClient& http,
    const platform::HttpRequest& request)
{
    for (int attempt = 1;; ++attempt) {
        QCoro::Task<platform::HttpResponse> sending = http.send(request);
        platform::HttpResponse response = co_await std::move(sending);
        const bool busy = response.status == 429 || response.status == 529;
        if (!busy || attempt > kBusyRetries)
            co_return response;
        QCoro::Task<> waiting = waitOnTransport(transport, busyWait(response, attempt));
        co_await std::move(waiting);
    }
}

// Sends one user message whose content the function builds (off the UI thread, as it
// may carry megabytes of images) and reads the answer; every failure is a result.
QCoro::Task<InvoiceExtractResult> extract(
    InvoiceReaderTransport transport, QString key, QString mode, std::function<QJsonValue()> content)
{
    // Owns the manager made when the caller gave none. It outlives the client that uses it, which
    // is local to the try block.
    std::unique_ptr<QNetworkAccessManager> own;
    if (!transport.network) {
        own = std::make_unique<QNetworkAccessManager>();
        transport.network = own.get();
    }
    // Both are kept outside the try block so that either outcome passes through the key removal at
    // the end.
    std::optional<QString> failure;
    InvoiceExtractResult result;
    try {
        auto building = [content = std::move(content)] {
            const QJsonObject message{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), content()}};
            const QJsonObject body{{QStringLiteral("model"), InvoiceReaderTransport::kModel},
                {QStringLiteral("max_tokens"), kMaxTokens}, {QStringLiteral("messages"), QJsonArray{message}}};
            return QJsonDocument(body).toJson(QJsonDocument::Compact);
        };
        // The body is built once, and the same request serves each repeat.
        QByteArray body = co_await platform::runInBackground(std::move(building));
        platform::HttpRequest request = aiMessagesRequest(transport, key, std::move(body));
        platform::HttpClient http(*transport.network);
        QCoro::Task<platform::HttpResponse> posting = postWithRetry(transport, http, request);
        const platform::HttpResponse response = co_await std::move(posting);
        // A busy answer that outlasted its repeats takes the other branch, giving for example
        // "vision: HTTP 529" and the start of the body.
        if (response.status == 200) {
            result = readAnswer(mode, response.body);
        } else {
            failure = QStringLiteral("%1: HTTP %2 \u2014 ").arg(mode).arg(response.status)
                + QString::fromUtf8(response.body).left(kQuotedBodyChars);
        }
    } catch (...) {
        failure = mode + QStringLiteral(": error \u2014 ") + errorMessage(std::current_exception());
    }
    if (failure)
        co_return InvoiceExtractResult::failed().withDiagnostic(withoutAiKey(*failure, key));
    // A good reading needs this too, as its diagnostic quotes the stop reason from the answer.
    if (result.diagnostic)
        result.diagnostic = withoutAiKey(*result.diagnostic, key);
    co_return result;
}

QByteArray pngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw Error(QStringLiteral("A page could not be encoded as an image."));
    return png;
}

} // namespace

platform::HttpRequest aiMessagesRequest(const InvoiceReaderTransport& transport, const QString& key, QByteArray body)
{
    platform::HttpRequest request;
    request.method = "POST";
    // The leading slash makes resolved() replace any path in the base address: a base whose path
    // is /proxy still gives /v1/messages.
    request.url = transport.baseUrl.resolved(QUrl(QStringLiteral("/v1/messages")));
    request.headers = {{"anthropic-version", "2023-06-01"}, {"content-type", "application/json"}};
    request.credentials = {{"x-api-key", key.toUtf8()}};
    request.body = std::move(body);
    request.idleTimeoutMs = transport.idleTimeoutMs;
    request.totalTimeoutMs = transport.totalTimeoutMs;
    request.maxBodyBytes = kMaxAnswerBytes;
    return request;
}

QString withoutAiKey(QString text, const QString& key)
{
    // Replacing an empty string would insert the marker between all the characters, hence the
    // guard. The match is exact, so the key must be passed in the form it was sent; the readers
    // trim it first and use that form for both.
    if (!key.isEmpty())
        text.replace(key, QStringLiteral("[key]"));
    return text;
}

QCoro::Task<> waitOnTransport(const InvoiceReaderTransport& transport, std::chrono::milliseconds wait)
{
    // A sleep function on the transport replaces the real timer, so the waits can be controlled
    // without touching the retry rule.
    if (transport.sleep) {
        QCoro::Task<> waiting = transport.sleep(wait);
        co_await std::move(waiting);
    } else {
        co_await QCoro::sleepFor(wait);
    }
}

QCoro::Task<InvoiceExtractResult> extractInvoiceLlm(
    InvoiceReaderTransport transport, QString apiKey, QString context, QStringList pageTexts)
{
    const QString key = apiKey.trimmed();
    if (key.isEmpty())
        co_return InvoiceExtractResult::failed();
    // The lambda owns its inputs because it runs later, on a background thread. It gives the
    // content as one plain string, where the image reading gives a list of blocks.
    auto content = [context = std::move(context), pageTexts = std::move(pageTexts)]() -> QJsonValue {
        return prompt(context, false) + QStringLiteral("\n\nPDF Text:\n")
            + pageTexts.join(QStringLiteral("\n\n--- page break ---\n\n"));
    };
    QCoro::Task<InvoiceExtractResult> reading = extract(std::move(transport), key, kTextMode, std::move(content));
    co_return co_await std::move(reading);
}

QCoro::Task<InvoiceExtractResult> extractInvoiceLlmVision(
    InvoiceReaderTransport transport, QString apiKey, QString context, QList<QByteArray> pngPages)
{
    const QString key = apiKey.trimmed();
    if (key.isEmpty() || pngPages.isEmpty())
        co_return InvoiceExtractResult::failed();
    // The instructions come first, then one image block per page in page order. Base64 adds about
    // a third: 3 MB of PNG becomes 4 MB of text, which is why this is built in the background.
    auto content = [context = std::move(context), pngPages = std::move(pngPages)]() -> QJsonValue {
        QJsonArray blocks{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), prompt(context, true)}}};
        for (const QByteArray& png : pngPages) {
            const QJsonObject source{{QStringLiteral("type"), QStringLiteral("base64")},
                {QStringLiteral("media_type"), QStringLiteral("image/png")},
                {QStringLiteral("data"), QString::fromLatin1(png.toBase64())}};
            blocks.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("image")}, {QStringLiteral("source"), source}});
        }
        return blocks;
    };
    QCoro::Task<InvoiceExtractResult> reading = extract(std::move(transport), key, kVisionMode, std::move(content));
    co_return co_await std::move(reading);
}

// Joining without a separator keeps the number of pages from adding to the length. Spaces inside
// the text count, those at its two ends do not, and a list of blank pages gives false.
bool pdfHasTextLayer(const QStringList& pageTexts) { return pageTexts.join(QString()).trimmed().size() > 39; }

QCoro::Task<QList<QByteArray>> rasterisePdfToPngs(QByteArray pdf)
{
    auto drawing = [pdf = std::move(pdf)] {
        const platform::PopplerDocument document = platform::loadPopplerDocument(pdf);
        if (!document || document->isLocked())
            throw Error(QStringLiteral("The PDF could not be read."));
        document->setRenderHint(Poppler::Document::Antialiasing);
        document->setRenderHint(Poppler::Document::TextAntialiasing);
        QList<QByteArray> pages;
        // A PDF of 12 pages gives 10 images. One without pages gives an empty list, which
        // extractInvoiceLlmVision() answers with a failed result.
        const int count = std::min(document->numPages(), kInvoiceImagePages);
        for (int i = 0; i < count; ++i) {
            const std::unique_ptr<Poppler::Page> page = document->page(i);
            // A missing page takes the same path as a failed drawing, and one such page ends the
            // whole run, so no partial list is returned. At 150 dots per inch an A4 page is about
            // 1240 by 1754 pixels.
            const QImage image = page ? page->renderToImage(kInvoiceImageDpi, kInvoiceImageDpi) : QImage();
            if (image.isNull())
                throw Error(QStringLiteral("Page %1 of the PDF could not be drawn.").arg(i + 1));
            pages.append(pngOf(image));
        }
        return pages;
    };
    co_return co_await platform::runInBackground(std::move(drawing));
}

RecoveredInvoiceJson recoverInvoiceJson(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    RecoveredInvoiceJson recovered;
    // An object that decodes settles the matter, even without a header or lines; the salvage runs
    // only when this gives none.
    if (const std::optional<QJsonObject> whole = tryDecodeObject(utf8, 0)) {
        const QJsonValue header = whole->value(QStringLiteral("header"));
        // An absent header keeps the default {}, while null is passed on as null; readAnswer()
        // treats the two differently.
        if (!header.isUndefined())
            recovered.header = header;
        recovered.lines = whole->value(QStringLiteral("lines")).toArray();
        return recovered;
    }
    // In a cut-off answer the outer object never closes, but the header inside it may have.
    // Searching from its key passes over the outer brace.
    const qsizetype headerKey = utf8.indexOf("\"header\"");
    if (headerKey >= 0) {
        if (const std::optional<QJsonObject> header = tryDecodeObject(utf8, headerKey))
            recovered.header = *header;
    }
    recovered.lines = salvageLineObjects(utf8);
    return recovered;
}

std::optional<InvoiceExtractLine> buildExtractLine(const QJsonObject& object)
{
    const auto field = [&object](const char* key) { return object.value(QLatin1String(key)); };
    const std::optional<QString> name = invoiceTextOf(field("name"), QStringLiteral("name"));
    // Name and price are settled before the rest, so a line without one of them is dropped quietly
    // even if a later field would throw. A price of 0 is still a price and keeps the line.
    if (!name || name->trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> price = numberOf(field("casePrice"), QStringLiteral("casePrice"));
    if (!price)
        return std::nullopt;
    InvoiceExtractLine line;
    line.name = name->trimmed();
    line.casePrice = *price;
    line.rawQty = quantityOf(field("qty"));
    // Rounds halves away from zero: 2.5 gives a qty of 3 while rawQty keeps 2.5. With no readable
    // quantity, qty is 1 and rawQty stays empty, which tells the assumed 1 from a printed one.
    line.qty = line.rawQty ? platform::clampedWhole<qint64>(std::round(*line.rawQty), -platform::kLargestExactWhole,
                                 platform::kLargestExactWhole, 0)
                           : 1;
    line.code = invoiceTextOf(field("code"), QStringLiteral("code"));
    line.unitOfIssue = invoiceTextOf(field("unitOfIssue"), QStringLiteral("unitOfIssue"));
    line.unitSize = invoiceTextOf(field("unitSize"), QStringLiteral("unitSize"));
    line.packSize = wholeOf(field("packSize"), QStringLiteral("packSize"));
    line.abv = numberOf(field("abv"), QStringLiteral("abv"));
    return line;
}

} // namespace ravelin
