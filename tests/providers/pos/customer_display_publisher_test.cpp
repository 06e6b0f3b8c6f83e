/*
 * Tests the publisher that mirrors the till's cart, payment and receipt into one document for the
 * customer display, and takes the customer's email address and print requests back from it. The
 * fixture runs the publisher over a store that notes its writes, with timers moved by hand. Tests
 * act as the till through the cart and publisher, and as the display by merging fields straight
 * into the underlying store. Most checks count the noted writes, so each expected index depends on
 * the writes before it. Call run before acting, except where a test needs the publisher without a
 * store id.
 */
#include "providers/pos/customer_display_publisher_provider.h"

#include "platform/document_store/field_value.h"
#include "providers/pos/pos_settings.h"
#include "providers/device_providers.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/print_dialog_provider.h"
#include "support/core/signed_in_store.h"
#include "support/manual_timers.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace std::chrono_literals;
using ravelin::test::await;
using ravelin::test::processFor;
using ravelin::test::processUntil;

namespace {

// The embedded store, with every write the till commits noted as it is asked for.
class NotedStore : public platform::DocumentStore {
public:
    explicit NotedStore(std::shared_ptr<platform::DocumentStore> own) : own_(std::move(own)) {}
    QString databaseId() const override { return own_->databaseId(); }
    bool isThisComputersOwn() const override { return own_->isThisComputersOwn(); }
    QCoro::Task<platform::DocumentSnapshot> get(QString path) override { return own_->get(std::move(path)); }
    QCoro::Task<platform::QuerySnapshot> get(platform::Query query) override { return own_->get(std::move(query)); }
    QCoro::Task<> commit(platform::WriteBatch batch) override
    {
        // Keeps the display document's writes and leaves out others, such as those made by signing
        // in. They are noted before the commit is passed on, so a write counts from the moment it
        // is asked for, whether or not it has finished.
        for (const platform::Write& write : batch.writes()) {
            if (write.path.contains("/pos_live/"))
                writes.append(write);
        }
        return own_->commit(std::move(batch));
    }
    platform::ListenerRegistration listen(QString path, DocumentCallback onSnapshot, ErrorCallback onError) override
    {
        return own_->listen(std::move(path), std::move(onSnapshot), std::move(onError));
    }
    platform::ListenerRegistration listen(platform::Query query, QueryCallback onSnapshot, ErrorCallback onError) override
    {
        return own_->listen(std::move(query), std::move(onSnapshot), std::move(onError));
    }

    // Grows over the whole test and is never emptied, so tests find a write by its position.
    QList<platform::Write> writes;

private:
    std::shared_ptr<platform::DocumentStore> own_;
};

// A free coroutine instead of a coroutine lambda: its parameters live in the coroutine's own
// frame, while a lambda's captures would depend on the lambda object still being there.
QCoro::Task<> notePrint(QList<QByteArray>* printed, QByteArray pdf)
{
    printed->append(std::move(pdf));
    co_return;
}

class Publisher : public test::SignedInStore {
protected:
    static inline const QString kTill = QStringLiteral("till-1");

    void SetUp() override
    {
        SignedInStore::SetUp();
        // Wraps the base fixture's store, so the base set-up has to come first. The plain store
        // stays usable beside it for reads and for the display's writes.
        noted = std::make_shared<NotedStore>(store);
        // The fixed device id makes the document's path known to the tests, and the print dialog
        // is replaced by one that just collects the PDFs.
        start({
            state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, noted),
            state::overrideWithValue(timerFactoryProvider, timers.factory()),
            state::overrideWithValue(deviceIdProvider, kTill),
            state::overrideWithValue(pdfPrintDialogProvider,
                PdfPrintDialog([this](QByteArray pdf, QString) { return notePrint(&printed, std::move(pdf)); })),
        });
    }

    // Signs in (so a store id is set), switches the display on and starts the publisher.
    void run(bool enabled = true)
    {
        signIn();
        container->notifier(customerDisplayEnabledProvider).set(enabled);
        // Held in a member because the subscription keeps the publisher running until the test
        // ends; a local one would end with this method.
        publisherAlive = container->listen(customerDisplayPublisherProvider, [](const auto&, const auto&) {});
        // Waits for the first answer about the till's document, so that a later write by the
        // display meets a listener already at work.
        ASSERT_TRUE(processUntil([&] { return container->read(tillLiveDocProvider).hasValue(); }));
        settle();
    }

    PosCartNotifier& cart() { return container->notifier(posCartProvider); }
    CustomerDisplayPublisher& publisher() { return container->notifier(customerDisplayPublisherProvider); }
    // The id serves as the line's key: scanning it twice changes that line, which a test can undo
    // with updateQty.
    void scan(const QString& id) { cart().addItem("Gin " + id, std::nullopt, id, "Default Title", 30, std::nullopt); }
    // Runs the event loop for 50 real milliseconds and leaves the manual timers where they are.
    void settle() { processFor(50); }
    // Moving the timers merely starts the work that is due; settling afterwards lets the resulting
    // writes and listener calls come through.
    void advance(std::chrono::milliseconds by)
    {
        timers.advance(by);
        settle();
    }
    QString path() const { return collection("pos_live/" + kTill); }
    QVariantMap document() { return await(store->get(path())).data; }
    // Goes to the plain store, so what the display writes never appears among the noted writes.
    void displayWrites(QVariantMap fields)
    {
        await(store->merge(path(), std::move(fields)));
        settle();
    }
    static QString statusOf(const platform::Write& write) { return write.data.value("status").toString(); }
    // A write that opens a session carries a field transform in place of a receipt, which clears
    // the previous sale's receipt. Later writes in the same session lack it.
    static bool startsASession(const platform::Write& write)
    {
        return platform::asFieldTransform(write.data.value("receipt")) != nullptr && statusOf(write) == "selling";
    }

    test::ManualTimers timers{now};
    std::shared_ptr<NotedStore> noted;
    QList<QByteArray> printed;
    state::Subscription publisherAlive;
};

TEST_F(Publisher, ABurstOfScansIsPublishedOnce400MillisecondsAfterTheLast)
{
    run();
    for (const char* id : {"v1", "v2", "v3"}) {
        scan(id);
        advance(100ms);
    }
    // The last scan came at 200 ms and the loop ended at 300 ms. Another 299 ms makes 399 since
    // that scan, so nothing may be written yet; the next millisecond completes the 400. A wait
    // counted from the first scan would have fired at 400 ms already.
    advance(299ms);
    EXPECT_TRUE(noted->writes.isEmpty());
    advance(1ms);
    ASSERT_EQ(noted->writes.size(), 1);
    EXPECT_TRUE(startsASession(noted->writes[0])) << "the first lines start a sale session";
    const QString session = noted->writes[0].data.value("sessionId").toString();
    EXPECT_EQ(document().value("cart").toMap().value("items").toList().size(), 3);

    // The second scan raises v1 to two and updateQty puts it back to one before the wait ends, so
    // the cart equals the one last sent.
    scan("v1");
    cart().updateQty("v1", 1);
    advance(400ms);
    EXPECT_EQ(noted->writes.size(), 1) << "a cart settling back as it was sent is not written again";

    scan("v4");
    advance(400ms);
    ASSERT_EQ(noted->writes.size(), 2);
    EXPECT_FALSE(startsASession(noted->writes[1]));
    EXPECT_EQ(noted->writes[1].data.value("sessionId"), session);

    // Emptying the cart is the third write. The scan of v5 and the clearing after it fall within
    // one wait, which ends with the same empty cart.
    cart().clear();
    advance(400ms);
    scan("v5");
    cart().clear();
    advance(400ms);
    ASSERT_EQ(noted->writes.size(), 3) << "a cart emptied again while idle writes nothing";
    EXPECT_EQ(statusOf(noted->writes[2]), "idle");
}

TEST_F(Publisher, WithTheSettingOffNothingIsWrittenAndNoDisplayIsConnected)
{
    run(false);
    const auto connected = container->listen(customerDisplayConnectedProvider, [](auto, auto) {});
    scan("v1");
    advance(1s);
    // These calls write without the cart's wait, so they have to respect the setting on their own.
    publisher().publishPaymentStage(PosPaymentStage::processing);
    publisher().publishPaid(PosLiveReceipt{"#1001"}, container->read(posCartProvider));
    publisher().showBasket();
    advance(1s);
    EXPECT_TRUE(noted->writes.isEmpty());
    EXPECT_FALSE(container->read(customerDisplayConnectedProvider));
}

TEST_F(Publisher, WithoutAStoreIdNothingIsWritten)
{
    // Sets things up by hand because run would sign in and so provide a store id.
    container->notifier(customerDisplayEnabledProvider).set(true);
    publisherAlive = container->listen(customerDisplayPublisherProvider, [](const auto&, const auto&) {});
    scan("v1");
    advance(1s);
    publisher().publishPaymentStage(PosPaymentStage::processing);
    publisher().publishPaid(PosLiveReceipt{"#1001"}, container->read(posCartProvider));
    publisher().showBasket();
    advance(1s);
    EXPECT_TRUE(noted->writes.isEmpty());
    // Also looks under the placeholder id, where a path built without a real store id could have
    // put the document.
    EXPECT_FALSE(await(store->get("stores/unconfigured-store/pos_live/" + kTill)).exists);
}

TEST_F(Publisher, APaymentStageDropsTheUnpublishedCartChange)
{
    run();
    scan("v1");
    // Leaves the cart's write 200 ms short of due. The payment stage is written at once, and the
    // second that follows would bring out the cart's write if it were still pending; it would also
    // put the display back from payment to selling.
    advance(200ms);
    publisher().publishPaymentStage(PosPaymentStage::processing, PosPaymentMethod::cash);
    advance(1s);
    ASSERT_EQ(noted->writes.size(), 1);
    EXPECT_EQ(statusOf(noted->writes[0]), "payment");
    EXPECT_EQ(document().value("paymentStage"), "processing");
    EXPECT_FALSE(document().value("sessionId").toString().isEmpty()) << "a session is made for the payment";
}

// The counts build up through the test: selling, payment and paid make 3 writes, the status page
// is the 4th, the fulfilled print request the 5th and the next sale the 6th.
TEST_F(Publisher, APaidSaleStaysOnTheDisplayUntilTheNextSaleStarts)
{
    run();
    scan("v1");
    advance(400ms);
    const QString first = document().value("sessionId").toString();
    publisher().publishPaymentStage(PosPaymentStage::processing);
    // Taken before the cart is cleared, since the paid document needs the lines that were sold.
    const PosCartState sold = container->read(posCartProvider);
    publisher().publishPaid(PosLiveReceipt{"#1001", "gid://shopify/Order/1", "Cash"}, sold);
    cart().clear();
    advance(1s);
    ASSERT_EQ(noted->writes.size(), 3) << "the cleared cart is not written";
    EXPECT_EQ(document().value("status"), "paid");
    EXPECT_EQ(document().value("receipt").toMap().value("orderName"), "#1001");
    EXPECT_EQ(document().value("sessionId"), first);

    // The order's status page comes after the paid sale: only the sale shown takes it.
    const QString statusPage = QStringLiteral("https://kestrel.example/orders/1/authenticate");
    // #1002 is not the sale on display, so its address must not be written; the count of 4 below
    // allows for just one of the two calls.
    publisher().addOrderStatusUrl("#1002", QStringLiteral("https://kestrel.example/orders/2/authenticate"));
    publisher().addOrderStatusUrl("#1001", statusPage);
    ASSERT_TRUE(processUntil([&] { return document().value("receipt").toMap().value("orderStatusUrl") == statusPage; }));
    ASSERT_EQ(noted->writes.size(), 4);
    EXPECT_EQ(document().value("receipt").toMap().value("orderName"), "#1001");
    EXPECT_EQ(document().value("status"), "paid");

    displayWrites({{"customerEmail", "ann@example.com"}, {"printRequest", QVariantMap{{"id", "r-1"}}}});
    // Waits in real time, up to 15 seconds, because making and printing the PDF doesn't run on the
    // manual timers.
    ASSERT_TRUE(processUntil([&] { return document().value("printRequest").toMap().contains("fulfilledAt"); }, 15000));
    ASSERT_EQ(noted->writes.size(), 5) << "the paid sale's receipt asked for is printed and marked done";
    scan("v2");
    advance(400ms);
    ASSERT_EQ(noted->writes.size(), 6);
    EXPECT_TRUE(startsASession(noted->writes[5]));
    const QVariantMap next = document();
    EXPECT_NE(next.value("sessionId"), first);
    // Opening a session has to remove these fields, or the next customer would see the last one's
    // receipt and address.
    EXPECT_FALSE(next.contains("receipt") || next.contains("printRequest") || next.contains("customerEmail"));

    publisher().addOrderStatusUrl("#1001", statusPage);
    settle();
    EXPECT_EQ(noted->writes.size(), 6) << "a status page that comes once the next sale has started changes nothing";
    EXPECT_FALSE(document().contains("receipt"));
}

TEST_F(Publisher, AFailedCompletionPutsTheCartBackInTheSameSession)
{
    run();
    scan("v1");
    advance(400ms);
    const QString session = document().value("sessionId").toString();
    publisher().publishPaymentStage(PosPaymentStage::processing);
    settle();
    // Goes back from payment to selling without a new session. The third write must therefore lack
    // the receipt transform, and the display keeps what belongs to this sale.
    publisher().showBasket();
    settle();
    ASSERT_EQ(noted->writes.size(), 3);
    EXPECT_EQ(statusOf(noted->writes[2]), "selling");
    EXPECT_FALSE(startsASession(noted->writes[2]));
    EXPECT_EQ(document().value("sessionId"), session);
}

TEST_F(Publisher, TheEmailTypedOnTheDisplayGoesIntoTheCartOnce)
{
    run();
    scan("v1");
    advance(400ms);
    displayWrites({{"customerEmail", "  ann@example.com "}});
    EXPECT_EQ(container->read(posCartProvider).customerEmail, "ann@example.com") << "trimmed";

    // Staff now change the address at the till. The display's next sign of life delivers the whole
    // document again with ann's address in it, and applying that a second time would overwrite
    // bob's.
    cart().setCustomerEmail("bob@example.com");
    displayWrites({{"displaySeenAt", now}});
    EXPECT_EQ(container->read(posCartProvider).customerEmail, "bob@example.com")
        << "the same address again is not applied again";

    // A text where a number belongs makes the whole document unreadable, so even the good address
    // in it is not taken.
    displayWrites({{"customerEmail", "cy@example.com"}, {"subtotalPence", "damaged"}});
    EXPECT_EQ(container->read(posCartProvider).customerEmail, "bob@example.com") << "a damaged document is ignored";
    displayWrites({{"subtotalPence", 3000}});
    EXPECT_EQ(container->read(posCartProvider).customerEmail, "cy@example.com");
}

// The address last taken is remembered to avoid applying it twice, but that memory has to end with
// the session, or a customer's second sale would never get it.
TEST_F(Publisher, AReturningCustomersAddressReachesTheCartOfTheirLaterSale)
{
    run();
    scan("v1");
    advance(400ms);
    displayWrites({{"customerEmail", "ann@example.com"}});
    ASSERT_EQ(container->read(posCartProvider).customerEmail, "ann@example.com");
    publisher().publishPaid(PosLiveReceipt{"#1001", "gid://shopify/Order/1", "Cash"}, container->read(posCartProvider));
    cart().clear();
    advance(1s);
    // The paid document still holds ann's address here, and it must not flow into the emptied
    // cart.
    ASSERT_EQ(container->read(posCartProvider).customerEmail, std::nullopt);

    // The same customer, the next sale: the display's new session brings the address again.
    scan("v2");
    advance(400ms);
    displayWrites({{"customerEmail", "ann@example.com"}});
    EXPECT_EQ(container->read(posCartProvider).customerEmail, "ann@example.com");
}

TEST_F(Publisher, OnlyAnAddressThatLooksLikeOneIsTaken)
{
    run();
    scan("v1");
    advance(400ms);
    // The two long rows close in on the length limit: 250 letters plus the 5 of "@b.co" make 255
    // characters and are refused, while 245 plus 5 make 250 and are taken.
    const struct {
        QString typed;
        bool taken;
    } cases[] = {
        {"no-at-sign", false},
        {"two@@example.com", false},
        {"a@b@example.com", false},
        {"ann lee@example.com", false},
        {"ann@localhost", false},
        {"@example.com", false},
        {"ann@example.", false},
        {QString(250, u'a') + "@b.co", false},
        {QString(245, u'a') + "@b.co", true},
        {"dee@example.co.uk", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.left(40).toStdString());
        // Puts a known address back before each case, so a refusal shows as that address staying.
        // Each typed address differs from the one before, so none is skipped as a repeat.
        cart().setCustomerEmail("kept@example.com");
        displayWrites({{"customerEmail", c.typed}});
        EXPECT_EQ(container->read(posCartProvider).customerEmail, c.taken ? c.typed : "kept@example.com");
    }
}

TEST_F(Publisher, WhatTheDisplayWroteForAnEarlierRunIsLeftAlone)
{
    // The document a till left when it last ran: a paid sale with its customer's address
    // and a print request not yet done.
    await(store->merge(path(),
        {{"status", "paid"}, {"sessionId", "earlier-run"}, {"customerEmail", "ann@example.com"},
            {"receipt", PosLiveReceipt{"#1001", std::nullopt, "Cash", std::nullopt, 3000, 0, 3000}.toJson()},
            {"printRequest", QVariantMap{{"id", "r-9"}}}}));
    run();
    scan("v1");
    // Real time passes but the manual timers stand still, so the new sale isn't published yet and
    // the document is still the earlier run's. The address in it must be ignored because of its
    // session, even with a sale under way.
    processFor(100);
    EXPECT_EQ(container->read(posCartProvider).customerEmail, std::nullopt);
    advance(400ms);
    EXPECT_EQ(container->read(posCartProvider).customerEmail, std::nullopt) << "the new sale has its own session";
    // The first write of the new session also clears the old address from the document, so it
    // can't be taken for the new customer's.
    EXPECT_FALSE(document().contains("customerEmail"));
    processFor(200);
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(Publisher, APrintRequestIsPrintedOncePerIdAndOnlyWithAReceipt)
{
    run();
    // Sets the paid status by hand, without a receipt, to show that the status alone doesn't start
    // a print.
    displayWrites({{"status", "paid"}, {"printRequest", QVariantMap{{"id", "r-0"}}}});
    EXPECT_TRUE(printed.isEmpty()) << "no receipt to print";

    scan("v1");
    advance(400ms);
    publisher().publishPaid(PosLiveReceipt{"#1001", std::nullopt, "Cash", std::nullopt, 3000, 0, 3000, 5000, 2000},
        container->read(posCartProvider));
    settle();
    displayWrites({{"printRequest", QVariantMap{{"id", "r-1"}, {"requestedAt", platform::FieldValue::serverTimestamp()}}}});
    ASSERT_TRUE(processUntil([&] { return document().value("printRequest").toMap().contains("fulfilledAt"); }, 15000));
    EXPECT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].startsWith("%PDF"));

    // Each of these two requests is stopped by a different rule. r-1 looks open again with
    // fulfilledAt null, but its id was printed before; r-2 is a new id, but it already carries a
    // time of fulfilment.
    displayWrites({{"printRequest", QVariantMap{{"id", "r-1"}, {"fulfilledAt", QVariant::fromValue(nullptr)}}}});
    displayWrites({{"printRequest", QVariantMap{{"id", "r-2"}, {"fulfilledAt", now}}}});
    processFor(200);
    EXPECT_EQ(printed.size(), 1) << "a request is printed once, and one already fulfilled not at all";
}

TEST_F(Publisher, TheDisplayCountsAsConnectedUntilItsSignOfLifeIsOver100SecondsOld)
{
    run();
    bool connected = false;
    const auto watching =
        container->listen(customerDisplayConnectedProvider, [&](const auto&, bool next) { connected = next; }, true);
    // Starts at 90 seconds old, within the limit of 100.
    displayWrites({{"displaySeenAt", now.addSecs(-90)}});
    EXPECT_TRUE(connected);
    // After 14 seconds the sign of life is 104 seconds old, yet the display still counts as
    // connected, since the age is checked on a tick and none has come. The tick at 15 seconds ends
    // it, so the change can lag behind the limit.
    advance(14s);
    EXPECT_TRUE(connected);
    advance(1s);
    EXPECT_FALSE(connected) << "the next tick finds it 105 seconds old";
}

} // namespace
