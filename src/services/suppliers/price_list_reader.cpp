#include "services/suppliers/price_list_reader.h"

#include "platform/error.h"
#include "platform/whole_number.h"
#include "utils/suppliers/price_sheet_cells.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace ravelin {

namespace {

const QString kPriceListInstruction = QStringLiteral(
    "Extract all product rows from the following supplier price sheet text.\n"
    "Return ONLY a JSON array. Each element must have these fields (use null if not present):\n"
    "- name (string): product name\n"
    "- code (string|null): supplier SKU or product code\n"
    "- price (number): case price as a decimal number\n"
    "- bottlePrice (number|null): single bottle price if separately listed\n"
    "- rrp (number|null): recommended retail price / RSP\n"
    "- packSize (number|null): bottles per case\n"
    "- unitSize (string|null): e.g. \"70cl\", \"1L\"\n"
    "- comments (string|null): any notes or description\n");

const QString kPriceListPageBreak = QStringLiteral("\n\n--- page break ---\n\n");

struct PriceListChunkResult {
    std::optional<QString> error;
    qint64 failCount = 0;
    QList<SupplierProduct> products;
};

// The answer's value as text: none when absent, null or empty.
std::optional<QString> priceListText(const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    QString text;
    if (value.isString())
        text = value.toString();
    else if (value.isDouble())
        text = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    else
        text = value.toVariant().toString();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// A number, or none when absent or null; any other kind throws.
std::optional<double> priceListNumber(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isDouble())
        throw Error(QStringLiteral("\"%1\" is not a number").arg(key));
    return value.toDouble();
}

// The rows of the answer's array; an element without a name or a case price counts as
// failed. Throws for an array that does not decode or a number that is not one.
PriceListChunkResult priceListRowsOf(
    const QString& arrayText, const QString& priceListId, const QString& supplierId)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(arrayText.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw Error(parseError.errorString());
    if (!document.isArray())
        throw Error(QStringLiteral("the answer holds no list"));
    PriceListChunkResult result;
    for (const QJsonValue& element : document.array()) {
        const QJsonObject object = element.toObject();
        const std::optional<QString> name = element.isObject() ? priceListText(object.value(QStringLiteral("name"))) : std::nullopt;
        const std::optional<double> price = element.isObject() ? priceListNumber(object, QStringLiteral("price")) : std::nullopt;
        if (!name || name->trimmed().isEmpty() || !price) {
            ++result.failCount;
            continue;
        }
        SupplierProduct::NewRow row;
        row.supplierId = supplierId;
        row.priceListId = priceListId;
        row.supplierName = *name;
        row.price = *price;
        row.supplierCode = priceListText(object.value(QStringLiteral("code")));
        row.bottlePrice = priceListNumber(object, QStringLiteral("bottlePrice"));
        row.rrp = priceListNumber(object, QStringLiteral("rrp"));
        row.comments = priceListText(object.value(QStringLiteral("comments")));
        if (const std::optional<double> pack = priceListNumber(object, QStringLiteral("packSize")))
            row.packSize = platform::clampedWhole<qint64>(*pack, -platform::kLargestExactWhole, platform::kLargestExactWhole, 0);
        row.unitSize = normaliseUnitSize(priceListText(object.value(QStringLiteral("unitSize"))));
        row.abv = priceListNumber(object, QStringLiteral("abv"));
        result.products.append(SupplierProduct::create(std::move(row)));
    }
    return result;
}

PriceListChunkResult readPriceListAnswer(const QByteArray& body, const QString& priceListId, const QString& supplierId)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw Error(QStringLiteral("the answer is not a JSON object"));
    const QJsonValue content = document.object().value(QStringLiteral("content"));
    if (!content.isArray())
        throw Error(QStringLiteral("the answer has no content list"));
    const QJsonArray blocks = content.toArray();
    const QString text = blocks.isEmpty() ? QString() : blocks.at(0).toObject().value(QStringLiteral("text")).toString();
    static const QRegularExpression array(QStringLiteral(R"(\[[\s\S]*\])"));
    const QRegularExpressionMatch found = array.match(text);
    if (!found.hasMatch()) {
        PriceListChunkResult none;
        none.failCount = 1;
        return none;
    }
    return priceListRowsOf(found.captured(), priceListId, supplierId);
}

// The request's JSON text, its keys in the order the service documents: the model, the
// token limit, the one message.
QByteArray priceListRequestBody(const QJsonObject& message)
{
    const QByteArray model = QJsonDocument(QJsonArray{InvoiceReaderTransport::kModel}).toJson(QJsonDocument::Compact);
    return "{\"model\":" + model.mid(1, model.size() - 2) + ",\"max_tokens\":" + QByteArray::number(kPriceListMaxTokens)
        + ",\"messages\":" + QJsonDocument(QJsonArray{message}).toJson(QJsonDocument::Compact) + '}';
}

// The whole seconds the busy answer asks for, else 12 times the retry's number; held
// to 1–60 s, so that no answer holds the page for longer.
int priceListBusySeconds(const platform::HttpResponse& response, int retry)
{
    bool ok = false;
    const int asked = QString::fromLatin1(response.header("retry-after")).trimmed().toInt(&ok);
    return std::clamp(ok ? asked : 12 * retry, kPriceListLeastWaitSeconds, kPriceListLongestWaitSeconds);
}

QCoro::Task<platform::HttpResponse> postPriceListChunk(const InvoiceReaderTransport& transport,
    platform::HttpClient& http, const platform::HttpRequest& request, const std::function<void(int)>& waiting)
{
    for (int retry = 1;; ++retry) {
        QCoro::Task<platform::HttpResponse> sending = http.send(request);
        platform::HttpResponse response = co_await std::move(sending);
        const bool busy = response.status == 429 || response.status == 529;
        if (!busy || retry > kPriceListBusyRetries)
            co_return response;
        const int seconds = priceListBusySeconds(response, retry);
        waiting(seconds);
        QCoro::Task<> pause = waitOnTransport(transport, std::chrono::seconds(seconds));
        co_await std::move(pause);
    }
}

QCoro::Task<PriceListChunkResult> parsePriceListChunk(const InvoiceReaderTransport& transport, QString key,
    QString chunk, QString priceListId, std::optional<QString> hint, QString supplierId, std::function<void(int)> waiting)
{
    PriceListChunkResult result;
    try {
        const QJsonObject message{{QStringLiteral("role"), QStringLiteral("user")},
            {QStringLiteral("content"), priceListPrompt(chunk, hint)}};
        const platform::HttpRequest request = aiMessagesRequest(transport, key, priceListRequestBody(message));
        platform::HttpClient http(*transport.network);
        QCoro::Task<platform::HttpResponse> posting = postPriceListChunk(transport, http, request, waiting);
        const platform::HttpResponse response = co_await std::move(posting);
        const QString answered = QString::fromUtf8(response.body);
        if (response.status == 429) {
            result.error = QStringLiteral(
                "Claude rate limit reached and the request kept being throttled. Wait a minute and try again, or ask "
                "your admin to raise the Anthropic rate limit. (") + answered + QLatin1Char(')');
        } else if (response.status != 200) {
            result.error = QStringLiteral("API error %1: ").arg(response.status) + answered;
        } else {
            result = readPriceListAnswer(response.body, priceListId, supplierId);
        }
    } catch (...) {
        result = {};
        result.error = QStringLiteral("Extraction failed: ") + errorMessage(std::current_exception());
    }
    if (result.error)
        result.error = withoutAiKey(*result.error, key);
    co_return result;
}

} // namespace

QStringList splitPriceListText(const QString& text)
{
    if (text.isEmpty())
        return {};
    if (text.size() <= kPriceListChunkChars)
        return {text};
    QStringList chunks;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype cut = std::min(start + kPriceListChunkChars, text.size());
        if (cut < text.size()) {
            // The last break within the chunk, so that no chunk runs past its limit.
            const qsizetype newline = text.lastIndexOf(QLatin1Char('\n'), cut - 1);
            const qsizetype blank = text.lastIndexOf(QLatin1Char(' '), cut - 1);
            if (newline >= start + kPriceListChunkLeast)
                cut = newline + 1;
            else if (blank >= start + kPriceListChunkLeast)
                cut = blank + 1;
        }
        chunks.append(text.mid(start, cut - start));
        start = cut;
    }
    return chunks;
}

QString priceListPrompt(const QString& chunk, const std::optional<QString>& hint)
{
    QString prompt = kPriceListInstruction;
    if (hint && !hint->isEmpty())
        prompt += QLatin1Char('\n') + *hint;
    return prompt + QStringLiteral("\n\nText:\n") + chunk;
}

QCoro::Task<PriceSheetParseResult> parsePdfLlm(InvoiceReaderTransport transport, QString apiKey,
    PriceListProgress progress, QStringList pageTexts, QString priceListId, std::optional<QString> hint,
    QString supplierId)
{
    const QString key = apiKey.trimmed();
    const QStringList chunks = splitPriceListText(pageTexts.join(kPriceListPageBreak));
    const auto tell = [&progress](PriceListReadProgress report) {
        if (progress)
            progress(report);
    };
    PriceListReadProgress report;
    report.chunkCount = int(chunks.size());
    tell(report);
    std::unique_ptr<QNetworkAccessManager> own;
    if (!transport.network && !chunks.isEmpty()) {
        own = std::make_unique<QNetworkAccessManager>();
        transport.network = own.get();
    }
    PriceSheetParseResult result;
    for (const QString& chunk : chunks) {
        const auto waiting = [&tell, &report](int seconds) {
            PriceListReadProgress held = report;
            held.waitingSeconds = seconds;
            tell(held);
        };
        QCoro::Task<PriceListChunkResult> reading
            = parsePriceListChunk(transport, key, chunk, priceListId, hint, supplierId, waiting);
        PriceListChunkResult read = co_await std::move(reading);
        result.products.append(std::move(read.products));
        result.failCount += read.failCount;
        if (read.error && !result.error)
            result.error = std::move(read.error);
        ++report.chunksDone;
        report.productsFound = result.products.size();
        tell(report);
    }
    result.successCount = result.products.size();
    co_return result;
}

} // namespace ravelin
