#pragma once

#include "fakes/raw_http_server.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin::fakes {

// A stand-in for the tax authority's RTI transaction engine over HTTPS on loopback,
// speaking the GovTalk document submission protocol for payment submissions
// ("HMRC-PAYE-RTI-FPS"). POST "/submission" takes a submission ("request"/"submit",
// the sender's credentials checked: a wrong or missing one is answered "error" at once
// and nothing is kept), which it answers "acknowledgement" with a new CorrelationID, a
// ResponseEndPoint ("/poll") and its PollInterval; its body (the IRenvelope) is
// validated with libxml2 against the schema file given, and its IRmark checked against
// the canonical Body, and any failure becomes the submission's error. POST "/poll" takes
// polls ("poll"/"submit"), answered "acknowledgement" a set number of times and then
// "response" or "error" (with each error's Text, or none); delete requests
// ("request"/"delete", on either path) and list requests ("request"/"list", with the
// credentials) are taken as well. Answers are written with a namespace prefix, as a
// reader by local name must read them. A fault can be brought to the next request of a
// function, and every request is kept.
class FakeRtiEngine : public QObject {
    Q_OBJECT
public:
    enum class Fault {
        none,
        serverError, // 500 Internal Server Error
        unavailable, // 503 Service Unavailable
        stall, // never answers
        malformed, // 200 with a body that is not XML
        lostAnswer, // does the work, then closes the connection unanswered
    };

    struct Submission {
        QString correlationId;
        QString transactionId;
        QByteArray irEnvelope;
        // The first payment date of the body, to tell runs apart.
        QString paymentDate;
        // What the schema and the IRmark check found.
        QStringList problems;
        // Set by rejectNext: the business error's text (none: an error without one).
        bool businessError = false;
        std::optional<QString> errorText;
        int polls = 0;
        bool deleted = false;
    };

    FakeRtiEngine(const QSslConfiguration& tls, const QString& schemaPath, QObject* parent = nullptr);
    ~FakeRtiEngine() override;

    QUrl baseUrl() const { return server_.baseUrl(); }
    void setCredentials(QString userId, QString password);
    void setPollInterval(int seconds) { pollInterval_ = seconds; }
    // The polls answered "acknowledgement" before the outcome.
    void setPollsBeforeAnswer(int polls) { pollsBeforeAnswer_ = polls; }
    // The next submission is answered, when polled, with a business error of this text
    // (none: without a Text element).
    void rejectNext(std::optional<QString> text);
    // The next request of the function ("submit", "poll", "delete", "list") meets the
    // fault.
    void faultNext(const QString& function, Fault fault) { faults_.insert(function, fault); }
    // Every fault and business error still waiting is dropped.
    void clearFaults()
    {
        faults_.clear();
        rejectNext_.reset();
    }

    const QList<Submission>& submissions() const { return submissions_; }
    const QList<ReceivedRequest>& received() const { return server_.received(); }
    // The function of every request received, in order ("submit", "poll", …).
    QStringList functions() const;

private:
    ScriptedReply handle(const ReceivedRequest& request);
    ScriptedReply take(const QString& function, const QByteArray& body);
    QString validate(const QByteArray& request, QByteArray& irEnvelope, QString& paymentDate) const;

    QByteArray schema_;
    QString userId_;
    QString password_;
    int pollInterval_ = 1;
    int pollsBeforeAnswer_ = 1;
    std::optional<std::optional<QString>> rejectNext_;
    QHash<QString, Fault> faults_;
    QList<Submission> submissions_;
    int issued_ = 0;
    RawHttpServer server_;
};

} // namespace ravelin::fakes
