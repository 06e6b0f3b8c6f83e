#pragma once

#include "fakes/raw_http_server.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ravelin::fakes {

// One entry of the register as its page shows it.
struct AwrsEntry {
    QString status = QStringLiteral("Approved");
    QString businessName;
    QStringList address;
    QString registrationDate = QStringLiteral("1 April 2017");
    QString endDate = QStringLiteral("Not applicable");
};

// A stand-in for the tax authority's public AWRS register over HTTPS on loopback.
// GET "/check-the-awrs-register?query=<reference>" answers the entry's page (its
// fields under the ids "results-heading", "result_businessName_detail_result",
// "result_awrs_status_detail", "result_address_detail_result", "result_reg_date_detail"
// and the paragraph after "result_end_date_label", the reference shown in the heading),
// or for a reference it does not hold the page marked id="not-found" that names it.
// A request within a second of the one before gets 429. A reference can be given a
// fault instead of its page. Every request is kept.
class FakeAwrsRegister : public QObject {
    Q_OBJECT
public:
    enum class Fault {
        none,
        unavailable, // a 503 page
        stall, // never answers
        drop, // the connection closes part-way through the page
        redirect, // 302 to another reference's page (see redirect())
        empty, // 200 with an empty body
        oversized, // 200 with a body of 3 MiB and no declared length
        unknownLayout, // 200 with a page that names the reference but has none of the ids
    };

    explicit FakeAwrsRegister(const QSslConfiguration& tls, QObject* parent = nullptr);

    QUrl baseUrl() const { return server_.baseUrl(); }

    void addEntry(const QString& reference, AwrsEntry entry) { entries_.insert(reference, std::move(entry)); }
    void setFault(const QString& reference, Fault fault);
    // The reference's look-ups are sent on to another reference's page.
    void redirect(const QString& reference, const QString& to);
    // The time the one-second rule is judged by; the wall clock unless set.
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    const QList<ReceivedRequest>& received() const { return server_.received(); }
    // The "query" of every request, in order.
    QStringList queriedReferences() const;
    // When each request arrived, by the fake's clock, in order.
    const QList<QDateTime>& arrivals() const { return arrivals_; }

    static QByteArray entryPage(const QString& reference, const AwrsEntry& entry);
    static QByteArray notFoundPage(const QString& reference);

private:
    ScriptedReply handle(const ReceivedRequest& request);
    ScriptedReply faulty(Fault fault, const QString& reference) const;

    QHash<QString, AwrsEntry> entries_;
    QHash<QString, Fault> faults_;
    QHash<QString, QString> redirects_;
    std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTimeUtc(); };
    std::optional<QDateTime> lastRequest_;
    std::optional<QString> redirectedTo_;
    QList<QDateTime> arrivals_;
    RawHttpServer server_;
};

} // namespace ravelin::fakes
