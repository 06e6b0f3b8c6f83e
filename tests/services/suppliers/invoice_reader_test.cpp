#include "services/suppliers/invoice_reader.h"

#include "fakes/fake_invoice_reader.h"
#include "platform/error.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ravelin;
using fakes::FakeInvoiceReader;
using ravelin::test::await;

namespace {

struct InvoiceReaderTest : ::testing::Test {
    InvoiceReaderTransport transport()
    {
        InvoiceReaderTransport t;
        t.baseUrl = reader.baseUrl();
        t.network = &network;
        t.sleep = [this](std::chrono::milliseconds wait) -> QCoro::Task<> {
            waits << int(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
            co_return;
        };
        return t;
    }
    InvoiceExtractResult read(const QString& key = QStringLiteral("sk-test"))
    {
        return await(extractInvoiceLlm(transport(), key, QStringLiteral("Supplier: Ledger & Co"),
            {QStringLiteral("Invoice INV-2041"), QStringLiteral("Total due 120.00")}));
    }

    QNetworkAccessManager network;
    FakeInvoiceReader reader;
    QList<int> waits;
};

} // namespace

TEST_F(InvoiceReaderTest, ReadsTheHeaderFieldsFromTheAnswerAndSendsTheMessagesShape)
{
    reader.answer({FakeInvoiceReader::fields({{"invoiceNumber", "INV-2041"}, {"invoiceDate", "2026-11-03"},
        {"dueDate", "2026-12-03"}, {"totalGross", 120.5}})});
    const InvoiceExtractResult result = read();
    EXPECT_FALSE(result.extractionFailed);
    EXPECT_EQ(result.invoiceNumber, "INV-2041");
    EXPECT_EQ(result.invoiceDate, QDate(2026, 11, 3));
    EXPECT_EQ(result.dueDate, QDate(2026, 12, 3));
    EXPECT_EQ(result.totalGross, 120.5);

    ASSERT_EQ(reader.received().size(), 1);
    const fakes::ReceivedRequest& sent = reader.received()[0];
    EXPECT_EQ(sent.header("x-api-key"), "sk-test");
    EXPECT_EQ(sent.header("anthropic-version"), "2023-06-01");
    const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
    EXPECT_EQ(body.value("model").toString(), "claude-haiku-4-5-20251001");
    const QString content = body.value("messages").toArray().at(0).toObject().value("content").toString();
    EXPECT_TRUE(content.startsWith("Supplier: Ledger & Co"));
    EXPECT_TRUE(content.contains("Total due 120.00"));
}

TEST_F(InvoiceReaderTest, WithoutAKeyNothingIsSentAndTheResultIsAFailure)
{
    EXPECT_TRUE(read(QStringLiteral(" ")).extractionFailed);
    EXPECT_TRUE(reader.received().isEmpty());
}

TEST_F(InvoiceReaderTest, BusyAnswersAreTriedAgainAfterTheAskedOrGrowingWait)
{
    reader.answer({FakeInvoiceReader::busy(429, 2), FakeInvoiceReader::fields({{"invoiceNumber", "A1"}})});
    EXPECT_EQ(read().invoiceNumber, "A1");
    EXPECT_EQ(waits, QList<int>{2});

    waits.clear();
    reader.answer({FakeInvoiceReader::busy(529), FakeInvoiceReader::busy(429, 90)});
    const qsizetype before = reader.received().size();
    try {
        read();
        FAIL() << "a reader that stays busy must fail";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "The invoice reader answered HTTP 429.");
    }
    EXPECT_EQ(reader.received().size() - before, 4);
    EXPECT_EQ(waits, (QList<int>{1, 30, 30}));
}

TEST_F(InvoiceReaderTest, AnUnreadableOrMissingAnswerFails)
{
    reader.answer({FakeInvoiceReader::malformed()});
    EXPECT_THROW(read(), Error);
    reader.answer({FakeInvoiceReader::stalled()});
    InvoiceReaderTransport quick = transport();
    quick.idleTimeoutMs = 300;
    quick.totalTimeoutMs = 300;
    EXPECT_THROW(await(extractInvoiceLlm(quick, QStringLiteral("k"), QString(), {QStringLiteral("x")})), Error);
    EXPECT_EQ(InvoiceReaderTransport().idleTimeoutMs, 180'000);
    EXPECT_EQ(InvoiceReaderTransport().totalTimeoutMs, 180'000);
}

