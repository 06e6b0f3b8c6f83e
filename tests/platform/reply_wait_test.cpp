#include "platform/reply_wait.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using ravelin::platform::finishedWithin;
using ravelin::test::processUntil;

namespace {

// A reply the test finishes by hand; Qt's own replies can emit finished twice when an
// error and an abort meet in one turn of the loop.
class HandFinishedReply : public QNetworkReply {
public:
    HandFinishedReply() { open(QIODevice::ReadOnly); }
    void abort() override {}
    void finish(int times)
    {
        setFinished(true);
        for (int i = 0; i < times; ++i)
            emit finished();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

QCoro::Task<> waitOn(QNetworkReply* reply, std::chrono::milliseconds limit, std::optional<bool>& outcome, int& resumed)
{
    const bool finished = co_await finishedWithin(reply, limit);
    ++resumed;
    outcome = finished;
}

struct Row {
    const char* name;
    int finishAfterMs;      // -1: finished before the wait starts
    int emissions;
    std::chrono::milliseconds limit;
    bool expectFinished;
};

TEST(ReplyWait, ResumesOnceWithWhetherTheReplyFinishedWhateverArrivesLate)
{
    const Row rows[] = {
        {"finished before the wait", -1, 1, 5000ms, true},
        {"finished once", 10, 1, 5000ms, true},
        {"finished twice in one turn", 10, 2, 5000ms, true},
        {"the limit passes, then it finishes twice", 200, 2, 20ms, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HandFinishedReply reply;
        if (row.finishAfterMs < 0)
            reply.finish(row.emissions);
        else
            QTimer::singleShot(row.finishAfterMs, &reply, [&reply, &row] { reply.finish(row.emissions); });
        std::optional<bool> outcome;
        int resumed = 0;
        waitOn(&reply, row.limit, outcome, resumed);
        ASSERT_TRUE(processUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(*outcome, row.expectFinished);
        // Lets whatever was emitted after the wait ended be delivered.
        ASSERT_TRUE(processUntil([&] { return reply.isFinished(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(resumed, 1);
    }
}

} // namespace
