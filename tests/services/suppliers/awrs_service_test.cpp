#include "fakes/fake_awrs_register.h"
#include "services/suppliers/awrs_service.h"
#include "support/cloud/cloud_test_support.h"
#include "support/manual_timers.h"
#include "support/test_pki.h"
#include "support/wait.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace ravelin;
using namespace ravelin::test;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Fault = fakes::FakeAwrsRegister::Fault;

namespace {

const QString kServiceUrn = u"XXAW00000123456"_s;
const QString kOther = u"XXAW00000999999"_s;

struct AwrsServiceTest : ::testing::Test {
    TestPki* pki = nullptr;
    std::unique_ptr<fakes::FakeAwrsRegister> registry;
    // The one clock of the service's pauses and of the register's one-second rule.
    QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
    ManualTimers timers{now};

    void SetUp() override
    {
        pki = TestPki::shared();
        if (!pki)
            GTEST_SKIP() << TestPki::skipReason().toStdString();
        registry = std::make_unique<fakes::FakeAwrsRegister>(pki->serverConfiguration());
        registry->setClock([this] { return now; });
        registry->addEntry(kServiceUrn, {u"Approved"_s, u"Kestrel & Sons Ltd"_s, {u"1 High St"_s, u"Leeds"_s, u"LS1 1AA"_s}});
        registry->addEntry(kOther, {u"Approved"_s, u"Other Wines Ltd"_s, {u"2 Low St"_s}});
    }

    // The look-ups a test starts without awaiting them, and what each gave, in the order
    // they ended. They read the fixture's clock and timers, and outlive the service they
    // were asked of: each has ended before the fixture goes.
    QList<AwrsLookupResult> finished;
    qsizetype started = 0;

    void TearDown() override
    {
        // What a test left under way ends: its pause fired, its answer come.
        const bool ended = processUntil([&] {
            if (timers.pending() > 0)
                timers.advance(std::chrono::milliseconds(AwrsService::kGapMs));
            return finished.size() == started;
        });
        if (!ended)
            ADD_FAILURE() << started - finished.size() << " look-up(s) still under way when the test ended.";
    }

    // Runs a look-up to its end without being awaited, adding what it gave to `finished`.
    void lookUp(AwrsService& service, QString reference)
    {
        ++started;
        lookUpInto(&service, std::move(reference), &finished);
    }
    static QCoro::Task<> lookUpInto(AwrsService* service, QString reference, QList<AwrsLookupResult>* finished)
    {
        finished->append(co_await service->lookup(std::move(reference)));
    }

    // Runs a look-up on an event loop of its own, which, as the application's, handles
    // each event as soon as it arrives; the look-up is asked for once the loop has sat
    // idle a moment, as one asked for by hand would be.
    static AwrsLookupResult lookUpOnEventLoop(AwrsService& service, const QString& reference)
    {
        QEventLoop events;
        QList<AwrsLookupResult> finished;
        std::optional<QCoro::Task<>> running;
        QTimer::singleShot(20ms, &events, [&] { running = lookUpAndQuit(&service, reference, &finished, &events); });
        QTimer::singleShot(10s, &events, &QEventLoop::quit);
        events.exec();
        if (finished.isEmpty()) {
            // The look-up still writes into this frame: it ends, at its own time-out at
            // the latest, before the frame goes.
            processUntil([&] { return !finished.isEmpty(); }, 30'000);
            throw std::runtime_error("the look-up did not finish");
        }
        return finished.first();
    }

    static QCoro::Task<> lookUpAndQuit(
        AwrsService* service, QString reference, QList<AwrsLookupResult>* finished, QEventLoop* events)
    {
        finished->append(co_await service->lookup(std::move(reference)));
        events->quit();
    }

    AwrsServiceOptions options(int timeoutMs = 20'000)
    {
        AwrsServiceOptions o;
        o.registerHost = registry->baseUrl();
        o.network = &testNetwork();
        o.tls = pki->clientConfiguration();
        o.now = [this] { return now; };
        o.timers = timers.factory();
        o.timeoutMs = timeoutMs;
        return o;
    }
};

} // namespace

TEST_F(AwrsServiceTest, LooksUpTheNormalisedReferenceAndReadsTheEntry)
{
    AwrsService service(options());
    const AwrsLookupResult result = await(service.lookup(u"xxaw 0000-0123 456"_s));
    EXPECT_EQ(result.outcome, CheckOutcome::approved);
    EXPECT_EQ(result.statusText, u"Approved"_s);
    EXPECT_EQ(result.businessName, u"Kestrel & Sons Ltd"_s);
    EXPECT_EQ(result.address, u"1 High St\nLeeds\nLS1 1AA"_s);
    EXPECT_EQ(result.registrationDate, u"1 April 2017"_s);
    EXPECT_EQ(result.endDate, std::nullopt);
    EXPECT_EQ(result.errorMessage, std::nullopt);
    EXPECT_EQ(result.rawResponse, QString::fromUtf8(fakes::FakeAwrsRegister::entryPage(kServiceUrn, {u"Approved"_s,
                                      u"Kestrel & Sons Ltd"_s, {u"1 High St"_s, u"Leeds"_s, u"LS1 1AA"_s}})));

    ASSERT_EQ(registry->received().size(), 1);
    const fakes::ReceivedRequest& sent = registry->received().first();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path(), u"/check-the-awrs-register"_s);
    EXPECT_EQ(registry->queriedReferences(), QStringList{kServiceUrn});
    EXPECT_EQ(sent.header("User-Agent"), "Ravelin/1.0 (Kestrel Spirits; AWRS due diligence)");
    EXPECT_EQ(sent.header("Accept"), "text/html");
}

TEST_F(AwrsServiceTest, NoRequestIsMadeForAnInvalidReferenceOrARegisterNotOnHttps)
{
    AwrsService service(options());
    const AwrsLookupResult invalid = await(service.lookup(u"XXAW0000012345"_s));
    EXPECT_EQ(invalid.outcome, CheckOutcome::invalidFormat);
    EXPECT_EQ(invalid.errorMessage, u"Not a valid AWRS reference. It must be 15 characters, e.g. XXAW00000123456. No "
                                    u"check was made, so this says nothing about the supplier."_s);
    EXPECT_EQ(timers.pending(), 0);

    AwrsServiceOptions plain = options();
    plain.registerHost.setScheme(u"http"_s);
    AwrsService insecure(std::move(plain));
    const AwrsLookupResult refused = await(insecure.lookup(kServiceUrn));
    EXPECT_EQ(refused.outcome, CheckOutcome::error);
    EXPECT_TRUE(refused.errorMessage->startsWith(u"The AWRS register address is not an https address"_s));
    EXPECT_TRUE(registry->received().isEmpty());
}

TEST_F(AwrsServiceTest, EveryFaultOfTheRegisterIsAnErrorThatSaysNothingAboutTheSupplier)
{
    const QString unknown = u"XXAW00000555555"_s;
    const struct {
        const char* name;
        Fault fault;
        CheckOutcome outcome;
        QString message; // a prefix of the message
        bool keepsPage;
    } rows[] = {
        {"not on the register", Fault::none, CheckOutcome::notApproved, u"HMRC has no record of this URN."_s, true},
        {"503 page", Fault::unavailable, CheckOutcome::error, u"HMRC returned HTTP 503. Try again shortly."_s, false},
        {"stall", Fault::stall, CheckOutcome::error, u"HMRC did not respond within 2 seconds."_s, false},
        {"drop", Fault::drop, CheckOutcome::error, u"Could not reach HMRC: "_s, false},
        {"redirect to another entry", Fault::redirect, CheckOutcome::error,
            u"HMRC returned a page that does not show the reference XXAW00000555555"_s, true},
        {"empty", Fault::empty, CheckOutcome::error, u"HMRC returned an empty page."_s, true},
        {"oversized", Fault::oversized, CheckOutcome::error,
            u"HMRC returned a page larger than 2 MiB, which this app does not read."_s, false},
        {"unknown layout", Fault::unknownLayout, CheckOutcome::error,
            u"HMRC returned a page this app does not recognise."_s, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        now = now.addSecs(5);
        if (row.fault == Fault::redirect)
            registry->redirect(unknown, kOther);
        else
            registry->setFault(unknown, row.fault);
        AwrsService service(options(2000));
        const AwrsLookupResult result = await(service.lookup(unknown));
        EXPECT_EQ(result.outcome, row.outcome);
        ASSERT_TRUE(result.errorMessage);
        EXPECT_TRUE(result.errorMessage->startsWith(row.message)) << result.errorMessage->toStdString();
        EXPECT_EQ(result.rawResponse.has_value(), row.keepsPage);
        EXPECT_EQ(result.businessName, std::nullopt);
    }

    // A second request inside the register's second, from another device say.
    registry->setFault(unknown, Fault::none);
    now = now.addSecs(5);
    AwrsService service(options());
    AwrsService otherDevice(options());
    await(service.lookup(kServiceUrn));
    const AwrsLookupResult throttled = await(otherDevice.lookup(kServiceUrn));
    EXPECT_EQ(throttled.outcome, CheckOutcome::error);
    EXPECT_EQ(throttled.errorMessage, u"HMRC returned HTTP 429. Try again shortly."_s);
}

// The network layer following a redirect itself could send the look-up a second time
// on the connection that answered it, now and then, when the redirect was handed on at
// once: the register then counts two requests within its second and refuses the page.
TEST_F(AwrsServiceTest, ARedirectedLookUpAsksTheRegisterOnceAndFollowsOnce)
{
    const QString unknown = u"XXAW00000555555"_s;
    registry->redirect(unknown, kOther);
    AwrsService service(options());
    QStringList expected;
    for (int i = 0; i < 60; ++i) {
        now = now.addSecs(5);
        const AwrsLookupResult result = lookUpOnEventLoop(service, unknown);
        const QString message = result.errorMessage.value_or(QString());
        ASSERT_TRUE(message.startsWith(u"HMRC returned a page that does not show the reference"_s))
            << "look-up " << i << ": " << message.toStdString();
        expected << unknown << kOther;
    }
    EXPECT_EQ(registry->queriedReferences(), expected);
}

TEST_F(AwrsServiceTest, LookUpsAreASecondApart)
{
    AwrsService service(options());
    await(service.lookup(kServiceUrn));

    timers.advance(300ms);
    lookUp(service, kOther);
    ASSERT_TRUE(processUntil([&] { return timers.pending() == 1; }));
    timers.advance(699ms);
    EXPECT_EQ(registry->received().size(), 1) << "asked before the second was up";
    timers.advance(1ms);
    ASSERT_TRUE(processUntil([&] { return finished.size() == 1; }));
    EXPECT_EQ(finished[0].outcome, CheckOutcome::approved);
    ASSERT_EQ(registry->arrivals().size(), 2);
    EXPECT_EQ(registry->arrivals()[0].msecsTo(registry->arrivals()[1]), 1000);

    timers.advance(1500ms);
    EXPECT_EQ(await(service.lookup(kServiceUrn)).outcome, CheckOutcome::approved);
    EXPECT_EQ(timers.pending(), 0);
    EXPECT_EQ(registry->arrivals()[1].msecsTo(registry->arrivals()[2]), 1500);

    // A failed request counts for the next one's pause too.
    timers.advance(1000ms);
    registry->setFault(kOther, Fault::unavailable);
    EXPECT_EQ(await(service.lookup(kOther)).outcome, CheckOutcome::error);
    lookUp(service, kServiceUrn);
    ASSERT_TRUE(processUntil([&] { return timers.pending() == 1; }));
    timers.advance(1000ms);
    ASSERT_TRUE(processUntil([&] { return registry->received().size() == 5; }));

    // With the clock put back an hour the next waits a second, not an hour.
    ASSERT_TRUE(processUntil([&] { return finished.size() == 2; }));
    now = now.addSecs(-3600);
    lookUp(service, kOther);
    ASSERT_TRUE(processUntil([&] { return timers.pending() == 1; }));
    timers.advance(1000ms);
    ASSERT_TRUE(processUntil([&] { return registry->received().size() == 6; }));
    ASSERT_TRUE(processUntil([&] { return finished.size() == 3; }));
    EXPECT_EQ(finished[2].outcome, CheckOutcome::error);
}

TEST_F(AwrsServiceTest, LookUpsAskedTogetherTakeTurnsASecondApartAndNoneIsDropped)
{
    AwrsService service(options());
    const QString third = u"XXAW00000555555"_s;
    // A check of all suppliers under way, and a row's own check asked for meanwhile.
    lookUp(service, kServiceUrn);
    lookUp(service, kOther);
    lookUp(service, third);
    for (int sent = 1; sent <= 3; ++sent) {
        ASSERT_TRUE(processUntil([&] { return registry->received().size() == sent; }));
        if (sent < 3) {
            ASSERT_TRUE(processUntil([&] { return timers.pending() == 1; }));
            timers.advance(1000ms);
        }
    }
    ASSERT_TRUE(processUntil([&] { return finished.size() == 3; }));
    EXPECT_EQ(registry->queriedReferences(), (QStringList{kServiceUrn, kOther, third}));
    EXPECT_EQ(finished[0].businessName, u"Kestrel & Sons Ltd"_s);
    EXPECT_EQ(finished[1].businessName, u"Other Wines Ltd"_s);
    EXPECT_EQ(finished[2].outcome, CheckOutcome::notApproved);
    EXPECT_EQ(registry->arrivals()[0].msecsTo(registry->arrivals()[2]), 2000);
}
