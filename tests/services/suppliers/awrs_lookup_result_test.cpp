/*
 * Checks how an AWRS reference is normalised and validated, and how a page of the register is read
 * into a result. A builder makes an entry page with replaceable parts, and another makes the
 * result expected of its defaults, which a row then alters in the fields it is about. Both results
 * are turned into text and compared. The outcomes to keep apart are a supplier that is not
 * approved and a page that proves nothing, which has to be an error.
 */
#include "services/suppliers/awrs_lookup_result.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace Qt::StringLiterals;

namespace {

const QString kUrn = u"XXAW00000123456"_s;

// Turns a result into one line, so that a failed comparison shows all the fields at once. An unset
// field is written as - and an empty one as [], which keeps the two distinct. The raw page is left
// out and compared separately.
QString describe(const AwrsLookupResult& r)
{
    const auto field = [](const char* name, const std::optional<QString>& value) {
        return QString::fromLatin1(name) + u'=' + (value ? u'[' + *value + u']' : u"-"_s) + u' ';
    };
    // The outcome's number is the index here, so the names must stand in the order of the enum.
    return QString::fromLatin1(kCheckOutcomeNames[size_t(r.outcome)]) + u' ' + field("status", r.statusText)
        + field("name", r.businessName) + field("heading", r.heading) + field("address", r.address)
        + field("registered", r.registrationDate) + field("end", r.endDate) + field("message", r.errorMessage);
}

// A register entry page whose parts can each be replaced.
QString entry(const QString& status = u"Approved"_s, const QString& name = u"Kestrel Spirits Ltd"_s,
    const QString& address = u"1 High St<br/>Leeds"_s, const QString& endDate = u"Not applicable"_s,
    const QString& heading = u"Search result for "_s + kUrn)
{
    // The paragraph with the end date has no id of its own; it can only be found as the one after
    // the label. The label's text is broken over two lines, so it cannot be relied on as a single
    // string.
    return u"<html><body><h1 id=\"results-heading\">"_s + heading
        + u"</h1>\n<p class=\"govuk-body\" id=\"result_businessName_detail_result\">"_s + name
        + u"</p>\n<p id=\"result_awrs_status_detail\">"_s + status
        + u"</p>\n<p id=\"result_address_detail_result\">"_s + address
        + u"</p>\n<p id=\"result_reg_date_detail\">1 April 2017</p>\n"
          u"<h2 class=\"govuk-heading-s\" id=\"result_end_date_label\">End\n date</h2>\n  <p class=\"govuk-body\">"_s
        + endDate + u"</p></body></html>"_s;
}

// What entry() should give with its defaults: the line break tag becomes a new line, and \"Not
// applicable\" leaves the end date unset.
AwrsLookupResult approved(QString name = u"Kestrel Spirits Ltd"_s, QString address = u"1 High St\nLeeds"_s)
{
    AwrsLookupResult r;
    r.outcome = CheckOutcome::approved;
    r.statusText = u"Approved"_s;
    r.businessName = std::move(name);
    r.heading = u"Search result for "_s + kUrn;
    r.address = std::move(address);
    r.registrationDate = u"1 April 2017"_s;
    return r;
}

// Takes the result by value, so a row changes its own copy.
AwrsLookupResult with(AwrsLookupResult r, const std::function<void(AwrsLookupResult&)>& change)
{
    change(r);
    return r;
}

} // namespace

TEST(AwrsReference, IsNormalisedThenMatchedWhole)
{
    // Normalising makes capitals and drops spaces, tabs, line ends and hyphens. A valid result is
    // then XXAW or XBAW, five zeros and six digits, 15 characters in all. A reference that fails
    // is still normalised, so both columns are filled in for every row.
    const struct {
        const char* reference;
        const char* normal;
        bool valid;
    } rows[] = {
        {"xxaw 0000 0123 456", "XXAW00000123456", true},
        {"xx aw-0000 0123456", "XXAW00000123456", true},
        {"\tXBAW00000999999\n", "XBAW00000999999", true},
        {"XXAW0000012345", "XXAW0000012345", false}, // 14 characters
        {"XXAW000001234567", "XXAW000001234567", false},
        {"XXAW00010123456", "XXAW00010123456", false}, // a one among the zeros
        {"YXAW00000123456", "YXAW00000123456", false},
        {"XXAW00000١٢٣٤٥٦", "XXAW00000١٢٣٤٥٦", false}, // digits of another script
        {"", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reference);
        EXPECT_EQ(normaliseAwrsUrn(QString::fromUtf8(row.reference)), QString::fromUtf8(row.normal));
        // The reference goes in as typed, not normalised, so the check has to normalise it itself
        // for the first rows to pass.
        EXPECT_EQ(isValidAwrsUrnFormat(QString::fromUtf8(row.reference)), row.valid);
    }
}

TEST(AwrsPage, IsReadByTheIdsOfItsElements)
{
    const QString noRecord = u"HMRC has no record of this URN."_s;
    const QString unrecognised = u"HMRC returned a page this app does not recognise. The register may have changed. "
                                 u"This says nothing about the supplier."_s;
    const QString otherEntry = u"HMRC returned a page that does not show the reference XXAW00000123456, so it may be "
                               u"another entry. This says nothing about the supplier."_s;
    const auto failed = [](CheckOutcome outcome, const QString& message) {
        return AwrsLookupResult::failure(outcome, message);
    };
    // \"Approved\" must be the whole status, in any case: with conditions it is not approved.
    // Entities are decoded once, so &amp;nbsp; ends as the text &nbsp;, while &lt; and &gt; stay
    // as written. The reference must stand in the visible text as a whole word; inside a tag or a
    // longer reference it does not count. That holds for a not-found page too, which is otherwise
    // an error and not a missing record.
    const struct {
        const char* name;
        QString page;
        AwrsLookupResult expected;
    } rows[] = {
        {"approved entry", entry(), approved()},
        {"status in capitals", entry(u"  APPROVED "_s),
            with(approved(), [](auto& r) { r.statusText = u"APPROVED"_s; })},
        {"status with conditions", entry(u"Approved with conditions"_s), with(approved(), [](auto& r) {
             r.outcome = CheckOutcome::notApproved;
             r.statusText = u"Approved with conditions"_s;
         })},
        {"revoked", entry(u"<strong>Revoked</strong>"_s), with(approved(), [](auto& r) {
             r.outcome = CheckOutcome::notApproved;
             r.statusText = u"Revoked"_s;
         })},
        {"end date shown", entry(u"Approved"_s, u"Kestrel Spirits Ltd"_s, u"1 High St<br/>Leeds"_s, u"31 March 2026"_s),
            with(approved(), [](auto& r) { r.endDate = u"31 March 2026"_s; })},
        {"end date not applicable in any case",
            entry(u"Approved"_s, u"Kestrel Spirits Ltd"_s, u"1 High St<br/>Leeds"_s, u"NOT APPLICABLE"_s), approved()},
        {"entities inside nested tags", entry(u"Approved"_s, u"<span>Kestrel &amp;\n <b>Sons</b>&nbsp;&nbsp;Ltd</span>"_s),
            approved(u"Kestrel & Sons Ltd"_s)},
        {"an ampersand entity before nbsp; is decoded once", entry(u"Approved"_s, u"A &amp;nbsp; B"_s),
            approved(u"A &nbsp; B"_s)},
        {"quote entities", entry(u"Approved"_s, u"O&#x27;Neill &quot;Cask&quot; &lt;Co&gt;"_s),
            approved(u"O'Neill \"Cask\" &lt;Co&gt;"_s)},
        {"line breaks in either case, with or without a slash",
            entry(u"Approved"_s, u"Kestrel Spirits Ltd"_s, u"Unit 4<BR>Mill Lane<br />\n<br/> <b>Leeds</b><Br>LS1 1AA"_s),
            approved(u"Kestrel Spirits Ltd"_s, u"Unit 4\nMill Lane\nLeeds\nLS1 1AA"_s)},
        {"an address of blank lines only", entry(u"Approved"_s, u"Kestrel Spirits Ltd"_s, u"<br> &nbsp; <br/>"_s),
            with(approved(), [](auto& r) { r.address.reset(); })},
        {"not-found page", u"<h1 id=\"not-found\">No results</h1><p>Nothing for XXAW00000123456.</p>"_s,
            failed(CheckOutcome::notApproved, noRecord)},
        {"status read even beside the not-found marker", entry() + u"<div id=\"not-found\"></div>"_s, approved()},
        {"neither status nor marker", u"<html><p>XXAW00000123456 Approved</p></html>"_s,
            failed(CheckOutcome::error, unrecognised)},
        {"an entry of another reference", entry(u"Approved"_s).replace(kUrn, u"XXAW00000999999"_s),
            failed(CheckOutcome::error, otherEntry)},
        {"the reference only inside a longer one", entry(u"Approved"_s).replace(kUrn, kUrn + u'7'),
            failed(CheckOutcome::error, otherEntry)},
        {"the reference only inside a tag", entry().replace(kUrn, u"<a href=\"?query=XXAW00000123456\">x</a>"_s),
            failed(CheckOutcome::error, otherEntry)},
        {"a not-found page for another reference", u"<h1 id=\"not-found\">No results for XXAW00000999999</h1>"_s,
            failed(CheckOutcome::error, otherEntry)},
        {"whitespace only", u" \n\t "_s, failed(CheckOutcome::error, u"HMRC returned an empty page."_s)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const AwrsLookupResult read = parseAwrsResponse(row.page, kUrn);
        EXPECT_EQ(describe(read), describe(row.expected));
        // The page is kept for failures as well, and unaltered, even when it is only whitespace.
        EXPECT_EQ(read.rawResponse, row.page);
    }
}

TEST(AwrsPage, KeepsAtMostItsFirst4000CharactersAsEvidence)
{
    const QString page = entry();
    // The padding brings the page to 9,000 characters, and only the first 4,000 may be kept. The
    // built page must itself stay shorter than 4,000, or the padding counts here and below would
    // go negative.
    const QString padded = page + QString(9000 - page.size(), u' ');
    EXPECT_EQ(parseAwrsResponse(padded, kUrn).rawResponse, padded.left(4000));
    EXPECT_EQ(parseAwrsResponse(padded, kUrn).outcome, CheckOutcome::approved);
    // Exactly 4,000 characters is the edge of the limit, where nothing may be cut.
    const QString exact = page + QString(4000 - page.size(), u' ');
    EXPECT_EQ(parseAwrsResponse(exact, kUrn).rawResponse, exact);
}
