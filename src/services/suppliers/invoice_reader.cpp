#include "services/suppliers/invoice_reader.h"

#include "platform/error.h"
#include "platform/http_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <memory>

namespace ravelin {

namespace {

constexpr int kBusyRetries = 3;

QString prompt(const QString& hint, const QStringList& pages)
{
    QString text = hint
        + QStringLiteral("\n\nThis is the text of a supplier's invoice, page by page. Reply with one JSON object and "
                         "nothing else, with the keys \"invoiceNumber\" (text), \"invoiceDate\" and \"dueDate\" "
                         "(YYYY-MM-DD) and \"totalGross\" (the amount payable including VAT, a number in pounds); "
                         "use null for anything the invoice does not show.\n");
    for (qsizetype i = 0; i < pages.size(); ++i)
        text += QStringLiteral("\n--- Page %1 ---\n").arg(i + 1) + pages[i];
    return text;
}

std::chrono::milliseconds busyWait(const platform::HttpResponse& response, int attempt)
{
    bool ok = false;
    const int asked = QString::fromLatin1(response.header("retry-after")).trimmed().toInt(&ok);
    const int seconds = std::clamp(ok ? asked : attempt * attempt, 1, 30);
    return std::chrono::seconds(seconds);
}

std::optional<QDate> dateOf(const QJsonValue& value)
{
    const QDate date = QDate::fromString(value.toString(), Qt::ISODate);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// The invoice fields of the service's answer; its text may wrap the JSON in prose or
// a code fence.
InvoiceExtractResult readAnswer(const QByteArray& body)
{
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    QString text;
    for (const QJsonValue& block : answer.value(QStringLiteral("content")).toArray()) {
        if (block.toObject().value(QStringLiteral("type")).toString() == QLatin1String("text"))
            text += block.toObject().value(QStringLiteral("text")).toString();
    }
    const qsizetype open = text.indexOf(QLatin1Char('{'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('}'));
    QJsonParseError error{};
    const QJsonDocument fields =
        open < 0 || close < open ? QJsonDocument() : QJsonDocument::fromJson(text.mid(open, close - open + 1).toUtf8(), &error);
    if (!fields.isObject())
        throw Error(QStringLiteral("The invoice reader's answer could not be read."));
    const QJsonObject object = fields.object();
    InvoiceExtractResult result;
    const QJsonValue number = object.value(QStringLiteral("invoiceNumber"));
    if (number.isString() && !number.toString().trimmed().isEmpty())
        result.invoiceNumber = number.toString().trimmed();
    else if (number.isDouble())
        result.invoiceNumber = QString::number(number.toInteger());
    result.invoiceDate = dateOf(object.value(QStringLiteral("invoiceDate")));
    result.dueDate = dateOf(object.value(QStringLiteral("dueDate")));
    const QJsonValue total = object.value(QStringLiteral("totalGross"));
    if (total.isDouble())
        result.totalGross = total.toDouble();
    else if (bool ok = false; total.isString()) {
        const double value = total.toString().remove(QLatin1Char(',')).remove(QStringLiteral("\u00a3")).toDouble(&ok);
        if (ok)
            result.totalGross = value;
    }
    return result;
}

} // namespace

QCoro::Task<InvoiceExtractResult> extractInvoiceLlm(
    InvoiceReaderTransport transport, QString apiKey, QString hint, QStringList pageTexts)
{
    if (apiKey.trimmed().isEmpty())
        co_return InvoiceExtractResult::failed();
    std::unique_ptr<QNetworkAccessManager> own;
    if (!transport.network) {
        own = std::make_unique<QNetworkAccessManager>();
        transport.network = own.get();
    }
    platform::HttpClient http(*transport.network);
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("user")},
        {QStringLiteral("content"), prompt(hint, pageTexts)}};
    const QJsonObject body{{QStringLiteral("model"), InvoiceReaderTransport::kModel},
        {QStringLiteral("max_tokens"), 1024}, {QStringLiteral("messages"), QJsonArray{message}}};
    platform::HttpRequest request;
    request.method = "POST";
    request.url = transport.baseUrl.resolved(QUrl(QStringLiteral("/v1/messages")));
    request.headers = {{"x-api-key", apiKey.trimmed().toUtf8()}, {"anthropic-version", "2023-06-01"},
        {"content-type", "application/json"}};
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.idleTimeoutMs = transport.idleTimeoutMs;
    request.totalTimeoutMs = transport.totalTimeoutMs;
    for (int attempt = 1;; ++attempt) {
        QCoro::Task<platform::HttpResponse> sending = http.send(request);
        const platform::HttpResponse response = co_await std::move(sending);
        if (response.status == 200)
            co_return readAnswer(response.body);
        const bool busy = response.status == 429 || response.status == 529;
        if (!busy || attempt > kBusyRetries)
            throw ServiceError(QStringLiteral("The invoice reader answered HTTP %1.").arg(response.status));
        const std::chrono::milliseconds wait = busyWait(response, attempt);
        if (transport.sleep) {
            QCoro::Task<> waiting = transport.sleep(wait);
            co_await std::move(waiting);
        } else {
            co_await QCoro::sleepFor(wait);
        }
    }
}

} // namespace ravelin
