/*
 * Builds the messages sent to HMRC's transaction engine and reads its answers into an Answer. Each
 * request builder hands message() its header details, its credentials or none, and its
 * GovTalkDetails; message() wraps them in one GovTalkMessage and sets the finished body into it as
 * bytes. Reading is a single pass: readAnswer keeps the path of open elements and gives the text
 * of closed ones to takeText, which files it by its place in that path. No state is kept between
 * calls.
 */
#include "services/people/govtalk_message.h"

#include "platform/error.h"
#include "utils/people/canonical_xml.h"

#include <QXmlStreamReader>

namespace ravelin::GovTalk {

namespace {

// Canonical XML has no declaration, so message() puts this one in front of the finished text. It
// stands outside Body, and so outside what the IRmark covers.
const QByteArray kXmlDeclaration = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

// An empty transaction id leaves its element out, but an empty correlation id is still written as
// an empty element. So a submission has a TransactionID and an empty CorrelationID, and a poll has
// only the CorrelationID it asks about.
XmlElement messageDetails(const QString& qualifier, const QString& function, const QString& correlationId,
    const QString& transactionId, bool test)
{
    XmlElement details(QStringLiteral("MessageDetails"));
    details.child(QStringLiteral("Class"), kFpsClass);
    details.child(QStringLiteral("Qualifier"), qualifier);
    details.child(QStringLiteral("Function"), function);
    if (!transactionId.isEmpty())
        details.child(QStringLiteral("TransactionID"), transactionId);
    details.child(QStringLiteral("CorrelationID"), correlationId);
    details.child(QStringLiteral("Transformation"), QStringLiteral("XML"));
    // A live message has no GatewayTest element at all, rather than one holding 0.
    if (test)
        details.child(QStringLiteral("GatewayTest"), QStringLiteral("1"));
    return details;
}

// Null credentials still give a SenderDetails element, only an empty one; the poll and the delete
// are sent that way.
XmlElement senderDetails(const GatewayCredentials* credentials)
{
    XmlElement sender(QStringLiteral("SenderDetails"));
    if (credentials) {
        XmlElement authentication(QStringLiteral("Authentication"));
        authentication.child(QStringLiteral("Method"), QStringLiteral("clear"));
        authentication.child(QStringLiteral("Role"), QStringLiteral("principal"));
        authentication.child(QStringLiteral("Value"), credentials->password);
        XmlElement identity(QStringLiteral("IDAuthentication"));
        identity.child(QStringLiteral("SenderID"), credentials->userId);
        identity.child(std::move(authentication));
        sender.child(std::move(identity));
    }
    return sender;
}

// The whole message, its Body holding `body` (already canonical XML).
QByteArray message(XmlElement details, const GatewayCredentials* credentials, XmlElement govTalkDetails, const QByteArray& body)
{
    XmlElement root(QStringLiteral("GovTalkMessage"));
    // As the default namespace this also covers Body, which must be in the namespace the IRmark
    // was computed with. A change on one side only would make the mark disagree with the message.
    root.attribute(QStringLiteral("xmlns"), kGovTalkNamespace);
    root.child(QStringLiteral("EnvelopeVersion"), QStringLiteral("2.0"));
    XmlElement header(QStringLiteral("Header"));
    header.child(std::move(details));
    header.child(senderDetails(credentials));
    root.child(std::move(header));
    root.child(std::move(govTalkDetails));
    root.child(XmlElement(QStringLiteral("Body")));
    QByteArray text = root.canonical();
    // The body goes in as bytes because its IRmark was taken over exactly those bytes; parsing and
    // writing it again could change them. Canonical XML writes an empty element as a start and an
    // end tag, so the placeholder is found in this form. Body is the root's last child, hence the
    // search from the end. With an empty `body`, as in a poll, the replacement leaves the text as
    // it was.
    const QByteArray emptyBody = QByteArrayLiteral("<Body></Body>");
    text.replace(text.lastIndexOf(emptyBody), emptyBody.size(), "<Body>" + body + "</Body>");
    return kXmlDeclaration + text;
}

// The details of a message that is not a submission: Keys is present but empty.
XmlElement keysOnly()
{
    XmlElement details(QStringLiteral("GovTalkDetails"));
    details.child(XmlElement(QStringLiteral("Keys")));
    return details;
}

} // namespace

QByteArray submitRequest(
    const FpsBody& body, const GatewayCredentials& credentials, const RtiChannel& channel, const QString& transactionId, bool test)
{
    XmlElement details(QStringLiteral("GovTalkDetails"));
    XmlElement keys(QStringLiteral("Keys"));
    // The keys come from the prepared body, so the envelope and the IRheader name the same
    // employer: 123/AB456 gives 123 as TaxOfficeNumber and AB456 as TaxOfficeReference.
    keys.child(QStringLiteral("Key"), body.keys.officeNumber).attribute(QStringLiteral("Type"), QStringLiteral("TaxOfficeNumber"));
    keys.child(QStringLiteral("Key"), body.keys.officeReference)
        .attribute(QStringLiteral("Type"), QStringLiteral("TaxOfficeReference"));
    details.child(std::move(keys));
    XmlElement target(QStringLiteral("TargetDetails"));
    target.child(QStringLiteral("Organisation"), QStringLiteral("HMRC"));
    details.child(std::move(target));
    XmlElement route(QStringLiteral("Channel"));
    route.child(QStringLiteral("URI"), channel.uri);
    route.child(QStringLiteral("Product"), channel.product);
    route.child(QStringLiteral("Version"), channel.version);
    XmlElement routing(QStringLiteral("ChannelRouting"));
    routing.child(std::move(route));
    details.child(std::move(routing));
    return message(messageDetails(QStringLiteral("request"), QStringLiteral("submit"), QString(), transactionId, test),
        &credentials, std::move(details), body.irEnvelope);
}

QByteArray pollRequest(const QString& correlationId, bool test)
{
    return message(messageDetails(QStringLiteral("poll"), QStringLiteral("submit"), correlationId, QString(), test), nullptr,
        keysOnly(), QByteArray());
}

QByteArray deleteRequest(const QString& correlationId, bool test)
{
    return message(messageDetails(QStringLiteral("request"), QStringLiteral("delete"), correlationId, QString(), test), nullptr,
        keysOnly(), QByteArray());
}

// There is no correlation id to ask by here, so unlike the poll and the delete this request
// carries the credentials.
QByteArray listRequest(const GatewayCredentials& credentials, bool test)
{
    return message(messageDetails(QStringLiteral("request"), QStringLiteral("list"), QString(), QString(), test), &credentials,
        keysOnly(), QByteArray());
}

namespace {

// A leaf element's text, by where it stands.
void takeText(Answer& answer, std::optional<StatusRecord>& record, const QStringList& path, const QString& text)
{
    const QString& name = path.last();
    const bool inDetails = path.size() >= 2 && path.at(path.size() - 2) == u"MessageDetails";
    // While a record is open it takes every element, so a CorrelationID inside a StatusRecord
    // cannot replace the one from the message's own header.
    if (record) {
        if (name == u"CorrelationID")
            record->correlationId = text;
        else if (name == u"TransactionID")
            record->transactionId = text;
        else if (name == u"Status")
            record->status = text;
    } else if (inDetails && name == u"Qualifier") {
        answer.qualifier = text;
    } else if (inDetails && name == u"Function") {
        answer.function = text;
    } else if (inDetails && name == u"CorrelationID") {
        // An empty element leaves the optional unset, so a value here is always a real id.
        if (!text.isEmpty())
            answer.correlationId = text;
    } else if (inDetails && name == u"ResponseEndPoint") {
        if (!text.isEmpty())
            answer.responseEndPoint = text;
    } else if (name == u"Text" && path.contains(QStringLiteral("Error"))) {
        // Error may be at any depth above Text, and a text that several errors repeat is kept
        // once.
        if (!text.isEmpty() && !answer.errorTexts.contains(text))
            answer.errorTexts.append(text);
    } else if (name == u"Message" && path.size() >= 2 && path.at(path.size() - 2) == u"SuccessResponse") {
        answer.message = text;
    }
}

} // namespace

Answer readAnswer(const QByteArray& body)
{
    Answer answer;
    QXmlStreamReader reader(body);
    QStringList path;
    QString text;
    std::optional<StatusRecord> record;
    bool rooted = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = reader.name().toString();
            // The path is empty only at the root element, so `rooted` is decided once, by the
            // root's name.
            if (path.isEmpty())
                rooted = name == u"GovTalkMessage";
            path.append(name);
            text.clear();
            // The interval is an attribute, so it is read at the start tag; the address itself is
            // the element's text and is taken at the end tag. A missing or non-numeric interval
            // leaves pollInterval unset.
            if (name == u"ResponseEndPoint") {
                bool ok = false;
                const int seconds = reader.attributes().value(QStringLiteral("PollInterval")).toInt(&ok);
                if (ok)
                    answer.pollInterval = seconds;
            } else if (name == u"StatusRecord") {
                record = StatusRecord{};
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // The reader may deliver one element's text in several pieces, so they are joined
            // until the end tag.
            text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            if (path.last() == u"StatusRecord" && record) {
                answer.records.append(*record);
                record.reset();
            } else {
                takeText(answer, record, path, text.trimmed());
            }
            // Without this the parent would take its child's text as its own when it closes.
            text.clear();
            path.removeLast();
            break;
        default:
            break;
        }
    }
    // The loop also ends at a parse error, so this test comes first: a broken document is reported
    // as not XML, and a well-formed one with another root, such as an HTML page, as not a GovTalk
    // message.
    if (reader.hasError())
        throw Error(QStringLiteral("HMRC's answer is not XML: ") + reader.errorString());
    if (!rooted)
        throw Error(QStringLiteral("HMRC's answer is not a GovTalk message."));
    return answer;
}

} // namespace ravelin::GovTalk
