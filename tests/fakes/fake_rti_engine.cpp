/*
 * Plays a submission service that exchanges XML envelopes over TLS. handle() parses a request,
 * works out which function it asks for and acts out a fault if one is set; otherwise take() does
 * the work. A signed-in submit is checked by validate() and stored in submissions_ along with its
 * problems, but it is acknowledged either way. The outcome comes out in later polls, which find
 * the submission by its correlation id until a delete hides it from them. The helpers before the
 * class's methods read and canonicalise XML with libxml2 and build the answers.
 */
#include "fakes/fake_rti_engine.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <memory>

namespace ravelin::fakes {

namespace {

const QString kEnvelopeNamespace = QStringLiteral("http://www.govtalk.gov.uk/CM/envelope");
// The year part is any two pairs of digits, so a namespace ending in "/25-26/1" matches; whether
// the pairs follow one another is not checked.
const QRegularExpression kFpsNamespace(
    QStringLiteral("^http://www\\.govtalk\\.gov\\.uk/taxation/PAYE/RTI/FullPaymentSubmission/[0-9]{2}-[0-9]{2}/1$"));

// Frees the whole tree, so node pointers taken from a document must not be used after its RtiDoc
// is gone.
struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using RtiDoc = std::unique_ptr<xmlDoc, DocFree>;

RtiDoc parsedXml(const QByteArray& bytes)
{
    // Gives a null document when the bytes are not well-formed. The flags keep libxml2 from
    // fetching anything over the network and from printing its complaints.
    return RtiDoc(xmlReadMemory(bytes.constData(), int(bytes.size()), "request.xml", "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

// The first element of that local name at or under the node, depth first.
xmlNodePtr localElement(xmlNodePtr node, const char* name)
{
    // The walk goes on to the node's later siblings, so passing an element's children searches
    // only inside it. Names are compared without their prefix: "gt:Body" and "Body" both match
    // "Body".
    for (xmlNodePtr at = node; at; at = at->next) {
        if (at->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(at->name, BAD_CAST name))
            return at;
        if (xmlNodePtr found = localElement(at->children, name))
            return found;
    }
    return nullptr;
}

QString textOf(xmlNodePtr node)
{
    // A missing element and an empty one both read as an empty string, so callers can pass on the
    // result of a search unchecked.
    if (!node)
        return {};
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content)).trimmed();
    xmlFree(content);
    return text;
}

QString textAt(xmlDocPtr doc, const char* name) { return textOf(localElement(xmlDocGetRootElement(doc), name)); }

QByteArray nodeBytes(xmlDocPtr doc, xmlNodePtr node)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    // Level 0 and format 0 add no indentation, so the whitespace stays as it was sent.
    xmlNodeDump(buffer, doc, node, 0, 0);
    const QByteArray bytes(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return bytes;
}

// Tells libxml2 which nodes belong in the canonical form: 1 for the Body and whatever has it as an
// ancestor, 0 for the rest.
int insideBody(void* body, xmlNodePtr node, xmlNodePtr parent)
{
    // A namespace declaration is a different struct passed as a node and has no parent field to
    // follow, so the climb starts at the element it is reported for.
    xmlNodePtr at = (!node || node->type == XML_NAMESPACE_DECL) ? parent : node;
    for (; at; at = at->parent) {
        if (at == body)
            return 1;
    }
    return 0;
}

// The canonical form (inclusive, without comments) of the Body element and all it holds.
QByteArray canonicalBody(xmlDocPtr doc, xmlNodePtr body)
{
    // The whole document is filtered instead of copying the Body out, because inclusive canonical
    // XML also writes the namespaces declared on the Body's ancestors and still in scope there.
    xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
    xmlC14NExecute(doc, insideBody, body, XML_C14N_1_0, nullptr, 0, out);
    xmlOutputBufferFlush(out);
    // Copied before the close, which frees the buffer.
    const QByteArray bytes(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out)), int(xmlOutputBufferGetSize(out)));
    xmlOutputBufferClose(out);
    return bytes;
}

void collectSchemaError(void* sink, xmlErrorPtr error)
{
    static_cast<QStringList*>(sink)->append(QString::fromUtf8(error->message).trimmed());
}

QByteArray answerDocument(const QString& qualifier, const QString& function, const QString& correlationId,
    const QString& extraDetails, const QString& govTalkDetails, const QString& body)
{
    // One arg() call fills in all the values, so a "%1" inside one of them is not taken for a
    // placeholder. The last three go in as ready markup.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<gt:GovTalkMessage xmlns:gt=\"%1\"><gt:EnvelopeVersion>2.0</gt:EnvelopeVersion><gt:Header>"
                          "<gt:MessageDetails><gt:Class>HMRC-PAYE-RTI-FPS</gt:Class><gt:Qualifier>%2</gt:Qualifier>"
                          "<gt:Function>%3</gt:Function><gt:CorrelationID>%4</gt:CorrelationID>%5"
                          "<gt:GatewayTimestamp>2025-06-30T10:00:00.000</gt:GatewayTimestamp></gt:MessageDetails>"
                          "<gt:SenderDetails/></gt:Header><gt:GovTalkDetails><gt:Keys/>%6</gt:GovTalkDetails>"
                          "<gt:Body>%7</gt:Body></gt:GovTalkMessage>")
        .arg(kEnvelopeNamespace, qualifier, function, correlationId, extraDetails, govTalkDetails, body)
        .toUtf8();
}

ScriptedReply xmlReply(QByteArray body)
{
    ScriptedReply reply;
    reply.headers = {{"Content-Type", "text/xml; charset=UTF-8"}};
    reply.body = std::move(body);
    return reply;
}

QString errorsDetails(const QStringList& texts, bool withText)
{
    QString errors;
    // Each text makes one Error. Without withText the Text element is left out, so a single empty
    // string gives one error with no description.
    for (const QString& text : texts) {
        errors += QStringLiteral("<gt:Error><gt:RaisedBy>Department</gt:RaisedBy><gt:Number>3001</gt:Number>"
                                 "<gt:Type>business</gt:Type>%1<gt:Location/></gt:Error>")
                      .arg(withText ? QStringLiteral("<gt:Text>") + text.toHtmlEscaped() + QStringLiteral("</gt:Text>")
                                    : QString());
    }
    return QStringLiteral("<gt:GovTalkErrors>") + errors + QStringLiteral("</gt:GovTalkErrors>");
}

} // namespace

FakeRtiEngine::FakeRtiEngine(const QSslConfiguration& tls, const QString& schemaPath, QObject* parent)
    : QObject(parent), server_([this](const ReceivedRequest& request) { return handle(request); }, this, 0, tls)
{
    QFile file(schemaPath);
    // An unreadable file is not reported here: schema_ stays empty, and a submission that gets as
    // far as the schema check is told that the schema could not be read.
    if (file.open(QIODevice::ReadOnly))
        schema_ = file.readAll();
}

FakeRtiEngine::~FakeRtiEngine() = default;

void FakeRtiEngine::setCredentials(QString userId, QString password)
{
    userId_ = std::move(userId);
    password_ = std::move(password);
}

void FakeRtiEngine::rejectNext(std::optional<QString> text) { rejectNext_ = std::move(text); }

QStringList FakeRtiEngine::functions() const
{
    QStringList names;
    for (const ReceivedRequest& request : server_.received()) {
        const RtiDoc doc = parsedXml(request.body);
        if (!doc) {
            names.append(QStringLiteral("unreadable"));
            continue;
        }
        const QString qualifier = textAt(doc.get(), "Qualifier");
        // A poll goes by its qualifier and other messages by their function, the same rule
        // handle() uses. Requests that met a fault are listed too.
        names.append(qualifier == u"poll" ? qualifier : textAt(doc.get(), "Function"));
    }
    return names;
}

// Returns the problems joined with "; ", or an empty string when there are none. The envelope and
// the payment date are filled in before the namespace is checked, so they are kept for a rejected
// submission as long as it has an IRenvelope.
QString FakeRtiEngine::validate(const QByteArray& request, QByteArray& irEnvelope, QString& paymentDate) const
{
    // Parsed afresh from the bytes because the mark check further down takes an element out of the
    // tree.
    const RtiDoc doc = parsedXml(request);
    xmlNodePtr body = localElement(xmlDocGetRootElement(doc.get()), "Body");
    xmlNodePtr envelope = body ? localElement(body->children, "IRenvelope") : nullptr;
    if (!envelope)
        return QStringLiteral("The submission has no IRenvelope in its Body.");
    irEnvelope = nodeBytes(doc.get(), envelope);
    paymentDate = textOf(localElement(envelope, "PmtDate"));
    const QString space = envelope->ns ? QString::fromUtf8(reinterpret_cast<const char*>(envelope->ns->href)) : QString();
    if (!kFpsNamespace.match(space).hasMatch())
        return QStringLiteral("The IRenvelope's namespace \"%1\" is not a Full Payment Submission's.").arg(space);

    QStringList problems;
    // The schema is written for a placeholder namespace. The request's own replaces it in a copy,
    // so one schema serves every year the pattern accepts.
    QByteArray schemaText = schema_;
    schemaText.replace("urn:fps-tax-year", space.toUtf8());
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewMemParserCtxt(schemaText.constData(), int(schemaText.size()));
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!schema)
        return QStringLiteral("The stand-in's schema could not be read.");
    // Validation starts at a document's root element, so the IRenvelope is copied into a document
    // of its own. The copy leaves the first tree whole for the mark check.
    RtiDoc alone(xmlNewDoc(BAD_CAST "1.0"));
    xmlDocSetRootElement(alone.get(), xmlDocCopyNode(envelope, alone.get(), 1));
    xmlSchemaValidCtxtPtr check = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(check, collectSchemaError, &problems);
    const int invalid = xmlSchemaValidateDoc(check, alone.get());
    // The validation context refers to the schema, so it is freed first.
    xmlSchemaFreeValidCtxt(check);
    xmlSchemaFree(schema);
    // The result is 0 only for a valid document. A failure that reported no message still needs an
    // entry, or it would pass for an accepted submission.
    if (invalid != 0 && problems.isEmpty())
        problems.append(QStringLiteral("The body does not follow the schema."));

    xmlNodePtr mark = localElement(envelope->children, "IRmark");
    if (!mark) {
        problems.append(QStringLiteral("The body has no IRmark."));
    } else {
        // The mark is a digest of the Body without the mark itself, so its text is read first,
        // then the element is removed, and only then is the Body canonicalised. The SHA-1 digest
        // of 20 bytes becomes 28 characters of Base64 to compare. Whitespace that stood around the
        // mark stays in the Body and counts.
        const QString sent = textOf(mark);
        xmlUnlinkNode(mark);
        xmlFreeNode(mark);
        const QByteArray canonical = canonicalBody(doc.get(), body);
        const QString worked = QString::fromLatin1(QCryptographicHash::hash(canonical, QCryptographicHash::Sha1).toBase64());
        if (worked != sent)
            problems.append(QStringLiteral("The IRmark %1 does not match the body (%2).").arg(sent, worked));
    }
    return problems.join(QStringLiteral("; "));
}

ScriptedReply FakeRtiEngine::take(const QString& function, const QByteArray& body)
{
    const RtiDoc doc = parsedXml(body);
    const QString correlationId = textAt(doc.get(), "CorrelationID");
    // The path is only for the client to follow: handle() goes by the message and never looks at
    // the path.
    const QString endPoint = QStringLiteral("<gt:ResponseEndPoint PollInterval=\"%1\">%2</gt:ResponseEndPoint>")
                                 .arg(pollInterval_)
                                 .arg(server_.baseUrl().toString() + QStringLiteral("/poll"));
    // Only submit and list use this; the other functions go by the correlation id alone.
    const bool signedIn = textAt(doc.get(), "SenderID") == userId_ && textAt(doc.get(), "Value") == password_;
    const auto authenticationFailure = [&] {
        return xmlReply(answerDocument(QStringLiteral("error"), function, QString(), QString(),
            errorsDetails({QStringLiteral("Authentication Failure. The supplied user credentials failed validation for "
                                          "the requested service.")},
                true),
            QString()));
    };
    if (function == u"submit") {
        if (!signedIn)
            return authenticationFailure();
        Submission submission;
        // The counter as 32 upper-case hexadecimal digits: when issued_ goes from 9 to 10, the id
        // is 31 zeros and an "A".
        submission.correlationId = QStringLiteral("%1").arg(++issued_, 32, 16, QLatin1Char('0')).toUpper();
        submission.transactionId = textAt(doc.get(), "TransactionID");
        const QString problems = validate(body, submission.irEnvelope, submission.paymentDate);
        // Splitting an empty string gives a list with one empty entry, which would make an
        // accepted submission look rejected.
        if (!problems.isEmpty())
            submission.problems = problems.split(QStringLiteral("; "));
        // A rejection serves one submission and is then cleared. A submit turned away for its
        // credentials does not use it up.
        if (rejectNext_) {
            submission.businessError = true;
            submission.errorText = *rejectNext_;
            rejectNext_.reset();
        }
        submissions_.append(submission);
        return xmlReply(answerDocument(QStringLiteral("acknowledgement"), function, submission.correlationId, endPoint,
            QString(), QString()));
    }
    if (function == u"list") {
        if (!signedIn)
            return authenticationFailure();
        QString records;
        for (const Submission& each : std::as_const(submissions_)) {
            records += QStringLiteral("<gt:StatusRecord><gt:TimeStamp>2025-06-30T10:00:00</gt:TimeStamp>"
                                      "<gt:CorrelationID>%1</gt:CorrelationID><gt:TransactionID>%2</gt:TransactionID>"
                                      "<gt:Status>%3</gt:Status></gt:StatusRecord>")
                           .arg(each.correlationId, each.transactionId,
                               each.polls > pollsBeforeAnswer_ ? QStringLiteral("SUBMISSION_RESPONSE")
                                                               : QStringLiteral("SUBMISSION_ACKNOWLEDGE"));
        }
        return xmlReply(answerDocument(QStringLiteral("response"), function, QString(), QString(), QString(),
            QStringLiteral("<gt:StatusReport><gt:SenderID>%1</gt:SenderID>%2</gt:StatusReport>").arg(userId_, records)));
    }
    // Polls, deletes and any function not handled above need a submission that is still there, so
    // a second delete of the same id gets the error below.
    const auto found = std::find_if(submissions_.begin(), submissions_.end(),
        [&](const Submission& each) { return each.correlationId == correlationId && !each.deleted; });
    if (found == submissions_.end()) {
        return xmlReply(answerDocument(QStringLiteral("error"), QStringLiteral("submit"), correlationId, QString(),
            errorsDetails({QStringLiteral("The correlation id was not recognised.")}, true), QString()));
    }
    if (function == u"delete") {
        found->deleted = true;
        return xmlReply(answerDocument(QStringLiteral("response"), function, correlationId, QString(), QString(), QString()));
    }
    // With pollsBeforeAnswer_ at 2, the first two polls are acknowledged and the third and later
    // ones get the outcome. The status list uses the same limit: it shows a response once polls is
    // 3.
    if (++found->polls <= pollsBeforeAnswer_)
        return xmlReply(answerDocument(QStringLiteral("acknowledgement"), QStringLiteral("submit"), correlationId, endPoint,
            QString(), QString()));
    if (!found->problems.isEmpty() || found->businessError) {
        // Problems found by validate() take precedence over the text of a requested rejection.
        const QStringList texts = found->problems.isEmpty() ? QStringList{found->errorText.value_or(QString())} : found->problems;
        const bool withText = !found->problems.isEmpty() || found->errorText.has_value();
        return xmlReply(answerDocument(QStringLiteral("error"), QStringLiteral("submit"), correlationId, endPoint,
            errorsDetails(texts, withText), QString()));
    }
    return xmlReply(answerDocument(QStringLiteral("response"), QStringLiteral("submit"), correlationId, endPoint, QString(),
        QStringLiteral("<SuccessResponse xmlns=\"http://www.inlandrevenue.gov.uk/SuccessResponse\"><IRmarkReceipt>"
                       "<Message code=\"0000\">HMRC has received the HMRC-PAYE-RTI-FPS document.</Message></IRmarkReceipt>"
                       "<Message code=\"0000\">Thank you for your submission</Message>"
                       "<AcceptedTime>2025-06-30T10:00:05</AcceptedTime></SuccessResponse>")));
}

ScriptedReply FakeRtiEngine::handle(const ReceivedRequest& request)
{
    const RtiDoc doc = parsedXml(request.body);
    if (!doc || request.method != "POST") {
        return xmlReply(answerDocument(QStringLiteral("error"), QString(), QString(), QString(),
            errorsDetails({QStringLiteral("The message is not well-formed XML.")}, true), QString()));
    }
    const QString qualifier = textAt(doc.get(), "Qualifier");
    // Faults are looked up by this name, so one meant for "poll" does not touch a submit.
    const QString function = qualifier == u"poll" ? qualifier : textAt(doc.get(), "Function");
    const Fault fault = faults_.take(function);
    ScriptedReply reply;
    // The cases that return without calling take() leave no trace in submissions_ and count no
    // poll.
    switch (fault) {
    case Fault::serverError:
        reply.status = 500;
        reply.reason = "Internal Server Error";
        reply.body = "<html><body>Internal Server Error</body></html>";
        return reply;
    case Fault::unavailable:
        reply.status = 503;
        reply.reason = "Service Unavailable";
        return reply;
    case Fault::stall:
        reply.silent = true;
        return reply;
    case Fault::malformed:
        reply.body = "<html><body>Proxy error";
        return reply;
    case Fault::lostAnswer:
        // The request takes full effect and only its answer is thrown away: a submit is stored
        // under an id the client never received, which it can still find through a list.
        take(function, request.body);
        reply.hangUp = true;
        return reply;
    case Fault::none:
        break;
    }
    return take(function, request.body);
}

} // namespace ravelin::fakes
