/*
 * Lets two processes exchange documents through one store location. The parent starts this same
 * executable, filtered to the child test of the same backend, and passes the location in an
 * environment variable. The child writes shared/one, the parent answers with shared/reply, and the
 * child prints a line for each step so that the parent knows how far it has come.
 */
#include "platform/document_store/store_suite/store_suite.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <iostream>

using namespace ravelin::platform;
using namespace ravelin::test;
using namespace Qt::StringLiterals;

namespace {

const char* const kLocationVariable = "RAVELIN_STORE_SUITE_LOCATION";

bool isChildsDocument(const DocumentSnapshot& s)
{
    return s.exists && s.data.value(u"from"_s) == u"child"_s;
}

// The listener's first snapshot reports a missing document, so existence has to be tested too.
bool isReply(const DocumentSnapshot& s) { return s.exists && !s.metadata.hasPendingWrites; }

} // namespace

// Two processes on the same data: each sees what the other writes, without pending
// writes, within the back-end's propagation time (the child runs the test below).
TEST_P(DocumentStoreSuite, AnotherProcessSeesTheChangeWithinASecond)
{
    auto listener = record(store(), u"shared/one"_s);
    ASSERT_TRUE(listener->waitForCount(1));

    QString suite = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name());
    // For an instantiation named Local, this turns Local/DocumentStoreSuite into
    // Local/StoreSuiteChild, so the child uses the same backend.
    suite.replace(u"DocumentStoreSuite"_s, u"StoreSuiteChild"_s);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kLocationVariable), location());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_also_run_disabled_tests"_s,
                 u"--gtest_filter="_s + suite + u".DISABLED_WritesADocumentAndWaitsForAReply/"_s
                     + QString::fromStdString(GetParam().name)});
    QByteArray output;
    // The output keeps growing across calls, so a line split between two reads is still found.
    const auto childSaid = [&](const char* line) {
        output += child.readAllStandardOutput();
        return output.contains(QByteArray(line) + '\n');
    };
    ASSERT_TRUE(processUntil([&] { return childSaid("committed") || child.state() == QProcess::NotRunning; }, 60000));
    // Reads once more, since the wait also ends when the child exits.
    ASSERT_TRUE(childSaid("committed")) << output.toStdString();

    ASSERT_TRUE(listener->waitUntil(isChildsDocument, GetParam().propagation));
    EXPECT_FALSE(listener->snapshots.back().metadata.hasPendingWrites);

    await(store().set(u"shared/reply"_s, {{u"from"_s, u"parent"_s}}));
    EXPECT_TRUE(processUntil([&] { return childSaid("reply seen"); }, int(GetParam().propagation.count())))
        << output.toStdString();
    ASSERT_TRUE(processUntil([&] { return child.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    // The exit code carries the child's own assertion failures back to this test.
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
}

TEST_P(StoreSuiteChild, DISABLED_WritesADocumentAndWaitsForAReply)
{
    const QString location = qEnvironmentVariable(kLocationVariable);
    ASSERT_FALSE(location.isEmpty()) << "runs only as the second process of another test";
    std::unique_ptr<DocumentStore> store = GetParam().open(location);
    auto reply = record(*store, u"shared/reply"_s);
    // The first snapshot is in before the child writes, and the parent replies only after that
    // write, so the reply must arrive as a change.
    ASSERT_TRUE(reply->waitForCount(1));
    await(store->set(u"shared/one"_s, {{u"from"_s, u"child"_s}}));
    std::cout << "committed" << std::endl;
    ASSERT_TRUE(reply->waitUntil(isReply, std::chrono::seconds(30)));
    std::cout << "reply seen" << std::endl;
}
