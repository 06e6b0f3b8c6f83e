/*
 * Reads the HTML text of a register page with regular expressions and turns it into a result.
 * parseAwrsResponse first settles whether the page can be used: it must hold text, carry a known
 * marker and show the reference asked for. Only then are the entry's fields read, by element id,
 * through helpers that give nothing when the element is missing. The extracted text passes through
 * stripTags, so the fields hold plain text.
 */
#include "services/suppliers/awrs_lookup_result.h"

#include <QRegularExpression>
#include <QStringList>

namespace ravelin {

namespace {

const QString kEmptyPage = QStringLiteral("HMRC returned an empty page.");
const QString kNoRecord = QStringLiteral("HMRC has no record of this URN.");
const QString kUnrecognised = QStringLiteral("HMRC returned a page this app does not recognise. The register may have "
                                             "changed. This says nothing about the supplier.");

constexpr auto kAcrossLines = QRegularExpression::DotMatchesEverythingOption;

// Every tag (from "<" to the next ">") as a blank.
QString withoutTags(const QString& html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html;
    // A blank rather than nothing, so that words parted only by a tag stay apart: a line-break tag
    // between A and B gives "A B", not "AB".
    return text.replace(tag, QStringLiteral(" "));
}

// The four entities the register writes, each replaced once: what a replacement gives
// is never read again, so "&amp;nbsp;" stays "&nbsp;".
QString decodeEntities(const QString& text)
{
    static const QRegularExpression entity(QStringLiteral("&(amp|nbsp|#x27|quot);"));
    QString decoded;
    decoded.reserve(text.size());
    // The end of what has been copied so far. For "A &amp; B" the loop copies "A ", adds "&" and
    // moves this to 7; the tail " B" follows after the loop. Text without entities is copied whole
    // by that last step.
    qsizetype from = 0;
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        decoded += QStringView(text).mid(from, match.capturedStart() - from);
        const QStringView name = match.capturedView(1);
        decoded += name == u"amp" ? QStringLiteral("&")
            : name == u"nbsp"     ? QStringLiteral(" ")
            : name == u"#x27"     ? QStringLiteral("'")
                                  : QStringLiteral("\"");
        from = match.capturedEnd();
    }
    decoded += QStringView(text).mid(from);
    return decoded;
}

QString stripTags(const QString& html)
{
    // simplified() comes last so that the blanks left by tags and by non-breaking spaces collapse
    // into one, and vanish at both ends.
    return decodeEntities(withoutTags(html)).simplified();
}

std::optional<QString> nonEmpty(QString text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The start of the element whose id attribute is `id`, up to the end of its opening tag.
QString openingOf(const QString& id)
{
    // The id is escaped so that it matches literally, and its closing quote keeps a longer id with
    // the same beginning from matching.
    return QStringLiteral("id=\"") + QRegularExpression::escape(id) + QStringLiteral("\"[^>]*>");
}

// The text of the element with this id, up to the first closing p, h1, h2 or div.
std::optional<QString> extractById(const QString& page, const QString& id)
{
    // The lazy group ends at the first of the closing tags; a greedy one would run on to the last
    // on the page. An element that is there but empty gives empty text, not nullopt, so
    // parseAwrsResponse counts it as a status present.
    const QRegularExpression element(openingOf(id) + QStringLiteral("(.*?)</(?:p|h1|h2|div)>"), kAcrossLines);
    const QRegularExpressionMatch match = element.match(page);
    if (!match.hasMatch())
        return std::nullopt;
    return stripTags(match.captured(1));
}

// The paragraph that follows the h2 heading with this id.
std::optional<QString> extractLabelledValue(const QString& page, const QString& labelId)
{
    // Only white space may stand between the heading's end and the paragraph, and the word
    // boundary keeps a pre tag from passing for a p.
    const QRegularExpression labelled(
        openingOf(labelId) + QStringLiteral(".*?</h2>\\s*<p\\b[^>]*>(.*?)</p>"), kAcrossLines);
    const QRegularExpressionMatch match = labelled.match(page);
    if (!match.hasMatch())
        return std::nullopt;
    return stripTags(match.captured(1));
}

// The address paragraph, one line per part between line-break tags, empty lines dropped.
std::optional<QString> extractAddress(const QString& page)
{
    static const QRegularExpression paragraph(
        openingOf(QStringLiteral("result_address_detail_result")) + QStringLiteral("(.*?)</p>"), kAcrossLines);
    static const QRegularExpression lineBreak(
        QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = paragraph.match(page);
    if (!match.hasMatch())
        return std::nullopt;
    QString content = match.captured(1);
    // Must come before stripTags, which would turn the break tags into blanks and run the address
    // into one line.
    content.replace(lineBreak, QStringLiteral("\n"));
    QStringList lines;
    for (const QString& line : content.split(u'\n')) {
        const QString text = stripTags(line);
        if (!text.isEmpty())
            lines << text;
    }
    return nonEmpty(lines.join(u'\n'));
}

// Whether the page's text names the reference as a whole word.
bool showsReference(const QString& page, const QString& urn)
{
    // A letter or digit on either side rules a match out: XXAW00000123456 is not found inside
    // XXAW000001234567.
    const QRegularExpression reference(
        QStringLiteral("(?<![A-Za-z0-9])") + QRegularExpression::escape(urn) + QStringLiteral("(?![A-Za-z0-9])"),
        QRegularExpression::CaseInsensitiveOption);
    // Tags go first, so a reference that stands only in an attribute, such as a link's address,
    // does not count. An empty reference would match nearly anywhere and is refused.
    return !urn.isEmpty() && reference.match(withoutTags(page)).hasMatch();
}

QString otherEntryMessage(const QString& urn)
{
    return QStringLiteral("HMRC returned a page that does not show the reference %1, so it may be another entry. "
                          "This says nothing about the supplier.")
        .arg(urn);
}

std::optional<QString> trimmed(const std::optional<QString>& text)
{
    return text ? std::optional<QString>(text->trimmed()) : std::nullopt;
}

} // namespace

AwrsLookupResult AwrsLookupResult::failure(CheckOutcome outcome, QString message, std::optional<QString> rawResponse)
{
    AwrsLookupResult result;
    result.outcome = outcome;
    result.errorMessage = std::move(message);
    result.rawResponse = std::move(rawResponse);
    return result;
}

AwrsLookupResult parseAwrsResponse(const QString& page, const QString& urn)
{
    const QString raw = page.left(AwrsLookupResult::kRawResponseChars);
    if (page.trimmed().isEmpty())
        return AwrsLookupResult::failure(CheckOutcome::error, kEmptyPage, raw);
    const bool notFoundMarker = page.contains(QLatin1String("id=\"not-found\""));
    const std::optional<QString> status = extractById(page, QStringLiteral("result_awrs_status_detail"));
    if (!status && !notFoundMarker)
        return AwrsLookupResult::failure(CheckOutcome::error, kUnrecognised, raw);
    if (!showsReference(page, urn))
        return AwrsLookupResult::failure(CheckOutcome::error, otherEntryMessage(urn), raw);
    // A not-found page gets here only if it shows the reference, so it can count as a finding.
    // Where a page has both the marker and a status, the status wins.
    if (!status)
        return AwrsLookupResult::failure(CheckOutcome::notApproved, kNoRecord, raw);

    AwrsLookupResult result;
    result.statusText = status->trimmed();
    // The whole text must match: "Approved" approves, while "Approved until May" or an empty
    // status does not. statusText keeps the register's own capitals.
    result.outcome = result.statusText->toLower() == u"approved" ? CheckOutcome::approved : CheckOutcome::notApproved;
    result.businessName = trimmed(extractById(page, QStringLiteral("result_businessName_detail_result")));
    result.heading = trimmed(extractById(page, QStringLiteral("results-heading")));
    result.address = extractAddress(page);
    result.registrationDate = trimmed(extractById(page, QStringLiteral("result_reg_date_detail")));
    const std::optional<QString> endDate = extractLabelledValue(page, QStringLiteral("result_end_date_label"));
    if (endDate && endDate->trimmed().toLower() != u"not applicable")
        result.endDate = endDate->trimmed();
    result.rawResponse = raw;
    return result;
}

} // namespace ravelin
