/*
 * Turns a list of customer requests into what a screen shows: which rows pass a filter, how many
 * stand in each status, and the wording of banners, cards, history and the sheet import.
 * RequestSearchIndex holds a snapshot taken at construction, so a changed list needs a new index,
 * which can borrow texts from the previous one. The rows it returns are positions in the list it
 * was built from and must be used with that same list. The rest are free functions that keep no
 * state and build their result from their arguments.
 */
#include "utils/purchasing/customer_request_list.h"

#include "utils/money_text.h"
#include "utils/pence.h"
#include "utils/purchasing/customer_request_po.h"

#include <QHash>
#include <QLocale>

#include <cmath>

namespace ravelin {

namespace {

// Between two searched texts, so that a search never spans them.
constexpr QChar kRequestFieldBreak(0x1f);

} // namespace

RequestSearchIndex::Source RequestSearchIndex::sourceOf(const CustomerRequest& r)
{
    // The values fill Source by position, so their order must follow its declaration; most are
    // strings, and two swapped ones could still compile.
    return {r.id, r.productText, r.productTitle, r.customerName, r.customerPhone, r.supplierName};
}

// Joins the five texts with a break after each of the first four, even where an optional one is
// absent. The id is left out: it serves to find and compare entries, not to be searched.
QString RequestSearchIndex::searchedText(const Source& source)
{
    QString searched = source.productText.toLower();
    searched += kRequestFieldBreak;
    if (source.productTitle)
        searched += source.productTitle->toLower();
    searched += kRequestFieldBreak;
    searched += source.customerName.toLower();
    searched += kRequestFieldBreak;
    if (source.customerPhone)
        searched += *source.customerPhone;
    searched += kRequestFieldBreak;
    if (source.supplierName)
        searched += source.supplierName->toLower();
    return searched;
}

RequestSearchIndex::RequestSearchIndex(const QList<CustomerRequest>& requests)
{
    entries_.reserve(requests.size());
    for (const CustomerRequest& r : requests) {
        Source source = sourceOf(r);
        QString searched = searchedText(source);
        // The source is moved last, once the searched text has been made from it.
        entries_.push_back({std::move(searched), r.status, r.longTerm, std::move(source)});
    }
}

// Builds a full new index and leaves the earlier one untouched. An earlier text is reused when the
// id and all the searched fields are equal; otherwise searchedText makes it afresh.
RequestSearchIndex::RequestSearchIndex(const QList<CustomerRequest>& requests, const RequestSearchIndex& earlier)
{
    // A list mostly keeps its order from one change to the next, so the earlier entry at
    // the same place is tried before the ids are hashed.
    QHash<QString, std::size_t> earlierAt;
    // Gives the earlier entry with this id, or null for a new request. If the first of 100
    // requests is removed, the others each sit one place lower, so the first lookup misses its
    // place and fills the hash, and the later ones reuse it. The pointer stays valid because the
    // earlier entries are not changed here.
    const auto earlierOf = [&](std::size_t at, const QString& id) -> const Entry* {
        if (at < earlier.entries_.size() && earlier.entries_[at].source.id == id)
            return &earlier.entries_[at];
        if (earlierAt.isEmpty()) {
            earlierAt.reserve(qsizetype(earlier.entries_.size()));
            for (std::size_t i = 0; i < earlier.entries_.size(); ++i)
                earlierAt.insert(earlier.entries_[i].source.id, i);
        }
        const auto found = earlierAt.constFind(id);
        return found == earlierAt.cend() ? nullptr : &earlier.entries_[*found];
    };
    entries_.reserve(requests.size());
    for (const CustomerRequest& r : requests) {
        Source source = sourceOf(r);
        // The size of the entries so far is the position of this request, as one entry is added
        // per request.
        const Entry* before = earlierOf(entries_.size(), r.id);
        QString searched = before && before->source == source ? before->searched : searchedText(source);
        // Status and the long-term flag come from the new request even when the text is reused,
        // because the source comparison does not cover them.
        entries_.push_back({std::move(searched), r.status, r.longTerm, std::move(source)});
    }
}

// A request must pass all four tests. The cheap flag and status tests come before the text search,
// which runs for the rows that are left.
QList<int> RequestSearchIndex::shown(const RequestListFilter& filter) const
{
    // Lowered to match the lowered texts. A search of spaces alone becomes empty and hides
    // nothing.
    const QString search = filter.search.trimmed().toLower();
    QList<int> rows;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (!filter.showLongTerm && e.longTerm)
            continue;
        // This applies even when a status is chosen: picking one that is not open, without
        // showFinished, gives no rows.
        if (!filter.showFinished && !requestStatusIsOpen(e.status))
            continue;
        if (filter.status && e.status != *filter.status)
            continue;
        if (!search.isEmpty() && !e.searched.contains(search))
            continue;
        rows.append(int(i));
    }
    return rows;
}

std::array<int, 7> requestStatusCounts(const QList<CustomerRequest>& requests)
{
    // Starts at zero for all seven. The status value is the index, so the values must stay within
    // 0 to 6; a new status needs a larger array here and in the callers.
    std::array<int, 7> counts{};
    for (const CustomerRequest& r : requests)
        ++counts[std::size_t(r.status)];
    return counts;
}

int longTermRequestCount(const QList<CustomerRequest>& requests)
{
    return int(std::count_if(requests.begin(), requests.end(), [](const CustomerRequest& r) { return r.longTerm; }));
}

// The shown rows must be valid positions in this very list, such as those from an index built on
// it. With rows 0 and 2 shown, a request without a supplier at row 1 is not counted.
int requestsNeedingSupplier(const QList<CustomerRequest>& requests, const QList<int>& shown)
{
    int count = 0;
    for (int row : shown) {
        const CustomerRequest& r = requests.at(row);
        if (r.isOpen() && !r.supplierId)
            ++count;
    }
    return count;
}

QString contactBannerText(int count)
{
    return QStringLiteral("%1 %2 arrived and the customer has NOT been told yet.")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("bottle has") : QStringLiteral("bottles have"));
}

QString contactBannerNames(const QList<CustomerRequest>& waiting)
{
    // Four or more names give the same empty text as no requests at all, so the result alone does
    // not tell the two apart.
    if (waiting.size() > 3)
        return QString();
    QStringList names;
    for (const CustomerRequest& r : waiting)
        names.append(r.customerName);
    return names.join(QStringLiteral(", "));
}

QString staleBannerText(int count)
{
    return QStringLiteral("%1 open request%2 untouched for a fortnight.").arg(count).arg(count == 1 ? "" : "s");
}

QString requestMoney(double pounds)
{
    return money::total(pence::fromPounds(pounds));
}

QString requestDate(const QDateTime& at)
{
    // The fixed UK locale keeps the month names English whatever the system language. The day is
    // the one in the time's own zone, with no conversion to local time.
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(at.date(), QStringLiteral("d MMM yy"));
}

// Parts with nothing to say are left out, except the supplier, which has a fallback text. Two
// bottles at £10 each read "asked 5 Mar 25  ·  2 wanted  ·  Ward Wines  ·  £10.00/btl"; a quantity
// of 1 is not mentioned.
QString requestCardDetailLine(const CustomerRequest& r)
{
    QStringList parts{QStringLiteral("asked ") + requestDate(r.createdAt)};
    if (r.qtyWanted > 1)
        parts.append(QStringLiteral("%1 wanted").arg(r.qtyWanted));
    parts.append(r.supplierName.value_or(QStringLiteral("no supplier yet")));
    if (r.supplierUnitPrice)
        parts.append(requestMoney(*r.supplierUnitPrice) + QStringLiteral("/") + (r.orderByBottle ? "btl" : "case"));
    if (r.budget)
        parts.append(QStringLiteral("budget ") + requestMoney(*r.budget));
    if (r.takenBy && !r.takenBy->isEmpty())
        parts.append(QStringLiteral("by ") + *r.takenBy);
    return parts.join(QStringLiteral("  ·  "));
}

QList<RequestCardButton> requestCardButtons(const CustomerRequest& r)
{
    QList<RequestCardButton> buttons;
    // Needing contact is tested first, so such a request gets the prominent button in place of
    // "Log contact", never both.
    if (r.needsContact())
        buttons.append({RequestCardAction::contacted, QStringLiteral("Contacted"), true});
    else if (r.isOpen())
        buttons.append({RequestCardAction::logContact, QStringLiteral("Log contact")});
    // An ordered request is offered "Mark arrived" instead, so the two order buttons never appear
    // together.
    if (r.isOpen() && r.status != RequestStatus::ordered)
        buttons.append({RequestCardAction::addToOrder, QStringLiteral("Add to order")});
    if (r.status == RequestStatus::ordered)
        buttons.append({RequestCardAction::markArrived, QStringLiteral("Mark arrived")});
    if (r.isOpen())
        buttons.append({RequestCardAction::note, QStringLiteral("Note")});
    return buttons;
}

QList<RequestCardButton> requestCardMoreButtons(const CustomerRequest& r)
{
    // Supplier and long-term can be changed on a finished request too, while the three buttons
    // that close a request need it open.
    QList<RequestCardButton> buttons{
        {RequestCardAction::chooseSupplier, r.supplierId ? QStringLiteral("Change supplier") : QStringLiteral("Choose supplier")},
        {RequestCardAction::toggleLongTerm, r.longTerm ? QStringLiteral("Not long-term") : QStringLiteral("Long-term")}};
    if (r.isOpen()) {
        buttons.append({RequestCardAction::complete, QStringLiteral("Completed")});
        buttons.append({RequestCardAction::unavailable, QStringLiteral("Not available")});
        buttons.append({RequestCardAction::cancel, QStringLiteral("Cancelled")});
    }
    return buttons;
}

QStringList requestCardMoreLines(const CustomerRequest& r)
{
    QStringList lines{QStringLiteral("Asked for: “") + r.productText + QStringLiteral("”")};
    if (r.customerEmail && !r.customerEmail->isEmpty())
        lines.append(QStringLiteral("Email: ") + *r.customerEmail);
    if (r.priceQuoted)
        lines.append(QStringLiteral("Quoted ") + requestMoney(*r.priceQuoted));
    // This is the cost of the purchase order line, so by the case it covers whole cases and can
    // exceed the price of the bottles asked for. Without a unit price there is no line.
    if (const std::optional<double> cost = requestOrderCost(r))
        lines.append(QStringLiteral("Order cost ") + requestMoney(*cost));
    return lines;
}

QStringList requestHistoryLines(const CustomerRequest& r)
{
    QStringList lines;
    // Walks backwards because the newest action is expected at the end of the list.
    for (auto it = r.actions.crbegin(); it != r.actions.crend(); ++it) {
        QString line = requestDate(it->at) + QStringLiteral(" — ") + it->text;
        if (it->by && !it->by->isEmpty())
            line += QStringLiteral(" (") + *it->by + QStringLiteral(")");
        lines.append(line);
    }
    return lines;
}

// " 3 " gives 3, while "", "0", "-2", "2.5" and a number too large for an int all give 1, so the
// caller cannot tell a bad entry from a real 1.
int requestQuantityOf(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= 1 ? value : 1;
}

std::optional<double> requestPoundsOf(const QString& text)
{
    QString digits = text.trimmed();
    digits.remove(QStringLiteral("£"));
    bool ok = false;
    // Trimmed again because "£ 12.50" keeps a leading space once the sign is gone. The conversion
    // ignores the system locale and takes no thousands separators, so "1,234" gives none.
    const double value = digits.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The unit word follows the same flag that chose the unit price, so price and unit agree.
QString requestSupplierLine(const SupplierResolution& resolution)
{
    return QStringLiteral("Can be ordered from ") + resolution.supplierName + QStringLiteral(" — £")
        + money::fixed(resolution.unitPrice, 2) + QStringLiteral("/") + (resolution.orderByBottle ? "btl" : "case");
}

QStringList requestImportSummary(const RequestSheetParse& parse, int alreadyHeld)
{
    const int longTerm = longTermRequestCount(parse.requests);
    // With 12 parsed and 2 held this says 10. The long-term and status counts below cover all 12.
    QStringList lines{QStringLiteral("%1 request(s) will be imported").arg(parse.requests.size() - alreadyHeld),
        QStringLiteral("%1 filed as long-term (undated or over six months old) and hidden by default — they are still searchable.")
            .arg(longTerm)};
    if (alreadyHeld > 0)
        lines.append(QStringLiteral("%1 already imported").arg(alreadyHeld));
    const std::array<int, 7> counts = requestStatusCounts(parse.requests);
    // The order of kRequestStatuses sets the order of the lines, and a status with no requests
    // gets none.
    for (RequestStatus status : kRequestStatuses) {
        if (const int count = counts[std::size_t(status)])
            lines.append(QStringLiteral("  • %1 %2").arg(count).arg(requestStatusLabel(status)));
    }
    return lines;
}

QString requestImportSkippedLine(const RequestSheetParse& parse)
{
    if (parse.skipped.isEmpty())
        return QString();
    QStringList rows;
    // At most five rows are spelled out, though the count in the line covers them all: 7 skipped
    // gives "7 row(s) skipped: ", five rows and "…". The type is given to std::min because the
    // literal 5 is an int and the size a qsizetype.
    for (qsizetype i = 0; i < std::min<qsizetype>(5, parse.skipped.size()); ++i)
        rows.append(QStringLiteral("row %1 (%2)").arg(parse.skipped.at(i).rowNumber).arg(parse.skipped.at(i).reason));
    QString line = QStringLiteral("%1 row(s) skipped: ").arg(parse.skipped.size()) + rows.join(QStringLiteral(", "));
    if (parse.skipped.size() > 5)
        line += QStringLiteral("…");
    return line;
}

QString requestImportDoneText(const RequestSheetParse& parse, int added)
{
    QString text = QStringLiteral("Imported %1 request%2").arg(added).arg(added == 1 ? "" : "s");
    if (const int longTerm = longTermRequestCount(parse.requests))
        text += QStringLiteral(" — %1 filed as long-term").arg(longTerm);
    // Whatever was parsed but not added is reported as already imported. Five parsed, 3 added and
    // 1 long-term read "Imported 3 requests — 1 filed as long-term, 2 already imported".
    if (const int held = int(parse.requests.size()) - added; held > 0)
        text += QStringLiteral(", %1 already imported").arg(held);
    if (!parse.skipped.isEmpty())
        text += QStringLiteral(", %1 row(s) skipped").arg(parse.skipped.size());
    return text;
}

} // namespace ravelin
