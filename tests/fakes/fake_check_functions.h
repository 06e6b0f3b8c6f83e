#pragma once

#include "fakes/raw_http_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace ravelin::fakes {

class FakeSignIn;

// A stand-in for the shop's two check functions over loopback, each a POST with a JSON
// body and "Authorization: Bearer <ID token of the fake sign-in service>" (401
// without a valid one).
//
// "/checkVatNumber" {targetVrn, requesterVrn} asks its copy of the tax authority's VAT
// check (v2 lookup answers {"target": {"name", "vatNumber", "address"},
// "consultationNumber" when a requester is given, "processingDate"}) and answers
// {"outcome", "name", "address" (lines joined by line feeds), "consultationNumber",
// "processingDate", "statusText", "raw" (the lookup's JSON)}. A number the tax
// authority does not hold (its 404 NOT_FOUND) is outcome notFound, one not of 9 or 12
// digits (its 400 INVALID_REQUEST) invalidFormat; more than 3 checks in a second are
// throttled (429 MESSAGE_THROTTLED_OUT, answered 429 {"errorMessage"}); without
// credentials every check is 500 {"errorMessage": "NOT_CONFIGURED: …"}.
//
// "/lookupCompany" {companyNumber} answers {"companyNumber", "profile" (the company
// register's profile resource), "officers" (the items of its officer list), "accounts"
// ({"available", "currency", "periods"}), "watched", "watchedBy"}; a number the
// register does not hold is its 404 company-profile-not-found, answered 404
// {"outcome": "notFound", "errorMessage"}; more than 600 lookups in 5 minutes get 429
// {"outcome": "error", "errorMessage"}.
//
// Numbers can be given a fault instead; every request is kept.
class FakeCheckFunctions : public QObject {
    Q_OBJECT
public:
    enum class Fault {
        none,
        unavailable, // VAT: the tax authority answers 503, passed on as 503 {"errorMessage"}
        badGateway, // company: a 502 HTML page in front of the function
        arrayBody, // company: 200 with a JSON array
        stall, // never answers
    };

    struct Company {
        QJsonObject profile; // the register's profile resource
        QJsonArray officers; // the register's officer-list items
        QJsonObject accounts;
        bool watched = true;
    };

    explicit FakeCheckFunctions(const FakeSignIn& signIn, QObject* parent = nullptr);

    QUrl baseUrl() const { return server_.baseUrl(); }

    // The tax authority's v2 lookup answer for the number (9 or 12 digits).
    void addVatRegistration(const QString& vrn, QJsonObject lookup) { vat_.insert(vrn, std::move(lookup)); }
    void addCompany(const QString& number, Company company) { companies_.insert(number, std::move(company)); }
    void setFault(const QString& number, Fault fault);
    void setHasCredentials(bool has) { hasCredentials_ = has; }
    // The time the rate limits are judged by; the wall clock unless set.
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    const QList<ReceivedRequest>& received() const { return server_.received(); }
    // The JSON bodies of the requests made to one function, in order.
    QList<QJsonObject> bodiesOf(const QString& function) const;

    // A v2 lookup answer: the target's name, number and address lines with a postcode.
    static QJsonObject vatLookup(const QString& name, const QString& vrn, const QStringList& lines,
        const QString& postcode, const QString& processingDate = QStringLiteral("2025-03-01T10:15:42+00:00"));

private:
    ScriptedReply handle(const ReceivedRequest& request);
    ScriptedReply checkVat(const QJsonObject& body);
    ScriptedReply lookUpCompany(const QJsonObject& body);
    // Whether a call now would be more than `most` within the window, counting it.
    bool overLimit(QList<QDateTime>& calls, int most, qint64 windowMs);

    const FakeSignIn& signIn_;
    QHash<QString, QJsonObject> vat_;
    QHash<QString, Company> companies_;
    QHash<QString, Fault> faults_;
    bool hasCredentials_ = true;
    std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTimeUtc(); };
    QList<QDateTime> vatCalls_;
    QList<QDateTime> companyCalls_;
    RawHttpServer server_;
};

} // namespace ravelin::fakes
