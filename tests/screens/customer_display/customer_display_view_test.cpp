/*
 * Tests how the customer display picks a view from the till's live document and what the selling,
 * payment, paid and screen saver views show. The mode follows from the document's status and its
 * age, so a view may change with no new document, when the periodic refresh finds the old one
 * stale. DisplayView tests feed sessions to the whole view and move a manual clock, while the
 * other tests build a single view directly from a session. Typed text and the asked-for print must
 * survive new documents of the same sale, and a new session id starts a fresh selling view.
 */
#include "screens/customer_display/customer_display_view.h"
#include "screens/customer_display/display_sale_views.h"

#include "support/manual_timers.h"
#include "support/wait.h"
#include "widgets/scannable_qr_card.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pos;
using namespace std::chrono_literals;

namespace {

const QDateTime kNow(QDate(2025, 6, 2), QTime(10, 0));

// The age is counted back from kNow, not from the moving test clock, so a session made after an
// advance is already that much older. Without an age, updatedAt stays unset.
PosLiveSession session(PosLiveStatus status, std::optional<qint64> ageSeconds, QString id = QStringLiteral("s-1"))
{
    PosLiveSession s;
    s.status = status;
    if (ageSeconds)
        s.updatedAt = kNow.addSecs(-*ageSeconds);
    s.sessionId = std::move(id);
    return s;
}

PosLiveItem item(const QString& title, double unitPrice, qint64 quantity = 1)
{
    return PosLiveItem{title, QStringLiteral("Default Title"), unitPrice, quantity, std::nullopt};
}

const PosDisplayBranding kBranding{QStringLiteral("Kestrel Spirits"), QColor(0x00, 0x1a, 0x4d), std::nullopt};

// The texts of the visible labels of that name, in the order shown.
QStringList texts(QWidget* in, const QString& name)
{
    // Widgets added to a shown view show once the event loop has turned.
    QCoreApplication::processEvents();
    QStringList found;
    for (QLabel* label : in->findChildren<QLabel*>(name)) {
        // Visibility is asked relative to the given widget, so this also works for views that a
        // test never shows.
        if (label->isVisibleTo(in))
            found.append(label->text());
    }
    return found;
}

// Gives an empty string when the row does not exist, so comparing with "" is how a test demands
// that a row is absent.
QString amountOf(QWidget* in, const char* row)
{
    auto* found = in->findChild<QWidget*>(QLatin1String(row));
    return found ? found->findChild<QLabel*>("amount")->text() : QString();
}

class DisplayView : public ::testing::Test {
protected:
    void make()
    {
        // The two callbacks record what the view sends out: e-mail addresses in a list and print
        // requests as a count.
        view = std::make_unique<CustomerDisplayView>(
            kBranding, DisplayClock{[this] { return now; }, timers.factory()}, nullptr,
            [this](const QString& email) { emails.append(email); }, [this] { ++prints; });
        view->resize(800, 600);
        view->show();
    }
    void advance(std::chrono::milliseconds by) { timers.advance(by); }

    QDateTime now = kNow;
    // Initialised from now, so it has to be declared after it.
    test::ManualTimers timers{now};
    std::unique_ptr<CustomerDisplayView> view;
    QStringList emails;
    int prints = 0;
};

} // namespace

TEST(DisplayMode, FollowsTheDocumentAndItsAge)
{
    // Selling lasts up to and including 300 s and payment up to and including 120 s. A stale
    // payment falls back to selling at whatever age, since the sale is still unpaid, whereas a
    // stale selling or paid document gives the welcome. A paid document without a time counts as
    // fresh.
    const struct {
        const char* name;
        std::optional<PosLiveSession> document;
        DisplayMode mode;
    } cases[] = {
        {"no document", std::nullopt, DisplayMode::welcome},
        {"idle", session(PosLiveStatus::idle, 5), DisplayMode::welcome},
        {"selling 300 s", session(PosLiveStatus::selling, 300), DisplayMode::selling},
        {"selling 301 s", session(PosLiveStatus::selling, 301), DisplayMode::welcome},
        {"payment 120 s", session(PosLiveStatus::payment, 120), DisplayMode::payment},
        {"payment 121 s", session(PosLiveStatus::payment, 121), DisplayMode::selling},
        {"payment a day old", session(PosLiveStatus::payment, 86400), DisplayMode::selling},
        {"paid 59 s", session(PosLiveStatus::paid, 59), DisplayMode::paid},
        {"paid 61 s", session(PosLiveStatus::paid, 61), DisplayMode::welcome},
        {"paid with no time", session(PosLiveStatus::paid, std::nullopt), DisplayMode::paid},
        // The display's clock 70 s fast makes a fresh paid sale look 70 s old.
        {"a display clock 70 s fast", session(PosLiveStatus::paid, 70), DisplayMode::welcome},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(displayModeFor(c.document, kNow), c.mode);
    }
}

TEST_F(DisplayView, APaidSaleTurnsToTheWelcomeWithinTenSecondsOfGoingStale)
{
    make();
    view->setSession(session(PosLiveStatus::paid, 59));
    EXPECT_NE(qobject_cast<PaidView*>(view->current()), nullptr);
    // The sale is now 69 s old and no new document has come, so the change is due to the view's
    // own refresh.
    advance(10s);
    EXPECT_NE(qobject_cast<WelcomeView*>(view->current()), nullptr);
}

TEST_F(DisplayView, AStalePaymentShowsTheSellingViewOfTheSameDocument)
{
    make();
    PosLiveSession paying = session(PosLiveStatus::payment, 100);
    paying.items = {item("Kestrel Gin", 30)};
    view->setSession(paying);
    EXPECT_EQ(view->mode(), DisplayMode::payment);
    // 100 s plus 30 s makes 130 s, past the 120 s limit for a payment.
    advance(30s);
    ASSERT_EQ(view->mode(), DisplayMode::selling);
    EXPECT_EQ(texts(view->current(), "lineTitle"), QStringList{"Kestrel Gin"});
    // The 300 s limit of a selling document does not apply to a payment shown as selling.
    advance(1h);
    EXPECT_EQ(view->mode(), DisplayMode::selling) << "however old it grows";
}

TEST_F(DisplayView, TheScreenSaverComesAfterFiveMinutesOfWelcomeAndASaleEndsIt)
{
    make();
    view->setSession(session(PosLiveStatus::idle, 0));
    // Stops 10 s short of the five minutes, so the idle document that follows would be seen to
    // restart the count if it did so.
    advance(290s);
    view->setSession(session(PosLiveStatus::idle, 0, "s-2"));
    EXPECT_FALSE(view->showsScreenSaver()) << "new idle documents keep the welcome time";
    advance(10s);
    EXPECT_TRUE(view->showsScreenSaver()) << "300 s after the welcome appeared, on the refresh";
    EXPECT_NE(qobject_cast<ScreenSaverView*>(view->current()), nullptr);

    // The clock stands at kNow plus 300 s and this session is stamped kNow, so it is exactly 300 s
    // old, the last age that still counts as selling. A longer advance above would turn this into
    // the welcome.
    view->setSession(session(PosLiveStatus::selling, 0, "s-3"));
    EXPECT_EQ(view->mode(), DisplayMode::selling);
    view->setSession(session(PosLiveStatus::idle, 0, "s-3"));
    // Counted from the return to the welcome this is 290 s, too early for the saver; without the
    // reset it would be 590 s.
    advance(290s);
    EXPECT_FALSE(view->showsScreenSaver()) << "the sale reset the welcome time";
}

TEST(ScreenSaver, DriftsAndTurnsAtTheEdges)
{
    QDateTime now = kNow;
    test::ManualTimers timers(now);
    ScreenSaverView saver(kBranding, timers.factory());
    EXPECT_DOUBLE_EQ(saver.x(), 0.15);
    EXPECT_DOUBLE_EQ(saver.y(), 0.2);
    // From 0.2 to 1.0 in 500 ticks is 0.0016 a tick, and 500 ticks in 20 s is 40 ms each. The
    // direction must still be downward after 499.
    for (int tick = 1; tick <= 499; ++tick)
        timers.advance(ScreenSaverView::kTick);
    EXPECT_EQ(saver.yDirection(), 1);
    timers.advance(ScreenSaverView::kTick);
    EXPECT_EQ(saver.yDirection(), -1) << "the 500th tick, 20 s in";
    EXPECT_DOUBLE_EQ(saver.y(), 1.0);
    // From 0.15 the x position has 0.85 to go. At 0.0016 a tick that is 531.25 ticks, so the edge
    // is met during the 532nd and the position is held at exactly 1.0 instead of overshooting.
    for (int tick = 501; tick <= 531; ++tick)
        timers.advance(ScreenSaverView::kTick);
    EXPECT_EQ(saver.xDirection(), 1);
    timers.advance(ScreenSaverView::kTick);
    EXPECT_EQ(saver.xDirection(), -1) << "the 532nd tick";
    EXPECT_DOUBLE_EQ(saver.x(), 1.0);
}

TEST(SellingView, ShowsTheLinesLastFirstAndTheTotals)
{
    PosLiveSession empty = session(PosLiveStatus::selling, 0);
    SellingView none(empty, kBranding, nullptr, {});
    EXPECT_EQ(texts(&none, "scanningItems"), QStringList{"Scanning items…"});
    EXPECT_EQ(amountOf(&none, "total"), "£0.00");

    PosLiveSession lines = empty;
    // The unit price 0.125 is rounded to £0.13 before it is multiplied, giving £0.39; three times
    // the unrounded price would have shown £0.38.
    lines.items = {item("A", 1), item("B", 2), item("C", 0.125, 3)};
    SellingView three(lines, kBranding, nullptr, {});
    EXPECT_EQ(texts(&three, "lineTitle"), QStringList({"C", "B", "A"}));
    EXPECT_EQ(texts(&three, "lineQuantity").first(), "3 × £0.13");
    EXPECT_EQ(texts(&three, "lineAmount").first(), "£0.39");

    const struct {
        qint64 subtotal, saleTotal, amountDue;
        QString discount, total, toPay;
    } cases[] = {
        {2000, 1800, 1800, "−£2.00", "£18.00", ""},
        {2000, 1800, 800, "−£2.00", "£18.00", "£8.00"},
        {1500, 1500, 1500, "", "£15.00", ""},
    };
    // The discount is the subtotal less the sale total: 2000 − 1800 gives −£2.00. The amount to
    // pay has a row just where it differs from the total, as with 800 against 1800.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amountDue);
        PosLiveSession s = empty;
        s.subtotalPence = c.subtotal;
        s.saleTotalPence = c.saleTotal;
        s.amountDuePence = c.amountDue;
        s.hasReduction = c.saleTotal < c.subtotal;
        SellingView v(s, kBranding, nullptr, {});
        // Without a discount the subtotal would merely repeat the total, so its row is left out.
        // Both discounted cases start from 2000, hence the fixed £20.00.
        EXPECT_EQ(amountOf(&v, "subtotal"), c.discount.isEmpty() ? "" : "£20.00");
        EXPECT_EQ(amountOf(&v, "discount"), c.discount);
        EXPECT_EQ(amountOf(&v, "total"), c.total);
        EXPECT_EQ(amountOf(&v, "toPay"), c.toPay);
    }
}

TEST(SellingView, TakesAnAddressThatLooksLikeOneAndConfirmsIt)
{
    QStringList sent;
    PosLiveSession s = session(PosLiveStatus::selling, 0);
    SellingView view(s, kBranding, nullptr, [&](const QString& email) { sent.append(email); });
    view.show();
    view.emailField()->setText("   ");
    view.submitEmail();
    EXPECT_TRUE(sent.isEmpty());
    ASSERT_NE(view.emailField(), nullptr) << "blanks send nothing and the field stays";

    // No @ sign, so the address is refused with an error and nothing is sent.
    view.emailField()->setText("ann at example");
    view.submitEmail();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(texts(&view, "emailError"), QStringList{SellingView::kEmailLooksWrong});

    // The button takes the same path as submitEmail, and the spaces around the address are trimmed
    // before it is passed on.
    view.emailField()->setText(" ann@example.com ");
    view.findChild<QPushButton*>("emailMe")->click();
    EXPECT_EQ(sent, QStringList{"ann@example.com"});
    EXPECT_EQ(texts(&view, "emailConfirmText"), QStringList{"We'll email your receipt when you've paid."});

    // Until the till's document carries the address the confirmation is general; once it does, the
    // text names the address.
    s.cartCustomerEmail = "ann@example.com";
    view.setSession(s);
    EXPECT_EQ(texts(&view, "emailConfirmText"), QStringList{"Your receipt will be emailed to ann@example.com."});
}

TEST_F(DisplayView, AHalfTypedAddressSurvivesARefreshAndANewDocument)
{
    make();
    PosLiveSession s = session(PosLiveStatus::selling, 0);
    s.items = {item("A", 1)};
    view->setSession(s);
    auto* selling = qobject_cast<SellingView*>(view->current());
    ASSERT_NE(selling, nullptr);
    selling->emailField()->setText("ann@exa");
    advance(10s);
    s.items.append(item("B", 2));
    s.updatedAt = now;
    view->setSession(s);
    // The same pointer means the view was updated and not rebuilt, which is what keeps the
    // half-typed text.
    ASSERT_EQ(view->current(), selling) << "updated in place";
    EXPECT_EQ(selling->emailField()->text(), "ann@exa");
    EXPECT_EQ(texts(selling, "lineTitle"), QStringList({"B", "A"}));

    view->setSession(session(PosLiveStatus::selling, 0, "next-sale"));
    EXPECT_NE(view->current(), selling) << "the next sale's view starts afresh";
}

// The stage decides the title and the spinner, and the method changes just the line under the
// title while a card is awaited. A document with no stage yet gets the general title and no line.
TEST(PaymentView, SaysWhatTheCustomerIsAskedToDo)
{
    const struct {
        std::optional<PosPaymentStage> stage;
        std::optional<QString> method;
        QString title;
        QStringList line;
        bool spinner;
    } cases[] = {
        {std::nullopt, std::nullopt, "Taking payment…", {}, false},
        {PosPaymentStage::presentCard, std::nullopt, "Please tap your card", {"On the card reader — £12.50"}, false},
        {PosPaymentStage::presentCard, "tapToPay", "Please tap your card", {"Hold your card to this device — £12.50"}, false},
        {PosPaymentStage::presentCard, "wisepad3", "Please tap your card", {"Tap your card on the reader — £12.50"}, false},
        {PosPaymentStage::processing, "cash", "Processing…", {"Please wait"}, true},
        {PosPaymentStage::approved, "cash", "Payment approved", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        PosLiveSession s = session(PosLiveStatus::payment, 0);
        s.saleTotalPence = 1500;
        // Differs from the sale total on purpose: the lines must ask for the £12.50 still due, not
        // £15.00.
        s.amountDuePence = 1250;
        s.paymentStage = c.stage;
        s.paymentMethod = c.method;
        PaymentView view(s, kBranding);
        EXPECT_EQ(texts(&view, "paymentTitle"), QStringList{c.title});
        EXPECT_EQ(texts(&view, "paymentLine"), c.line);
        EXPECT_EQ(view.findChild<QWidget*>("paymentSpinner") != nullptr, c.spinner);
    }
}

TEST(PaidView, OffersTheStatusPageAndOnePrint)
{
    int asked = 0;
    PosLiveSession s = session(PosLiveStatus::paid, 0);
    s.receipt = PosLiveReceipt{"#1001"};
    // With neither a status page nor an e-mail address there is no QR card and no promise of a
    // receipt by e-mail, yet printing is still offered.
    PaidView without(s, kBranding, [&] { ++asked; });
    EXPECT_EQ(without.findChild<ui::ScannableQrCard*>(), nullptr);
    EXPECT_TRUE(texts(&without, "receiptOnItsWay").isEmpty());
    ASSERT_NE(without.printButton(), nullptr);

    s.receipt->orderStatusUrl = "https://kestrel.example/orders/1";
    s.customerEmail = "ann@example.com";
    PaidView view(s, kBranding, [&] { ++asked; });
    view.show();
    auto* card = view.findChild<ui::ScannableQrCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->code(), "https://kestrel.example/orders/1");
    EXPECT_EQ(texts(&view, "receiptOnItsWay"), QStringList{"A receipt is on its way to your email."});
    view.printButton()->click();
    view.printButton()->click();
    // A disabled button ignores click(), so the direct call checks that the view itself also
    // refuses a second request.
    view.requestPrint();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(view.printButton()->text(), "Printing at the counter…");
    EXPECT_FALSE(view.printButton()->isEnabled());
    view.setSession(s);
    EXPECT_FALSE(view.printButton()->isEnabled()) << "a new document of the same sale keeps it asked";
}
