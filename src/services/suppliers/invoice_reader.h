#pragma once

#include "models/suppliers/invoice_extract_result.h"
#include "platform/deployment_settings.h"
#include "platform/http_client.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

// The AI invoice reader: a supplier invoice PDF, as the text of its pages or as images
// of them, read by the AI service's messages endpoint into its header and lines.
namespace ravelin {

// How the reader reaches the AI service: its address (the deployment's), the network, how it waits between attempts, and its
// time-outs. Other readers that send to the same service share it, each with its own
// retry rule.
struct InvoiceReaderTransport {
    static inline const QString kModel = QStringLiteral("claude-haiku-4-5-20251001");

    QUrl baseUrl = QUrl(platform::DeploymentSettings::kDefaultAiServiceBaseUrl);
    QNetworkAccessManager* network = nullptr;
    std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep;
    int idleTimeoutMs = 180'000;
    int totalTimeoutMs = 180'000;
};

// The POST of that JSON body to the service's messages endpoint, with the AI key, the
// API version and the transport's time-outs.
platform::HttpRequest aiMessagesRequest(const InvoiceReaderTransport& transport, const QString& key, QByteArray body);
// The text with the AI key taken out, whatever an answer or an error quotes.
QString withoutAiKey(QString text, const QString& key);
// Waits that long on the transport's clock.
QCoro::Task<> waitOnTransport(const InvoiceReaderTransport& transport, std::chrono::milliseconds wait);

// What a reading asked for without an AI key is told.
inline const QString kNoAiKeyMessage = QStringLiteral("No Anthropic API key configured. Add one in Settings.");

// At most this many pages are sent as images, each drawn at this resolution.
inline constexpr int kInvoiceImagePages = 10;
inline constexpr int kInvoiceImageDpi = 150;

// Reads the invoice from its page texts, given the AI key and the caller's context (a
// hint, "Supplier: " and a name). Never throws: every failure is a failed result with a
// one-line diagnostic that starts "text: " and never holds the key. An empty key gives
// the failed result at once, without a diagnostic. Busy answers (HTTP 429 and 529) are
// tried again up to three times, after the seconds the answer asks for or the square of
// the attempt, held to 1–30 s.
QCoro::Task<InvoiceExtractResult> extractInvoiceLlm(
    InvoiceReaderTransport transport, QString apiKey, QString context, QStringList pageTexts);
// The same from PNG images of the pages (a scanned invoice), the diagnostic starting
// "vision: "; no key or no page gives the failed result at once.
QCoro::Task<InvoiceExtractResult> extractInvoiceLlmVision(
    InvoiceReaderTransport transport, QString apiKey, QString context, QList<QByteArray> pngPages);

// The page texts, joined and trimmed, are longer than 39 characters.
bool pdfHasTextLayer(const QStringList& pageTexts);

// The first kInvoiceImagePages pages drawn at kInvoiceImageDpi as PNG images, on the
// thread pool. Throws ravelin::Error for a PDF that cannot be read or drawn.
QCoro::Task<QList<QByteArray>> rasterisePdfToPngs(QByteArray pdf);

// The header and line objects found in an answer's text, which may be wrapped in
// other text or cut off part-way.
struct RecoveredInvoiceJson {
    // The header member as given: an empty object when there is none.
    QJsonValue header = QJsonObject();
    QJsonArray lines;
};
// The first balanced object of the text, its "header" and "lines" members; when the
// text holds no whole object, the object after "header" and every whole object after
// "lines" and its "[" up to the first one left open. Braces inside strings do not count.
RecoveredInvoiceJson recoverInvoiceJson(const QString& text);

// One line of the answer: none without a name or a case price. A number given as text
// is taken when the text is wholly a plain decimal number ("12.50"); any other value of
// the wrong kind throws ravelin::Error.
std::optional<InvoiceExtractLine> buildExtractLine(const QJsonObject& object);

} // namespace ravelin
