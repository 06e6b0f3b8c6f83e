/*
 * Checks that a SupplierCards object asked again and again gives the same cards as building them
 * from nothing. Both tests hold on to one object while suppliers, figures or the time change
 * between calls to make, so a card carried over from an earlier call would show as a difference.
 * madeAfresh supplies the reference by calling supplierCardView for each supplier with the same
 * arguments.
 */
#include "screens/suppliers/supplier_cards.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ravelin;
using namespace ravelin::suppliers;

namespace {

const QDateTime kCardsNow(QDate(2025, 3, 5), QTime(10, 0));

// Sets the AWRS and VAT references but no company number, so a test can remove one reference and
// see the pills change.
Supplier supplier(const QString& id, const QString& name)
{
    Supplier s = Supplier::create(name);
    s.id = id;
    s.awrsUrn = QStringLiteral("XKAW00000123456");
    s.vatNumber = QStringLiteral("GB123456789");
    return s;
}

DueDiligenceCheck approved(const QString& supplierId, CheckType type, const QDateTime& checkedAt)
{
    DueDiligenceCheck made;
    made.supplierId = supplierId;
    made.supplierName = QStringLiteral("Acme");
    made.type = type;
    made.outcome = CheckOutcome::approved;
    made.checkedAt = checkedAt;
    made.id = DueDiligenceCheck::idFor(supplierId, type, checkedAt);
    return made;
}

// Keeps no state between calls and follows the order of shown, so a supplier listed twice gives
// two cards here too.
QList<SupplierCardView> madeAfresh(const QList<Supplier>& shown, const SupplierCardFigures& figures, const QDateTime& now)
{
    QList<SupplierCardView> cards;
    for (const Supplier& s : shown)
        cards << supplierCardView(s, figures, now);
    return cards;
}

TEST(SupplierCards, AListMadeAgainAfterAnyChangeIsTheListMadeAfresh)
{
    // One State runs through the whole list of changes and is not reset, so each entry builds on
    // those before it.
    struct State {
        QList<Supplier> shown;
        SupplierCardFigures figures;
        QDateTime now = kCardsNow;
    };
    State state;
    state.shown = {supplier("a", "Acme"), supplier("b", "Bramble")};
    state.figures.productCounts = {{"a", 3}};
    state.figures.latestChecks = latestChecksOf({approved("a", CheckType::awrs, kCardsNow.addDays(-100))});
    const QList<std::pair<const char*, std::function<void(State&)>>> changes = {
        {"nothing", [](State&) {}},
        {"a supplier renamed", [](State& s) { s.shown[0].name = QStringLiteral("Acme Wines"); }},
        {"a reference removed", [](State& s) { s.shown[1].vatNumber.reset(); }},
        {"a product count", [](State& s) { s.figures.productCounts["a"] = 4; }},
        {"a count gone", [](State& s) { s.figures.productCounts.clear(); }},
        {"a new check", [](State& s) {
             // Listed newest first, and the older check of a is repeated because the assignment
             // replaces the earlier result entirely.
             s.figures.latestChecks = latestChecksOf({approved("b", CheckType::vat, kCardsNow), approved("a", CheckType::awrs, kCardsNow.addDays(-100))});
         }},
        {"a price list gone stale", [](State& s) {
             PriceListStanding stale;
             stale.freshness = PriceListFreshness::stale;
             stale.lastImportedAt = kCardsNow.addDays(-200);
             s.figures.standings["b"] = stale;
         }},
        {"an unpaid invoice", [](State& s) {
             SupplierInvoice unpaid;
             unpaid.id = QStringLiteral("i1");
             unpaid.supplierId = QStringLiteral("a");
             unpaid.invoiceDate = kCardsNow;
             unpaid.amountPence = 1'250;
             s.figures.outstanding = outstandingBySupplier({unpaid}, kCardsNow);
         }},
        {"a supplier no longer shown", [](State& s) { s.shown.removeFirst(); }},
        {"it shown again, changed meanwhile", [](State& s) {
             // Relies on the entry before, which removed a. The same id comes back with another
             // name and a brand, so a card remembered from before the removal would be wrong.
             Supplier back = supplier("a", "Acme Wines");
             back.brands = {QStringLiteral("Kestrel")};
             s.shown.prepend(back);
         }},
        {"the same supplier twice", [](State& s) { s.shown << s.shown[0]; }},
        {"a day later", [](State& s) { s.now = s.now.addDays(1); }},
        {"back in time", [](State& s) { s.now = kCardsNow.addDays(-300); }},
    };
    SupplierCards cards;
    for (const auto& [what, change] : changes) {
        change(state);
        EXPECT_EQ(cards.make(state.shown, state.figures, state.now), madeAfresh(state.shown, state.figures, state.now)) << what;
    }
}

TEST(SupplierCards, AKeptComplianceLineIsMadeAgainOnceItsReviewStandingChanges)
{
    // Due 183 days after the check, due soon from 31 days before that.
    const DueDiligenceCheck check = approved("a", CheckType::awrs, kCardsNow.addDays(-140));
    // The first millisecond with less than 31 days left. 31 days are 2,678,400,000 ms, more than a
    // 32-bit int holds, hence the LL. The check is 140 days old and the span starts after 152, so
    // it begins about 12 days after kCardsNow.
    const qint64 soonFromMs = check.nextReviewDue().toMSecsSinceEpoch() - 31LL * 86'400'000 + 1;
    SupplierCardFigures figures;
    figures.latestChecks = latestChecksOf({check});
    const QList<Supplier> shown = {supplier("a", "Acme")};
    const auto pills = [](const SupplierCardView& card) {
        QStringList texts;
        for (const CardPill& pill : card.standing.compliance)
            texts << pill.text;
        return texts;
    };
    SupplierCards cards;
    // Exactly 31 days before the due time, which is not yet "due soon". The next call comes one
    // millisecond later with the same supplier and figures, so time alone must change the line.
    const QDateTime before = QDateTime::fromMSecsSinceEpoch(soonFromMs - 1);
    EXPECT_FALSE(pills(cards.make(shown, figures, kCardsNow).first()).contains("Review due soon"));
    EXPECT_FALSE(pills(cards.make(shown, figures, before).first()).contains("Review due soon"));
    const QDateTime soon = QDateTime::fromMSecsSinceEpoch(soonFromMs);
    EXPECT_TRUE(pills(cards.make(shown, figures, soon).first()).contains("Review due soon"));
    // One millisecond past the due time turns "due soon" into "overdue".
    const QDateTime due = check.nextReviewDue().addMSecs(1);
    EXPECT_TRUE(pills(cards.make(shown, figures, due).first()).contains("Review overdue"));
    // Time goes backwards here, from overdue to before the due soon span, and the line must follow
    // it back.
    EXPECT_EQ(cards.make(shown, figures, before), madeAfresh(shown, figures, before));
}

} // namespace
