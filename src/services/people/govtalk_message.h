#pragma once

#include "services/people/fps_document.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The GovTalk messages of the tax authority's transaction engine for payment
// submissions (class "HMRC-PAYE-RTI-FPS"): the submission, the poll for its answer,
// the delete of an answer read, and the list of the sender's submissions; and the
// engine's answers read by local element name, so that a prefix or a default
// namespace reads alike.
namespace ravelin {

// The employer's Government Gateway sign-in, sent in the clear as the envelope's
// authentication (the engine is only ever reached over https).
struct GatewayCredentials {
    QString userId;
    QString password;
};

// The software as the engine's channel routing names it: the vendor id the tax
// authority issued, the product and its version.
struct RtiChannel {
    QString uri;
    QString product;
    QString version;
};

namespace GovTalk {

inline const QString kFpsClass = QStringLiteral("HMRC-PAYE-RTI-FPS");

// The submission: the body with the credentials, the body's keys and the channel
// around it. `transactionId` (32 hexadecimal digits) is the sender's own id of this
// submission, which the engine repeats in the list of submissions. `test`: the test
// engine's message (GatewayTest).
QByteArray submitRequest(
    const FpsBody& body, const GatewayCredentials& credentials, const RtiChannel& channel, const QString& transactionId, bool test);
// Asks whether the answer to the submission of that correlation id is ready.
QByteArray pollRequest(const QString& correlationId, bool test);
// Tells the engine that the answer was read, so it can let it go.
QByteArray deleteRequest(const QString& correlationId, bool test);
// Asks for the sender's recent submissions.
QByteArray listRequest(const GatewayCredentials& credentials, bool test);

// One of the sender's submissions in the engine's list.
struct StatusRecord {
    QString correlationId;
    QString transactionId;
    QString status;
};

// What an answer of the engine says.
struct Answer {
    QString qualifier; // "acknowledgement", "response" or "error"
    QString function;
    std::optional<QString> correlationId;
    std::optional<QString> responseEndPoint;
    // Seconds before the next poll, as the acknowledgement asks.
    std::optional<int> pollInterval;
    // Every error's text, in order, each once.
    QStringList errorTexts;
    // The success message of a response to a submission.
    std::optional<QString> message;
    QList<StatusRecord> records;
};

// Throws ravelin::Error, naming what is wrong, when the body is not XML or not a GovTalk
// message.
Answer readAnswer(const QByteArray& body);

} // namespace GovTalk

} // namespace ravelin
