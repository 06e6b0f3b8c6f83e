/*
 * Checks what the customer request list shows: which requests pass a filter, and the words on
 * banners, cards and import messages. Filtering goes through an index built from the list, and its
 * answers are positions in that list, so the expected numbers hold only for the order in which a
 * test lists its requests. The helper makes requests alike but for id, status and long-term flag,
 * and a test then changes just the fields it is about. Banner and detail texts are compared whole,
 * separators and plurals included.
 */
#include "utils/purchasing/customer_request_list.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Leaves the supplier id and the contact time unset, which the supplier count and the "owed a
// call" card rely on.
CustomerRequest listedRequest(const QString& id, RequestStatus status, bool longTerm = false)
{
    CustomerRequest r;
    r.id = id;
    r.productText = "Caol Ila 12 Year Old";
    r.customerName = "Bob Hay";
    r.customerPhone = "07777 123456";
    r.supplierName = "Ward Wines";
    r.status = status;
    r.longTerm = longTerm;
    r.createdAt = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
    r.updatedAt = r.createdAt;
    return r;
}

// Keeps the order of the buttons, so comparing the labels also checks their sequence.
QStringList buttonLabels(const QList<RequestCardButton>& buttons)
{
    QStringList labels;
    for (const RequestCardButton& b : buttons)
        labels.append(b.label);
    return labels;
}

} // namespace

TEST(CustomerRequestList, FiltersHideLongTermAndFinishedAndSearchEveryText)
{
    // The only request with a title, and its text lacks "Caol Ila": a product word finds position
    // 0 alone and the title finds position 3 alone.
    CustomerRequest titled = listedRequest("t", RequestStatus::noted);
    titled.productText = "that peaty one";
    titled.productTitle = "Lagavulin 16";
    const QList<CustomerRequest> list{listedRequest("open", RequestStatus::noted), listedRequest("long", RequestStatus::ordered, true),
        listedRequest("done", RequestStatus::completed), titled};
    const RequestSearchIndex index(list);
    struct Case {
        const char* what;
        RequestListFilter filter;
        QList<int> shown;
    };
    // Positions are 0 open, 1 long-term, 2 finished, 3 titled. Choosing a status does not lift the
    // hiding: completed without showFinished gives nothing, and ordered finds position 1 only
    // because showLongTerm is set as well. Searches ignore case and outer spaces. "one bob" would
    // run from the end of the product text into the customer name of position 3, and a match must
    // lie within one field.
    const Case cases[] = {
        {"defaults", {}, {0, 3}},
        {"long-term shown", {.showLongTerm = true}, {0, 1, 3}},
        {"finished shown", {.showFinished = true}, {0, 2, 3}},
        {"a finished status without finished shown", {.status = RequestStatus::completed}, {}},
        {"a status", {.status = RequestStatus::ordered, .showLongTerm = true}, {1}},
        {"digits of the phone", {.search = "0777"}, {0, 3}},
        {"a product word in capitals", {.search = "  CAOL "}, {0}},
        {"the title", {.search = "lagavulin"}, {3}},
        {"the supplier", {.search = "ward"}, {0, 3}},
        {"no match", {.search = "talisker"}, {}},
        {"no match across two fields", {.search = "one bob"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(index.shown(c.filter), c.shown);
    }
    // None of them has a supplier id: the open ones shown need one.
    EXPECT_EQ(requestsNeedingSupplier(list, {0, 2, 3}), 2);
}

TEST(CustomerRequestList, AnIndexBuiltOnAnEarlierOneSearchesTheRequestsAsTheyAreNow)
{
    QList<CustomerRequest> list{listedRequest("a", RequestStatus::noted), listedRequest("b", RequestStatus::noted)};
    // Built before the edits, so it holds the old names and positions that the later index must
    // not carry over.
    const RequestSearchIndex earlier(list);
    // "a" renamed and moved to another supplier, "b" finished, a new "c" first.
    list[0].customerName = "Ann Lee";
    list[0].supplierName = "Dram Direct";
    list[1].status = RequestStatus::completed;
    CustomerRequest added = listedRequest("c", RequestStatus::noted);
    added.productText = "Talisker Storm";
    added.customerName = "Cy Dee";
    // Moves "a" to position 1 and "b" to 2, so anything taken over from the earlier index by
    // position alone would belong to the wrong request.
    list.prepend(added);
    const RequestSearchIndex later(list, earlier);
    // The yardstick: an index built without the earlier one must give the same answers.
    const RequestSearchIndex fresh(list);
    // Covers values from before and after the edits, so a stale text shows up as an extra match
    // and a missed one as a gap. Finished requests are shown here to keep "b" in the comparison.
    for (const char* search : {"ann", "bob", "dram", "ward", "talisker", "caol", ""}) {
        SCOPED_TRACE(search);
        const RequestListFilter filter{.search = search, .showFinished = true};
        EXPECT_EQ(later.shown(filter), fresh.shown(filter));
    }
    EXPECT_EQ(later.shown({.search = "bob"}), QList<int>()) << "the finished one hides, the renamed one no longer matches";
    EXPECT_EQ(later.shown({.search = "ann"}), QList<int>{1});
}

TEST(CustomerRequestList, BannersCountAndNameTheWaitingCustomers)
{
    EXPECT_EQ(contactBannerText(1), "1 bottle has arrived and the customer has NOT been told yet.");
    EXPECT_EQ(contactBannerText(4), "4 bottles have arrived and the customer has NOT been told yet.");
    QList<CustomerRequest> waiting{listedRequest("a", RequestStatus::arrived)};
    EXPECT_EQ(contactBannerNames(waiting), "Bob Hay");
    // Each append doubles the list, from 1 to 2 to 4 requests. With four waiting the banner gives
    // no names at all, rather than a shortened list.
    waiting.append(waiting);
    waiting.append(waiting);
    EXPECT_EQ(contactBannerNames(waiting), "");
    EXPECT_EQ(staleBannerText(1), "1 open request untouched for a fortnight.");
    EXPECT_EQ(staleBannerText(3), "3 open requests untouched for a fortnight.");
}

TEST(CustomerRequestList, CardsShowTheCaseCostAndOnlyTheButtonsThatApply)
{
    // No pack size is set, so 2 wanted at £60.00 a case comes to an order cost of £120.00.
    CustomerRequest r = listedRequest("r", RequestStatus::noted);
    r.qtyWanted = 2;
    r.supplierUnitPrice = 60.0;
    r.budget = 1250.0;
    r.takenBy = "Ann";
    EXPECT_EQ(requestCardDetailLine(r), "asked 5 Mar 25  ·  2 wanted  ·  Ward Wines  ·  £60.00/case  ·  budget £1,250.00  ·  by Ann");
    EXPECT_TRUE(requestCardMoreLines(r).contains("Order cost £120.00"));

    struct Case {
        const char* what;
        RequestStatus status;
        bool contacted;
        QStringList buttons;
        QStringList more;
    };
    // The second row of buttons for unfinished requests. A finished one keeps only the first two,
    // as it can't be closed again.
    const QStringList closers{"Choose supplier", "Long-term", "Completed", "Not available", "Cancelled"};
    const Case cases[] = {
        {"noted", RequestStatus::noted, false, {"Log contact", "Add to order", "Note"}, closers},
        {"ordered", RequestStatus::ordered, false, {"Log contact", "Mark arrived", "Note"}, closers},
        {"arrived, owed a call", RequestStatus::arrived, false, {"Contacted", "Add to order", "Note"}, closers},
        {"arrived and told", RequestStatus::arrived, true, {"Log contact", "Add to order", "Note"}, closers},
        {"finished", RequestStatus::completed, false, {}, {"Choose supplier", "Long-term"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CustomerRequest each = listedRequest("c", c.status);
        // The cards here have no supplier yet, which goes with the expected label "Choose
        // supplier".
        each.supplierName.reset();
        // For an arrived request the contact time decides the first button: "Contacted" while it
        // is unset, "Log contact" once it is set.
        if (c.contacted)
            each.contactedAt = each.createdAt;
        EXPECT_EQ(buttonLabels(requestCardButtons(each)), c.buttons);
        EXPECT_EQ(buttonLabels(requestCardMoreButtons(each)), c.more);
    }
    // Stored oldest first, shown newest first. An action without a person gets no brackets after
    // its text.
    r.actions = {RequestAction{r.createdAt, std::nullopt, "first", RequestActionKind::note},
        RequestAction{r.createdAt.addDays(1), QString("Ann"), "Customer contacted", RequestActionKind::contacted}};
    EXPECT_EQ(requestHistoryLines(r), (QStringList{"6 Mar 25 — Customer contacted (Ann)", "5 Mar 25 — first"}));
}

TEST(CustomerRequestList, TypedNumbersFallBackRatherThanFail)
{
    // Empty, unreadable and zero input all become 1, so a quantity is at least one bottle in these
    // cases; spaces around a number are ignored.
    for (const auto& [text, quantity] : {std::pair{"1", 1}, {"", 1}, {"ab", 1}, {" 3 ", 3}, {"0", 1}})
        EXPECT_EQ(requestQuantityOf(text), quantity) << text;
    // The first pair spells out its type because the list takes its element type from it; the bare
    // braces after it can't supply one. A comma is refused, so "12,50" gives no price instead of
    // being read as 1250.
    for (const auto& [text, pounds] : {std::pair<const char*, std::optional<double>>{"£12.50", 12.5}, {"12,50", std::nullopt},
             {"", std::nullopt}, {" 40 ", 40.0}, {"£", std::nullopt}})
        EXPECT_EQ(requestPoundsOf(text), pounds) << text;
    // The last value marks a price by the bottle, so 10.0 is printed as it stands with "/btl" and
    // is not divided by the pack of 6.
    EXPECT_EQ(requestSupplierLine({"s", "Ward Wines", "row", std::nullopt, 10.0, 6, true}),
        "Can be ordered from Ward Wines — £10.00/btl");
}

TEST(CustomerRequestList, TheImportSummaryNamesFiveSkippedRowsAtMost)
{
    RequestSheetParse parse;
    // Rows 2 to 8 make seven skipped rows: five are named and the ellipsis stands for the other
    // two.
    for (int row = 2; row <= 8; ++row)
        parse.skipped.append({"no product text", row});
    EXPECT_EQ(requestImportSkippedLine(parse),
        "7 row(s) skipped: row 2 (no product text), row 3 (no product text), row 4 (no product text), row 5 (no product "
        "text), row 6 (no product text)…");
    parse.requests = {listedRequest("a", RequestStatus::noted, true), listedRequest("b", RequestStatus::ordered),
        listedRequest("c", RequestStatus::noted)};
    // The second argument is the number already imported: 3 parsed less 1 leaves 2 to import. The
    // counts by status still cover all 3 parsed requests, so they add up to more than the first
    // line says.
    EXPECT_EQ(requestImportSummary(parse, 1),
        (QStringList{"2 request(s) will be imported",
            "1 filed as long-term (undated or over six months old) and hidden by default — they are still searchable.",
            "1 already imported", "  • 2 Noted", "  • 1 Ordered"}));
    // Here the second argument is the number imported instead, and the already imported ones are
    // the remainder, 3 - 2 = 1.
    EXPECT_EQ(requestImportDoneText(parse, 2), "Imported 2 requests — 1 filed as long-term, 1 already imported, 7 row(s) skipped");
    parse.skipped.clear();
    // Compares only the first 19 characters, the length of the expected words, as the long-term
    // request may still add a tail.
    EXPECT_EQ(requestImportDoneText(parse, 3).left(19), "Imported 3 requests");
}
