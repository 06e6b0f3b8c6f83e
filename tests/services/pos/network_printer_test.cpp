/*
 * Drives the network printer client against a fake printer on the local machine that can refuse,
 * stay silent, stop reading, drop the connection or report a fault. A test sets the fake's
 * behaviour first, then awaits send or ping, and checks the message in the result along with the
 * bytes and closed connections the fake recorded. The messages matter because they tell staff
 * whether a receipt may already be on paper. Some tests also measure time, to show that a time-out
 * ran its course or that the event loop stayed free.
 */
#include "fakes/fake_printer.h"
#include "services/pos/network_printer.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace ravelin;
using namespace std::chrono_literals;
using fakes::FakePrinter;
using test::await;

namespace {

// Time-outs of 300 ms keep the tests that must wait for one to expire short.
NetworkPrinter printerOn(quint16 port) { return NetworkPrinter({port, 300ms, 300ms}); }

// Expects a failure and hands back its message. A missing message becomes empty text, so the
// caller's comparison fails instead of an exception ending the test.
QString failureOf(const PrintResult& result)
{
    EXPECT_FALSE(result.ok);
    return result.message.value_or(QString());
}

TEST(NetworkPrinter, SendsEveryByteOnOneConnectionAndClosesIt)
{
    FakePrinter fake;
    const QByteArray bytes = QByteArray::fromHex("1b40") + "hello\n" + QByteArray(5000, 'x');
    EXPECT_EQ(await(printerOn(fake.port()).send(bytes, "127.0.0.1")), PrintResult::success());
    // The close can reach the fake a little after send has finished, so events are processed until
    // it is counted.
    ASSERT_TRUE(test::processUntil([&] { return fake.closedCount() == 1; }));
    EXPECT_EQ(fake.jobs(), QList<QByteArray>{bytes});

    EXPECT_EQ(await(printerOn(fake.port()).ping("127.0.0.1")), PrintResult::success());
    ASSERT_TRUE(test::processUntil([&] { return fake.closedCount() == 2; }));
    // A check still opens a connection, which the fake records as a job without bytes, so the last
    // entry is empty rather than absent.
    EXPECT_EQ(fake.jobs().last(), QByteArray()) << "a check prints nothing";
}

TEST(NetworkPrinter, NoAddressIsNeverDialled)
{
    FakePrinter fake;
    for (const QString host : {"", "   ", "\t"}) {
        EXPECT_EQ(failureOf(await(printerOn(fake.port()).send("x", host))),
            "No printer address set. Add it in Settings \u2192 Printer.");
        EXPECT_EQ(failureOf(await(printerOn(fake.port()).ping(host))), "No printer address set.");
    }
    // Gives a connection opened by mistake 50 ms to show up before the empty list is taken as
    // proof.
    test::processFor(50);
    EXPECT_TRUE(fake.jobs().isEmpty());
}

TEST(NetworkPrinter, ARefusedConnectionSaysSo)
{
    const NetworkPrinter printer = printerOn(FakePrinter::closedPort());
    EXPECT_EQ(failureOf(await(printer.send("x", "127.0.0.1"))),
        "The printer at 127.0.0.1 refused the connection. Check the address is right and nothing else is holding it.");
    // Only the ping message names the port, so it is read back from the printer's own options.
    EXPECT_EQ(failureOf(await(printer.ping("127.0.0.1"))),
        "No printer answered at 127.0.0.1:" + QString::number(printer.options().port) + ".");
}

TEST(NetworkPrinter, APrinterThatNeverAnswersTimesOut)
{
    FakePrinter fake;
    fake.stopAnswering();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureOf(await(printerOn(fake.port()).send("x", "127.0.0.1"))),
        "The printer did not answer at 127.0.0.1. Check it is switched on and on the same wi-fi.");
    EXPECT_EQ(failureOf(await(printerOn(fake.port()).ping("127.0.0.1"))),
        "No printer answered at 127.0.0.1:" + QString::number(fake.port()) + ".");
    // Two calls one after the other each wait out 300 ms, so at least 600 ms must pass. The upper
    // bound is loose and only shows that neither waits on a much longer system limit.
    EXPECT_GE(clock.elapsed(), 2 * 300);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(NetworkPrinter, APrinterThatStopsReadingTimesOutSendingAndIsClosed)
{
    FakePrinter fake;
    fake.stopReading();
    const QByteArray job(16 * 1024 * 1024, 'x'); // more than both ends' buffers hold
    EXPECT_EQ(failureOf(await(printerOn(fake.port()).send(job, "127.0.0.1"))),
        "Timed out sending to the printer at 127.0.0.1. The receipt may have printed partly \u2014 check the paper "
        "before reprinting.");
    // Reading starts again before the close is awaited, since an end that does not read may not
    // notice it. The long limit leaves time to take in what was already sent.
    fake.resumeReading();
    EXPECT_TRUE(test::processUntil([&] { return fake.closedCount() == 1; }, 20000));
}

TEST(NetworkPrinter, APrinterThatGoesAwayIsNamedWithTheReason)
{
    FakePrinter refusing;
    refusing.refuse();
    EXPECT_EQ(failureOf(await(printerOn(refusing.port()).send("x", "127.0.0.1"))),
        "The printer at 127.0.0.1 refused the connection. Check the address is right and nothing else is holding it.");

    FakePrinter dropping;
    // The size of the job decides the message. Here bytes are still unwritten when the reset
    // comes, whereas the 150-byte job cut off after 64 bytes further down gets the message about a
    // missing confirmation.
    dropping.dropAfter(1000);
    const QByteArray job(8 * 1024 * 1024, 'x'); // still being written when the printer resets
    const QString dropped = failureOf(await(printerOn(dropping.port()).send(job, "127.0.0.1")));
    // Only the start is compared, because the reason that follows can be worded differently from
    // one platform to another.
    EXPECT_TRUE(dropped.startsWith("Could not reach the printer at 127.0.0.1: ")) << dropped.toStdString();
    EXPECT_EQ(dropping.droppedCount(), 1);
    EXPECT_EQ(dropping.jobs(), QList<QByteArray>{QByteArray(1000, 'x')});
}

TEST(NetworkPrinter, WaitingForAPrinterNeverHoldsTheEventLoop)
{
    FakePrinter silent;
    silent.stopAnswering();
    FakePrinter jammed;
    jammed.stopReading();
    const NetworkPrinter slowSilent({silent.port(), 2000ms, 2000ms});
    const NetworkPrinter slowJammed({jammed.port(), 2000ms, 2000ms});
    const QByteArray job(16 * 1024 * 1024, 'x'); // made before watching: filling it takes a while
    test::EventLoopGaps gaps;
    gaps.start();
    // Three different waits are watched: for the connection to be answered, for room to send a
    // large job, and for the confirmation of a small one. Each ends in failure.
    EXPECT_FALSE(await(slowSilent.send("x", "127.0.0.1")).ok);
    EXPECT_FALSE(await(slowJammed.send(job, "127.0.0.1")).ok);
    EXPECT_FALSE(await(slowJammed.send("x", "127.0.0.1")).ok) << "all sent, waiting for the printer to confirm";
    gaps.stop();
    // A blocking wait would hold the loop for a whole time-out; half of one leaves room
    // for a machine busy with other tests.
    EXPECT_LT(gaps.longestMs(), 1000);
    jammed.resumeReading();
}

// Reading every byte is needed but not enough. A printer that is offline, out of paper or open
// reads the whole job and still fails through the status it answers, while one that reads
// everything and closes without answering counts as printed.
TEST(NetworkPrinter, PrintedOnlyWhenThePrinterReadEveryByte)
{
    // 2 command bytes and 148 others make 150, which at 100 bytes a second takes about 1.5 s: over
    // the 1000 ms the slow row asks for and under the 2500 ms time-out.
    const QByteArray job = QByteArray::fromHex("1b40") + QByteArray(148, 'x');
    const QString reset = "The printer at 127.0.0.1 reset the connection before confirming the receipt. Check the paper "
                          "before reprinting.";
    struct Row {
        const char* name;
        std::function<void(FakePrinter&)> behave;
        std::optional<QString> failure; // none: printed
        // One entry for each connection the fake accepted. A refused one leaves the list empty,
        // while one accepted but never read leaves a single empty entry.
        QList<QByteArray> read;
        // The least time the call must take. Rows with 2500 match the second time-out given to the
        // printer below, so they show it ran in full.
        qint64 atLeastMs = 0;
    };
    const QList<Row> rows{
        {"reads everything and answers the status request", [](FakePrinter&) {}, std::nullopt, {job}},
        {"reads everything and closes without answering", [](FakePrinter& p) { p.ignoreStatusRequests(); },
            std::nullopt, {job}},
        // About 150 bytes at 100 bytes a second, well inside the flush time-out.
        {"reads slowly", [](FakePrinter& p) { p.readSlowly(100); }, std::nullopt, {job}, 1000},
        {"refuses", [](FakePrinter& p) { p.refuse(); },
            "The printer at 127.0.0.1 refused the connection. Check the address is right and nothing else is holding it.",
            {}},
        {"accepts and hangs", [](FakePrinter& p) { p.stopReading(); },
            "Timed out sending to the printer at 127.0.0.1. The receipt may have printed partly \u2014 check the paper "
            "before reprinting.",
            {QByteArray()}, 2500},
        {"closes after 64 bytes", [](FakePrinter& p) { p.dropAfter(64); }, reset, {job.left(64)}},
        {"resets after the job", [](FakePrinter& p) { p.resetAfterJob(); }, reset, {job}},
        // A status byte before the job was read answers nothing asked: only an answer to
        // a request sent after the last byte counts.
        {"answers before it has read the job, then jams", [](FakePrinter& p) { p.answerEarlyAfter(64); },
            "Timed out sending to the printer at 127.0.0.1. The receipt may have printed partly \u2014 check the paper "
            "before reprinting.",
            {job.left(64)}, 2500},
        {"is offline", [](FakePrinter& p) { p.setStatus({.offline = true}); },
            "The printer at 127.0.0.1 is offline. Check it is switched on and ready, then print the receipt again.", {job}},
        {"is out of paper", [](FakePrinter& p) { p.setStatus({.paperEnd = true}); },
            "The printer at 127.0.0.1 is out of paper. Load a new roll, then print the receipt again.", {job}},
        {"has its cover open", [](FakePrinter& p) { p.setStatus({.coverOpen = true}); },
            "The printer at 127.0.0.1 has its cover open. Close it, then print the receipt again.", {job}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakePrinter fake;
        row.behave(fake);
        QElapsedTimer clock;
        clock.start();
        const PrintResult result = await(NetworkPrinter({fake.port(), 300ms, 2500ms}).send(job, "127.0.0.1"));
        EXPECT_GE(clock.elapsed(), row.atLeastMs);
        EXPECT_EQ(result.ok, !row.failure);
        // The same word replaces a missing message on both sides, so a success that carries a
        // message fails here, and so does a failure without one.
        EXPECT_EQ(result.message.value_or("printed"), row.failure.value_or("printed"));
        EXPECT_EQ(fake.jobs(), row.read);
    }
}

TEST(NetworkPrinter, AnAddressWithAPortOrASchemeFailsAsAWholeHostName)
{
    FakePrinter fake;
    const QString port = QString::number(fake.port());
    // If the text were split into its parts, each of these would lead to the fake's address and
    // leave a job there, which the empty list at the end rules out.
    for (const QString& host : QStringList{"127.0.0.1:" + port, "http://127.0.0.1", "127.0.0.1 " + port}) {
        SCOPED_TRACE(host.toStdString());
        const QString sent = failureOf(await(printerOn(fake.port()).send("x", host)));
        // The lookup may fail at once or run into the time-out, and the two messages go on after
        // the host with a colon or a full stop. Either is accepted, provided the whole text stands
        // as the host.
        EXPECT_TRUE(sent.contains(" " + host + ":") || sent.contains(" " + host + ".")) << sent.toStdString();
        EXPECT_EQ(failureOf(await(printerOn(fake.port()).ping(host))),
            "No printer answered at " + host + ":" + port + ".");
    }
    test::processFor(50);
    EXPECT_TRUE(fake.jobs().isEmpty());
}

} // namespace
