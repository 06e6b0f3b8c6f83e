/*
 * Checks how a supplier, its figures and a fixed moment become the view of one card, and how that
 * view is laid out at a given width. Small builders make suppliers, checks and invoices that share
 * the supplier id s1. latestChecksOf and outstandingBySupplier gather them into
 * SupplierCardFigures, which supplierCardView reads together with the supplier and kNow. The
 * layout test then hands finished views to layoutSupplierCard and compares the rectangles it
 * places. Dates and overdue states are counted back from kNow, so moving it changes the expected
 * texts.
 */
#include "design/status_tone.h"
#include "screens/suppliers/supplier_card_layout.h"
#include "screens/suppliers/supplier_cards.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>

using namespace ravelin;
using namespace ravelin::suppliers;

namespace {

// Passed as the current time, so the results do not depend on the day the tests run. 200 days
// before it is 17 August 2024, 10 days before it 23 February 2025 and 5 days before it 28 February
// 2025, which are the dates expected below.
const QDateTime kNow(QDate(2025, 3, 5), QTime(10, 0));

DueDiligenceCheck check(CheckType type, CheckOutcome outcome, int daysAgo)
{
    DueDiligenceCheck made;
    made.supplierId = QStringLiteral("s1");
    made.supplierName = QStringLiteral("Acme");
    made.type = type;
    made.outcome = outcome;
    made.checkedAt = kNow.addDays(-daysAgo);
    // Set last, because idFor needs the supplier, the type and the time of the finished check.
    made.id = DueDiligenceCheck::idFor(made.supplierId, type, made.checkedAt);
    return made;
}

// The id is replaced after create, because check() and invoice() carry s1 and the figures are
// matched to the supplier by that id. References and order terms stay unset, so a test adds just
// what it is about.
Supplier acme()
{
    Supplier s = Supplier::create(QStringLiteral("Acme"));
    s.id = QStringLiteral("s1");
    return s;
}

// day is a day of February 2025 and must lie between 1 and 28 to give a valid date. It also goes
// into the id, the number and the amount: invoice(7) is i7, N7 and 10,007 pence, so a sum shows
// which invoices went into it. Without overdueFrom the invoice has no moment at which it becomes
// overdue.
SupplierInvoice invoice(int day, bool paid = false, std::optional<QDateTime> overdueFrom = std::nullopt)
{
    SupplierInvoice made;
    made.id = QStringLiteral("i%1").arg(day);
    made.supplierId = QStringLiteral("s1");
    made.invoiceNumber = QStringLiteral("N%1").arg(day);
    made.invoiceDate = QDateTime(QDate(2025, 2, day), QTime(9, 0));
    made.amountPence = 10'000 + day;
    made.paid = paid;
    made.overdueFrom = overdueFrom;
    return made;
}

QStringList texts(const QList<CardChip>& chips)
{
    QStringList out;
    for (const CardChip& chip : chips)
        out << chip.text;
    return out;
}

TEST(SupplierCardView, ChipsShowOnlyWhatIsSetWithTheirPlurals)
{
    struct Case {
        const char* what;
        std::function<void(Supplier&)> set;
        // Passed beside the supplier, since the product count is not part of it. 0 gives no chip,
        // while 1 and 12 tell the singular from the plural.
        int products;
        QStringList chips;
    };
    const QList<Case> cases = {
        {"a minimum order value alone", [](Supplier& s) { s.moqValue = 250; }, 0, {"MoQ: £250"}},
        {"a minimum order value in pence", [](Supplier& s) { s.moqValue = 99.5; }, 0, {"MoQ: £99.50"}},
        {"one price list and one product",
            [](Supplier& s) { s.priceLists = {PriceListRef::create("a.csv", "A")}; }, 1, {"1 price list", "1 product"}},
        {"two price lists and products",
            [](Supplier& s) { s.priceLists = {PriceListRef::create("a.csv", "A"), PriceListRef::create("b.csv", "B")}; }, 12,
            {"2 price lists", "12 products"}},
        {"every term, in order",
            [](Supplier& s) {
                // The expected chips run case policy, minimum in cases, minimum in pounds, lead
                // time. A changed order fails the case, because the lists are compared element by
                // element.
                s.casePolicy = CasePolicy::both;
                s.moq = 3;
                s.moqValue = 150;
                s.leadTimeDays = 4;
            },
            0, {"Full or split", "MoQ: 3 cs", "MoQ: £150", "4d lead"}},
        {"nothing set", [](Supplier&) {}, 0, {}},
    };
    for (const Case& c : cases) {
        // A new supplier for each case, so that a term set by one cannot show up in the next.
        Supplier s = acme();
        c.set(s);
        EXPECT_EQ(texts(detailChips(s, c.products)), c.chips) << c.what;
    }
}

// Ten names are two over the limit, hence "+2 more". Exactly eight names give no such ending, and
// an empty list gives an empty line.
TEST(SupplierCardView, BrandsShowTheFirstEightThenHowManyMore)
{
    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten << QStringLiteral("B%1").arg(i);
    EXPECT_EQ(brandsLine(ten), "B1, B2, B3, B4, B5, B6, B7, B8  +2 more");
    EXPECT_EQ(brandsLine(ten.mid(0, 8)), "B1, B2, B3, B4, B5, B6, B7, B8");
    EXPECT_EQ(brandsLine({}), "");
}

TEST(SupplierCardView, ComplianceAndPriceListPillsFollowTheChecksAndReferences)
{
    using Pills = QList<std::pair<QString, StatusTone>>;
    struct Case {
        const char* what;
        std::function<void(Supplier&)> set;
        // May be listed in any order, since the loop below sorts them before use.
        QList<DueDiligenceCheck> checks;
        Pills pills;
        // Follows the newer of the AWRS and VAT checks: ages of 10 and 20 days give 23 Feb 2025. A
        // Companies House check alone leaves it empty.
        QString checked;
    };
    // Sets the three references together, so that the pills for missing ones stay out of cases
    // that are about check outcomes.
    const auto referencesHeld = [](Supplier& s) {
        s.awrsUrn = QStringLiteral("XKAW00000123456");
        s.vatNumber = QStringLiteral("GB123456789");
        s.companyRegNumber = QStringLiteral("01234567");
    };
    const QList<Case> cases = {
        {"no reference at all", [](Supplier&) {}, {},
            {{"No AWRS reference", StatusTone::warning}, {"No VAT number", StatusTone::warning},
                {"No company number", StatusTone::warning}},
            ""},
        {"a blank company number counts as none", [](Supplier& s) {
             s.awrsUrn = QStringLiteral("XKAW00000123456");
             s.vatNumber = QStringLiteral("GB1");
             // Two spaces rather than no value: the field is set, yet it must give the same pill
             // as a missing number.
             s.companyRegNumber = QStringLiteral("  ");
         },
            {}, {{"No company number", StatusTone::warning}, {"Never checked", StatusTone::warning}}, ""},
        {"an approved VAT check past its review",
            [](Supplier& s) {
                // The company number stays unset, so its pill stands beside the VAT one. The
                // approved check is 200 days old, past the 183 days after which a review falls
                // due, so its pill keeps the word "verified" but takes the warning tone.
                s.awrsUrn = QStringLiteral("XKAW00000123456");
                s.vatNumber = QStringLiteral("GB123456789");
            },
            {check(CheckType::vat, CheckOutcome::approved, 200)},
            {{"VAT verified", StatusTone::warning}, {"No company number", StatusTone::warning},
                {"Review overdue", StatusTone::warning}},
            "checked 17 Aug 2024"},
        {"AWRS not found and VAT not approved name HMRC once", referencesHeld,
            {check(CheckType::awrs, CheckOutcome::notFound, 10), check(CheckType::vat, CheckOutcome::notApproved, 20)},
            {{"HMRC finding", StatusTone::bad}, {"AWRS Not found on register", StatusTone::bad},
                {"VAT NOT approved", StatusTone::bad}},
            "checked 23 Feb 2025"},
        {"Companies House not found", referencesHeld, {check(CheckType::companiesHouse, CheckOutcome::notFound, 10)},
            {{"Companies House finding", StatusTone::bad}, {"Cos Ho. Not found on register", StatusTone::bad}}, ""},
        {"a review due soon", referencesHeld,
            {check(CheckType::awrs, CheckOutcome::approved, 160), check(CheckType::vat, CheckOutcome::approved, 5),
                check(CheckType::companiesHouse, CheckOutcome::approved, 5)},
            {{"AWRS verified", StatusTone::good}, {"VAT verified", StatusTone::good}, {"Cos Ho. verified", StatusTone::good},
                {"Review due soon", StatusTone::warning}},
            "checked 28 Feb 2025"},
        {"a failed check is overdue at once", referencesHeld,
            {check(CheckType::awrs, CheckOutcome::approved, 5), check(CheckType::companiesHouse, CheckOutcome::error, 5)},
            {{"AWRS verified", StatusTone::good}, {"Cos Ho. Check failed", StatusTone::warning},
                {"Review overdue", StatusTone::warning}},
            "checked 28 Feb 2025"},
        {"a service supplier has no line", [](Supplier& s) { s.isService = true; }, {}, {}, ""},
    };
    for (const Case& c : cases) {
        Supplier s = acme();
        c.set(s);
        SupplierCardFigures figures;
        QList<DueDiligenceCheck> newestFirst = c.checks;
        // latestChecksOf gets its checks newest first, here as in the price list test. No case
        // holds two checks of one type, so equal times need no further rule.
        std::sort(newestFirst.begin(), newestFirst.end(),
            [](const DueDiligenceCheck& a, const DueDiligenceCheck& b) { return a.checkedAt > b.checkedAt; });
        figures.latestChecks = latestChecksOf(newestFirst);
        const StandingLine line = supplierCardView(s, figures, kNow).standing;
        Pills pills;
        for (const CardPill& pill : line.compliance)
            pills << std::pair{pill.text, pill.tone};
        EXPECT_EQ(pills, c.pills) << c.what;
        EXPECT_EQ(line.checked, c.checked) << c.what;
        // No standing was put into the figures, so the line must carry no price list pill whatever
        // the checks say.
        EXPECT_FALSE(line.prices) << c.what;
    }
}

TEST(SupplierCardView, AStaleOrMissingPriceListAddsItsPillAndItsImportDay)
{
    Supplier s = acme();
    s.isService = false;
    s.awrsUrn = QStringLiteral("XKAW00000123456");
    s.vatNumber = QStringLiteral("GB123456789");
    s.companyRegNumber = QStringLiteral("01234567");
    SupplierCardFigures figures;
    // Given newest first: 1, 2 and 3 days old. Recent approvals for the three references keep
    // review and missing-reference pills out of the line.
    figures.latestChecks = latestChecksOf({check(CheckType::companiesHouse, CheckOutcome::approved, 1),
        check(CheckType::vat, CheckOutcome::approved, 2), check(CheckType::awrs, CheckOutcome::approved, 3)});
    PriceListStanding stale;
    stale.freshness = PriceListFreshness::stale;
    stale.lastImportedAt = kNow.addDays(-200);
    stale.dueAt = kNow.addDays(-80);
    figures.standings.insert(s.id, stale);
    StandingLine line = supplierCardView(s, figures, kNow).standing;
    ASSERT_TRUE(line.prices);
    // The expected text is asked of the standing for the same kNow, so this checks that the pill
    // passes the message on, not how it is worded.
    EXPECT_EQ(*line.prices, (CardPill{stale.message(kNow), StatusTone::warning, QStringLiteral("running_with_errors")}));
    EXPECT_EQ(line.imported, "imported 17 Aug 2024");
    // Still the three check pills: the price list pill sits in its own member and is not added to
    // compliance.
    EXPECT_EQ(line.compliance.size(), 3);

    // A default standing reports a missing list: the pill shows, but there is no import day to go
    // with it.
    figures.standings[s.id] = PriceListStanding{};
    line = supplierCardView(s, figures, kNow).standing;
    ASSERT_TRUE(line.prices);
    EXPECT_EQ(line.prices->text, "No price list imported");
    EXPECT_EQ(line.imported, "");

    PriceListStanding current;
    current.freshness = PriceListFreshness::current;
    figures.standings[s.id] = current;
    EXPECT_FALSE(supplierCardView(s, figures, kNow).standing.prices);
    // No standing at all differs from a default one: without an entry for the supplier there is no
    // pill, rather than "No price list imported".
    figures.standings.clear();
    EXPECT_FALSE(supplierCardView(s, figures, kNow).standing.prices);
}

TEST(SupplierCardView, RegistrationAndContactsShowWhatIsHeld)
{
    Supplier s = acme();
    s.legalName = QStringLiteral(" Acme Wines Ltd ");
    s.companyRegNumber = QStringLiteral(" 01234567 ");
    // Covers a trailing space, an empty line and leading spaces. The lines are trimmed, the empty
    // one is dropped and the rest are joined with commas.
    s.registeredAddress = QStringLiteral("1 High St \n\n  Leith\nEH6 1AA");
    s.vatNumber = QStringLiteral(" GB123456789 ");
    // Set but empty, so no AWRS entry may follow the VAT one in the expected list.
    s.awrsUrn = QStringLiteral("");
    EXPECT_EQ(registrationLine(s),
        (RegistrationLine{"Acme Wines Ltd · Co. 01234567 · 1 High St, Leith, EH6 1AA", {"VAT GB123456789"}}));
    EXPECT_TRUE(registrationLine(acme()).isEmpty());

    s.ordersContact = SupplierContact{std::nullopt, std::nullopt, QStringLiteral("orders@acme.test")};
    // The angle brackets must come through unchanged, and the empty third value must leave no
    // trailing separator.
    s.baContact = SupplierContact{QStringLiteral("Ann <b>Lee</b>"), QStringLiteral("0100"), QStringLiteral("")};
    const SupplierCardView view = supplierCardView(s, {}, kNow);
    EXPECT_EQ(view.contacts, (QList<CardContact>{{"shopping_bag", "Orders: orders@acme.test"},
                                 {"person", "BA: Ann <b>Lee</b> · 0100"}}));
    // A contact that is present but holds just an empty name gets no line, so the orders contact
    // is the one left.
    s.baContact = SupplierContact{QStringLiteral(""), std::nullopt, std::nullopt};
    EXPECT_EQ(supplierCardView(s, {}, kNow).contacts.size(), 1);
}

TEST(SupplierCardView, UnpaidInvoicesShowFourNewestFirstWithTheirSumAndOverdueCount)
{
    // Out of date order and with one paid invoice, so that sorting and filtering both have
    // something to do. Unpaid are i3, i9, i7, i5 and i2.
    const QList<SupplierInvoice> register_ = {invoice(3), invoice(9, false, kNow.addDays(-1)), invoice(1, true),
        invoice(7), invoice(5, false, kNow.addDays(1)), invoice(2, false, kNow.addDays(-3))};
    SupplierCardFigures figures;
    figures.outstanding = outstandingBySupplier(register_, kNow);
    const std::optional<OutstandingPanel> panel = supplierCardView(acme(), figures, kNow).outstanding;
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->count, 5);
    // Five times 10,000 plus 3 + 9 + 7 + 5 + 2 = 26. Counting the paid i1 would give 60,027.
    EXPECT_EQ(panel->totalPence, 50'026);
    // i9 and i2 are past their moment, while i5 reaches it a day after kNow. i2 counts although it
    // is the one invoice not among the four rows.
    EXPECT_EQ(panel->overdue, 2);
    QStringList shown;
    for (const SupplierInvoice& row : panel->rows)
        shown << row.id;
    EXPECT_EQ(shown, (QStringList{"i9", "i7", "i5", "i3"}));
    EXPECT_EQ(panel->more, 1);

    // Of one date, the invoice listed first comes first.
    const auto onThe9th = [](const char* id) {
        // The date stays the 9th and the id alone changes, so the order of x, y and z can come
        // from nothing but their place in the list.
        SupplierInvoice made = invoice(9);
        made.id = QString::fromLatin1(id);
        return made;
    };
    figures.outstanding
        = outstandingBySupplier({invoice(3), onThe9th("x"), invoice(7), onThe9th("y"), invoice(5), onThe9th("z")}, kNow);
    shown.clear();
    for (const SupplierInvoice& row : figures.outstanding.value("s1").rows)
        shown << row.id;
    EXPECT_EQ(shown, (QStringList{"x", "y", "z", "i7"}));
    // Six unpaid less four shown leaves i5 and i3.
    EXPECT_EQ(figures.outstanding.value("s1").more, 2);

    // With nothing but paid invoices there is no panel at all, rather than one showing zero.
    figures.outstanding = outstandingBySupplier({invoice(1, true), invoice(2, true)}, kNow);
    EXPECT_FALSE(supplierCardView(acme(), figures, kNow).outstanding);
}

TEST(SupplierCardLayout, DetailsAndUnpaidInvoicesSideBySideFrom900Wide)
{
    Supplier s = acme();
    s.brands = {QStringLiteral("Harbour Gin")};
    SupplierCardFigures figures;
    figures.outstanding = outstandingBySupplier({invoice(3), invoice(4)}, kNow);
    const SupplierCardView withInvoices = supplierCardView(s, figures, kNow);
    const CardFonts fonts(QApplication::font());
    // Gives a null rectangle when the layout holds no panel, which the last part of the test
    // relies on.
    const auto panelOf = [](const SupplierCardLayout& layout) {
        for (const CardItem& item : layout.items)
            if (item.kind == CardItem::Kind::panel)
                return item.rect;
        return QRect();
    };
    const auto brandsOf = [](const SupplierCardLayout& layout) {
        for (const CardItem& item : layout.items)
            if (item.text == QLatin1String("Harbour Gin"))
                return item.rect;
        return QRect();
    };

    const SupplierCardLayout wide = layoutSupplierCard(withInvoices, 940, fonts);
    EXPECT_TRUE(wide.sideBySide);
    // Side by side, both columns have the same width and the panel lies to the right of the
    // details.
    EXPECT_EQ(brandsOf(wide).width(), panelOf(wide).width());
    EXPECT_GT(panelOf(wide).left(), brandsOf(wide).right());
    EXPECT_EQ(wide.invoiceRows.size(), 2);
    // Rows run newest first, so the second one is i3. A point inside its rectangle must lead back
    // to that id.
    EXPECT_EQ(wide.invoiceAt(wide.invoiceRows[1].first.center()), "i3");

    // 800 is below the 900 threshold, so the panel moves under the details and both have the same
    // width.
    const SupplierCardLayout narrow = layoutSupplierCard(withInvoices, 800, fonts);
    EXPECT_FALSE(narrow.sideBySide);
    EXPECT_GT(panelOf(narrow).top(), brandsOf(narrow).bottom());
    EXPECT_EQ(panelOf(narrow).width(), brandsOf(narrow).width());

    // Pills and chips are wide enough for their texts, never elided.
    Supplier terms = s;
    terms.casePolicy = CasePolicy::splitCase;
    terms.moq = 3;
    terms.priceLists = {PriceListRef::create("a.csv", "A")};
    const SupplierCardLayout laid = layoutSupplierCard(supplierCardView(terms, figures, kNow), 940, fonts);
    int measured = 0;
    for (const CardItem& item : laid.items) {
        if (item.kind != CardItem::Kind::pill && item.kind != CardItem::Kind::chip)
            continue;
        const QFontMetricsF metrics(item.kind == CardItem::Kind::pill ? fonts.pill.font : fonts.small.font);
        // 14 is taken off for a pill or chip and another 18 when it has an icon; a 100 wide pill
        // with an icon leaves 68 for its text.
        const int room = item.rect.width() - 14 - (item.icon.isEmpty() ? 0 : 18);
        EXPECT_GE(room, metrics.horizontalAdvance(item.text)) << item.text.toStdString();
        ++measured;
    }
    // Keeps the loop from passing with nothing measured. Three pills for missing references and
    // three chips for case policy, minimum and price list make six.
    EXPECT_GE(measured, 6);

    // Without unpaid invoices the details take the whole width and nothing else shows.
    const SupplierCardLayout alone = layoutSupplierCard(supplierCardView(s, {}, kNow), 940, fonts);
    EXPECT_TRUE(panelOf(alone).isNull());
    // The details span the card's width less 24, so 916 here.
    EXPECT_EQ(brandsOf(alone).width(), 940 - 24);
    EXPECT_LT(alone.height, narrow.height);
    EXPECT_FALSE(alone.deleteButton.isEmpty());
}

} // namespace
