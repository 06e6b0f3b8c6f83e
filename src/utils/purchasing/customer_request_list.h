#pragma once

#include "models/purchasing/customer_request.h"
#include "utils/purchasing/customer_request_supplier.h"
#include "utils/purchasing/request_sheet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// What the customer requests screen shows of its list, worked out without widgets.
namespace ravelin {

struct RequestListFilter {
    QString search;
    std::optional<RequestStatus> status;
    bool showLongTerm = false;
    bool showFinished = false;
};

// The requests with their searched texts lowered once, for a list filtered at every
// keystroke: the product text and title, the customer's name, the phone as stored
// and the supplier's name.
class RequestSearchIndex {
public:
    RequestSearchIndex() = default;
    explicit RequestSearchIndex(const QList<CustomerRequest>& requests);
    // The same, taking the lowered texts of the requests whose searched fields the
    // earlier index already holds unchanged: a change to one request lowers one.
    RequestSearchIndex(const QList<CustomerRequest>& requests, const RequestSearchIndex& earlier);

    // The positions in the list of the requests shown under the filter, in its order.
    QList<int> shown(const RequestListFilter& filter) const;

private:
    // The fields a request is searched by, as given.
    struct Source {
        QString id;
        QString productText;
        std::optional<QString> productTitle;
        QString customerName;
        std::optional<QString> customerPhone;
        std::optional<QString> supplierName;

        bool operator==(const Source&) const = default;
    };
    struct Entry {
        QString searched;
        RequestStatus status;
        bool longTerm;
        Source source;
    };
    static Source sourceOf(const CustomerRequest& r);
    static QString searchedText(const Source& source);
    std::vector<Entry> entries_;
};

// How many requests have each status, by the status's position.
std::array<int, 7> requestStatusCounts(const QList<CustomerRequest>& requests);
int longTermRequestCount(const QList<CustomerRequest>& requests);
// Open requests without a supplier among those shown.
int requestsNeedingSupplier(const QList<CustomerRequest>& requests, const QList<int>& shown);

// "1 bottle has arrived and the customer has NOT been told yet."
QString contactBannerText(int count);
// The customers' names joined by ", ", only for 3 or fewer requests.
QString contactBannerNames(const QList<CustomerRequest>& waiting);
// "2 open requests untouched for a fortnight."
QString staleBannerText(int count);

// "£1,234.50".
QString requestMoney(double pounds);
// "5 Mar 25".
QString requestDate(const QDateTime& at);

// The card's third line: when asked, how many, the supplier, its price, the budget and
// who took it, joined by "  ·  ".
QString requestCardDetailLine(const CustomerRequest& request);

// What a card's buttons do.
enum class RequestCardAction {
    contacted, logContact, addToOrder, markArrived, note, chooseSupplier, toggleLongTerm, complete, unavailable, cancel
};
struct RequestCardButton {
    RequestCardAction action;
    QString label;
    bool prominent = false;
    bool operator==(const RequestCardButton&) const = default;
};
// The row always shown.
QList<RequestCardButton> requestCardButtons(const CustomerRequest& request);
// The row shown while the card is expanded.
QList<RequestCardButton> requestCardMoreButtons(const CustomerRequest& request);
// The expanded card's lines above its buttons: the customer's words, e-mail, quote and
// order cost.
QStringList requestCardMoreLines(const CustomerRequest& request);
// The history, newest first: "5 Mar 25 — rang (Ann)".
QStringList requestHistoryLines(const CustomerRequest& request);

// The add-request sheet's fields: a whole number of 1 or more, else 1; pounds with or
// without "£" and a decimal point, none for anything else.
int requestQuantityOf(const QString& text);
std::optional<double> requestPoundsOf(const QString& text);
// "Can be ordered from Ward Wines — £10.00/btl".
QString requestSupplierLine(const SupplierResolution& resolution);

// The import dialog's summary of a parse; `alreadyHeld` of its requests are on the list.
QStringList requestImportSummary(const RequestSheetParse& parse, int alreadyHeld);
// The skipped rows: "2 row(s) skipped: row 3 (no product text), …"; "" with none.
QString requestImportSkippedLine(const RequestSheetParse& parse);
// What the screen says once imported: "Imported 3 requests — 1 filed as long-term, 1
// row(s) skipped".
QString requestImportDoneText(const RequestSheetParse& parse, int added);

} // namespace ravelin
