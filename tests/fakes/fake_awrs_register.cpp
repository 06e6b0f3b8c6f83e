/*
 * Plays the public AWRS register for tests of the look-up client. The server hands each request to
 * handle(), which applies the one-second rule, then any fault set for the reference, then the
 * entries, and falls back to the "not found" page. Pages are built as HTML with their values
 * escaped. The time of the last request and the target of the last redirect carry over from one
 * request to the next, so the outcome depends on the order and timing of requests.
 */
#include "fakes/fake_awrs_register.h"

#include <QUrlQuery>

namespace ravelin::fakes {

namespace {

constexpr qint64 kOversizedBytes = 3 * 1024 * 1024;

QByteArray html(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

ScriptedReply page(int status, QByteArray body)
{
    ScriptedReply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    reply.body = std::move(body);
    return reply;
}

QByteArray document(const QByteArray& main)
{
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><title>Check the AWRS register - GOV.UK</title></head>\n"
           "<body><main id=\"main-content\">\n"
        + main + "\n</main></body></html>\n";
}

} // namespace

// server_ is the last member, so the state its handler uses is built before it and destroyed after
// it.
FakeAwrsRegister::FakeAwrsRegister(const QSslConfiguration& tls, QObject* parent)
    : QObject(parent), server_([this](const ReceivedRequest& request) { return handle(request); }, this, 0, tls)
{
}

void FakeAwrsRegister::setFault(const QString& reference, Fault fault)
{
    // Having no fault is stored as having no entry, so handle() never meets Fault::none in the
    // table.
    if (fault == Fault::none)
        faults_.remove(reference);
    else
        faults_.insert(reference, fault);
}

void FakeAwrsRegister::redirect(const QString& reference, const QString& to)
{
    // The target outlives a later setFault(); it has no effect until the redirect fault is set
    // again.
    redirects_.insert(reference, to);
    setFault(reference, Fault::redirect);
}

QStringList FakeAwrsRegister::queriedReferences() const
{
    QStringList references;
    // A request without a "query" adds an empty string, so positions here match those in
    // received().
    for (const ReceivedRequest& request : received())
        references << QUrlQuery(request.url()).queryItemValue(QStringLiteral("query"));
    return references;
}

QByteArray FakeAwrsRegister::entryPage(const QString& reference, const AwrsEntry& entry)
{
    QByteArray address;
    // The separator goes before each line but the first, so an address of one line has no break
    // and an empty one gives an empty paragraph.
    for (const QString& line : entry.address)
        address += (address.isEmpty() ? "" : "<br/>\n") + html(line);
    return document("<h1 class=\"govuk-heading-l\" id=\"results-heading\">Search result for " + html(reference)
        + "</h1>\n<dl>\n"
          "<h2 id=\"result_businessName_label\">Business name</h2>\n"
          "<p class=\"govuk-body\" id=\"result_businessName_detail_result\">"
        + html(entry.businessName)
        + "</p>\n"
          "<h2 id=\"result_awrs_status_label\">AWRS status</h2>\n"
          "<p class=\"govuk-body\" id=\"result_awrs_status_detail\">"
        + html(entry.status)
        + "</p>\n"
          "<h2 id=\"result_address_label\">Place of business</h2>\n"
          "<p class=\"govuk-body\" id=\"result_address_detail_result\">"
        + address
        + "</p>\n"
          "<h2 id=\"result_reg_date_label\">Registration date</h2>\n"
          "<p class=\"govuk-body\" id=\"result_reg_date_detail\">"
        + html(entry.registrationDate)
        + "</p>\n"
          "<h2 class=\"govuk-heading-s\" id=\"result_end_date_label\">End date</h2>\n"
          "<p class=\"govuk-body\">"
        + html(entry.endDate) + "</p>\n</dl>");
}

QByteArray FakeAwrsRegister::notFoundPage(const QString& reference)
{
    return document("<h1 class=\"govuk-heading-l\" id=\"not-found\">No results found</h1>\n"
                    "<p class=\"govuk-body\">There is no AWRS registration for "
        + html(reference) + ".</p>");
}

ScriptedReply FakeAwrsRegister::faulty(Fault fault, const QString& reference) const
{
    switch (fault) {
    case Fault::unavailable:
        return page(503, document("<h1>Sorry, the service is unavailable</h1><p>Try again later.</p>"));
    case Fault::stall: {
        ScriptedReply reply;
        reply.silent = true;
        return reply;
    }
    case Fault::drop: {
        // For a reference that is not held, value() gives a default entry, so the page that breaks
        // off says "Approved" with an empty business name.
        ScriptedReply reply = page(200, entryPage(reference, entries_.value(reference)));
        reply.dropAfterHeaders = true;
        return reply;
    }
    case Fault::redirect: {
        ScriptedReply reply = page(302, {});
        reply.headers.append(
            {"Location", "/check-the-awrs-register?query=" + redirects_.value(reference).toUtf8()});
        return reply;
    }
    case Fault::empty:
        return page(200, {});
    case Fault::oversized: {
        ScriptedReply reply = page(200, {});
        // The body stays empty and its size is given as a count, 3 × 1024 × 1024 = 3,145,728
        // bytes, with no length declared.
        reply.streamedBytes = kOversizedBytes;
        reply.lengthUnknown = true;
        return reply;
    }
    case Fault::unknownLayout:
        return page(200, document("<h1>Check the AWRS register</h1><section class=\"result\"><span>" + html(reference)
                                + "</span><span>Approved</span></section>"));
    case Fault::none:
        break;
    }
    // Reached for Fault::none alone, since the other cases return.
    return page(500, {});
}

ScriptedReply FakeAwrsRegister::handle(const ReceivedRequest& request)
{
    // The clock is read once, so the one-second rule and the recorded arrival use the same time.
    const QDateTime now = now_();
    const QString reference = QUrlQuery(request.url()).queryItemValue(QStringLiteral("query"));
    // The client following a redirect this register sent is not asking again.
    const bool followsRedirect = redirectedTo_ && *redirectedTo_ == reference;
    // The exemption lasts for one request, whichever reference that request asks for.
    redirectedTo_.reset();
    const bool tooSoon = !followsRedirect && lastRequest_ && lastRequest_->msecsTo(now) < 1000;
    // Refused requests and wrong paths count as well. With requests at 0, 600 and 1200 ms the
    // second and third both get 429, as each comes 600 ms after the one before; a fourth at 2200
    // ms is answered, since exactly 1000 ms is enough.
    lastRequest_ = now;
    arrivals_ << now;
    if (request.method != "GET" || request.path() != u"/check-the-awrs-register")
        return page(404, document("<h1>Page not found</h1>"));
    if (tooSoon)
        return page(429, document("<h1>Too many requests</h1>"));
    // A fault wins over an entry, so a reference can be held and still fail. This comes after the
    // timing check, so a request made too soon gets 429 and not its fault.
    if (const auto fault = faults_.constFind(reference); fault != faults_.constEnd()) {
        // Remembering the target lets the client follow at once without breaking the one-second
        // rule.
        if (*fault == Fault::redirect)
            redirectedTo_ = redirects_.value(reference);
        return faulty(*fault, reference);
    }
    if (const auto entry = entries_.constFind(reference); entry != entries_.constEnd())
        return page(200, entryPage(reference, *entry));
    return page(200, notFoundPage(reference));
}

} // namespace ravelin::fakes
