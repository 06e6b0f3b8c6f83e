#pragma once

#include <QByteArray>
#include <QDate>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace ravelin {

// What the AI reader found on an invoice: the header fields it could read.
struct InvoiceExtractResult {
    std::optional<QString> invoiceNumber;
    std::optional<QDate> invoiceDate;
    std::optional<QDate> dueDate;
    // Pounds.
    std::optional<double> totalGross;
    QList<QVariantMap> lines;
    bool extractionFailed = false;

    bool operator==(const InvoiceExtractResult&) const = default;

    static InvoiceExtractResult failed()
    {
        InvoiceExtractResult result;
        result.extractionFailed = true;
        return result;
    }
};

// How the reader reaches the AI service: its address ("https://api.anthropic.com"
// unless a stand-in's), the network, how it waits between attempts, and its time-outs.
struct InvoiceReaderTransport {
    static inline const QString kModel = QStringLiteral("claude-haiku-4-5-20251001");

    QUrl baseUrl = QUrl(QStringLiteral("https://api.anthropic.com"));
    QNetworkAccessManager* network = nullptr;
    std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep;
    int idleTimeoutMs = 180'000;
    int totalTimeoutMs = 180'000;
};

// Reads an invoice's number, date, due date and gross total from its page texts with
// the AI service, given its key and a hint ("Supplier: " and the name). An empty key
// gives a failed result at once. Busy answers (HTTP 429 and 529) are tried again up to
// three times, after the seconds the answer asks for or the square of the attempt,
// held to 1–30 s. Fails with ravelin::Error for another answer, an answer it cannot
// read, or no answer within the time-outs.
QCoro::Task<InvoiceExtractResult> extractInvoiceLlm(
    InvoiceReaderTransport transport, QString apiKey, QString hint, QStringList pageTexts);

} // namespace ravelin
