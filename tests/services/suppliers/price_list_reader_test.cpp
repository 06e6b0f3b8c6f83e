#include "services/suppliers/price_list_reader.h"

#include "fakes/fake_invoice_reader.h"
#include "support/wait.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ravelin;
using fakes::FakeInvoiceReader;
using fakes::ScriptedReply;
using ravelin::test::await;

namespace {

const QString kPriceListKey = QStringLiteral("sk-ant-price-0123456789");

struct PriceListReaderTest : ::testing::Test {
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
    PriceSheetParseResult read(const QStringList& pages, std::optional<QString> hint = std::nullopt,
        std::optional<InvoiceReaderTransport> through = std::nullopt)
    {
        return await(parsePdfLlm(through.value_or(transport()), kPriceListKey,
            [this](const PriceListReadProgress& p) { reports << p; }, pages, QStringLiteral("pl-1"), std::move(hint),
            QStringLiteral("sup-1")));
    }
    QJsonObject sentBody(qsizetype i) const { return QJsonDocument::fromJson(reader.received().at(i).body).object(); }

    QNetworkAccessManager network;
    FakeInvoiceReader reader;
    QList<int> waits;
    QList<PriceListReadProgress> reports;
};

QJsonObject priceRow(const char* name, const QJsonValue& price)
{
    return {{"name", name}, {"code", QString::fromLatin1(name).left(3).toUpper()}, {"price", price}, {"bottlePrice", QJsonValue()},
        {"rrp", 40.5}, {"packSize", 6}, {"unitSize", "70 CL"}, {"comments", ""}};
}

PriceListReadProgress progressOf(int done, int count, qint64 found, std::optional<int> waiting = std::nullopt)
{
    return {done, count, found, waiting};
}

} // namespace

TEST(PriceListChunks, AreCutAtLineBreaksWithinTheLimitAndLoseNothing)
{
    struct Case {
        const char* what;
        QString text;
        QList<qsizetype> sizes;
    };
    QString withBreak(12001, QLatin1Char('x'));
    withBreak[11000] = QLatin1Char('\n');
    QString breakJustPastLimit(12001, QLatin1Char('x'));
    breakJustPastLimit[12000] = QLatin1Char('\n');
    QString blankOnly(12500, QLatin1Char('x'));
    blankOnly[10500] = QLatin1Char(' ');
    const QList<Case> cases = {
        {"empty", QString(), {}},
        {"exactly the limit", QString(12000, QLatin1Char('x')), {12000}},
        {"a break at 11,000", withBreak, {11001, 1000}},
        {"no breaks at all", QString(30000, QLatin1Char('x')), {12000, 12000, 6000}},
        {"a break just past the limit", breakJustPastLimit, {12000, 1}},
        {"a blank when there is no break", blankOnly, {10501, 1999}},
    };
    for (const Case& c : cases) {
        const QStringList chunks = splitPriceListText(c.text);
        QList<qsizetype> sizes;
        for (const QString& chunk : chunks)
            sizes << chunk.size();
        EXPECT_EQ(sizes, c.sizes) << c.what;
        EXPECT_EQ(chunks.join(QString()), c.text) << c.what;
    }
}

TEST(PriceListPrompt, PutsTheHintOnItsOwnLineBeforeTheText)
{
    const QString instruction = QStringLiteral(
        "Extract all product rows from the following supplier price sheet text.\n"
        "Return ONLY a JSON array. Each element must have these fields (use null if not present):\n"
        "- name (string): product name\n"
        "- code (string|null): supplier SKU or product code\n"
        "- price (number): case price as a decimal number\n"
        "- bottlePrice (number|null): single bottle price if separately listed\n"
        "- rrp (number|null): recommended retail price / RSP\n"
        "- packSize (number|null): bottles per case\n"
        "- unitSize (string|null): e.g. \"70cl\", \"1L\"\n"
        "- comments (string|null): any notes or description\n");
    EXPECT_EQ(priceListPrompt(QStringLiteral("ROW"), QStringLiteral("Cases of 12")),
        instruction + QStringLiteral("\nCases of 12\n\nText:\nROW"));
    EXPECT_EQ(priceListPrompt(QStringLiteral("ROW"), std::nullopt), instruction + QStringLiteral("\n\nText:\nROW"));
    EXPECT_EQ(priceListPrompt(QStringLiteral("ROW"), QString()), instruction + QStringLiteral("\n\nText:\nROW"));
}

TEST_F(PriceListReaderTest, SendsOneUserMessagePerChunkAndReadsTheArrayInsideProse)
{
    reader.answer({FakeInvoiceReader::rows({priceRow("Glen Ord 12", 180.0), priceRow("Lagavulin 16", 300.5)},
        QStringLiteral("Here are the rows:\n"), QStringLiteral("\nAll rows read."))});
    const PriceSheetParseResult result = read({QStringLiteral("page one"), QStringLiteral("page two")}, QStringLiteral("hint"));
    ASSERT_EQ(reader.received().size(), 1);
    const fakes::ReceivedRequest& sent = reader.received().first();
    EXPECT_EQ(sent.header("x-api-key"), kPriceListKey.toUtf8());
    const QJsonObject body = sentBody(0);
    EXPECT_EQ(body.keys(), (QStringList{"max_tokens", "messages", "model"}));
    EXPECT_EQ(body.value("model").toString(), "claude-haiku-4-5-20251001");
    EXPECT_EQ(body.value("max_tokens").toInt(), 2048);
    const QJsonArray messages = body.value("messages").toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().toObject().value("role").toString(), "user");
    EXPECT_EQ(messages.first().toObject().value("content").toString(),
        priceListPrompt(QStringLiteral("page one\n\n--- page break ---\n\npage two"), QStringLiteral("hint")));
    EXPECT_EQ(sent.body.indexOf("\"model\""), 1) << "the model leads the body";

    ASSERT_EQ(result.products.size(), 2);
    EXPECT_EQ(result.successCount, 2);
    EXPECT_EQ(result.failCount, 0);
    EXPECT_FALSE(result.error);
    const SupplierProduct& first = result.products.first();
    EXPECT_EQ(first.supplierName, "Glen Ord 12");
    EXPECT_EQ(first.supplierCode, "GLE");
    EXPECT_EQ(first.price, 180.0);
    EXPECT_EQ(first.rrp, 40.5);
    EXPECT_FALSE(first.bottlePrice);
    EXPECT_FALSE(first.comments) << "an empty text is none";
    EXPECT_EQ(first.unitSize, "70cl");
    EXPECT_EQ(first.priceListId, "pl-1");
    EXPECT_EQ(first.supplierId, "sup-1");
    EXPECT_EQ(reports, (QList{progressOf(0, 1, 0), progressOf(1, 1, 2)}));
}

TEST_F(PriceListReaderTest, RowsWithoutAPriceFailAloneAndAWrongKindFailsTheChunk)
{
    QJsonObject noPrice = priceRow("Talisker 10", 0);
    noPrice.remove("price");
    QJsonObject pack6 = priceRow("Oban 14", 200);
    pack6["packSize"] = 6.0;
    QJsonObject pack67 = priceRow("Caol Ila 12", 210);
    pack67["packSize"] = 6.7;
    pack67["abv"] = 43.0;
    reader.answer({FakeInvoiceReader::rows({pack6, noPrice, pack67, QJsonValue(3)})});
    const PriceSheetParseResult mixed = read({QStringLiteral("text")});
    ASSERT_EQ(mixed.products.size(), 2);
    EXPECT_EQ(mixed.failCount, 2) << "no price, and an element that is no object";
    EXPECT_EQ(mixed.products[0].packSize, 6);
    EXPECT_EQ(mixed.products[1].packSize, 6);
    EXPECT_EQ(mixed.products[1].abv, 43.0);
    EXPECT_FALSE(mixed.error);

    const QList<std::pair<const char*, ScriptedReply>> failing = {
        {"a price as text", FakeInvoiceReader::rows({priceRow("Glen Ord 12", "12.50")})},
        {"an array that does not decode", FakeInvoiceReader::text(QStringLiteral("[{\"name\": \"x\",]"))},
        {"a body that is not JSON", ScriptedReply::json(200, "<html>oops</html>")},
    };
    for (const auto& [what, reply] : failing) {
        reader.answer({reply});
        const PriceSheetParseResult failed = read({QStringLiteral("text")});
        EXPECT_TRUE(failed.products.isEmpty()) << what;
        EXPECT_EQ(failed.failCount, 0) << what;
        ASSERT_TRUE(failed.error) << what;
        EXPECT_TRUE(failed.error->startsWith("Extraction failed: ")) << what << failed.error->toStdString();
    }

    reader.answer({FakeInvoiceReader::malformed()});
    const PriceSheetParseResult prose = read({QStringLiteral("text")});
    EXPECT_EQ(prose.failCount, 1) << "an answer without an array counts one failure";
    EXPECT_FALSE(prose.error);
}

TEST_F(PriceListReaderTest, BusyAnswersWaitAsAskedWithinBoundsThenGiveTheirMessage)
{
    reader.answer({FakeInvoiceReader::busy(429, 30), FakeInvoiceReader::rows({priceRow("Oban 14", 200)})});
    const PriceSheetParseResult throttled = read({QStringLiteral("text")});
    EXPECT_EQ(waits, QList<int>{30});
    EXPECT_EQ(throttled.products.size(), 1);
    EXPECT_EQ(reports, (QList{progressOf(0, 1, 0), progressOf(0, 1, 0, 30), progressOf(1, 1, 1)})) << "the wait is shown";

    waits.clear();
    reader.answer({FakeInvoiceReader::busy(529)});
    const PriceSheetParseResult overloaded = read({QStringLiteral("text")});
    EXPECT_EQ(waits, (QList<int>{12, 24, 36, 48}));
    EXPECT_EQ(reader.received().size(), 2 + 5);
    ASSERT_TRUE(overloaded.error);
    EXPECT_TRUE(overloaded.error->startsWith("API error 529: {")) << overloaded.error->toStdString();

    waits.clear();
    reader.answer({FakeInvoiceReader::busyAsking(429, "86400"), FakeInvoiceReader::busyAsking(429, "0"),
        FakeInvoiceReader::busy(429)});
    const PriceSheetParseResult limited = read({QStringLiteral("text")});
    EXPECT_EQ(waits, (QList<int>{60, 1, 36, 48})) << "a day is held to a minute, nothing to a second";
    ASSERT_TRUE(limited.error);
    EXPECT_TRUE(limited.error->startsWith("Claude rate limit reached and the request kept being throttled."));
    EXPECT_TRUE(limited.error->endsWith("Rate limited\"}})"));
}

TEST_F(PriceListReaderTest, EmptyPagesSendNothingAndAFailedChunkLetsTheRestBeRead)
{
    EXPECT_EQ(read({}), PriceSheetParseResult());
    EXPECT_EQ(read({QString()}), PriceSheetParseResult());
    EXPECT_TRUE(reader.received().isEmpty());
    EXPECT_EQ(reports.first(), progressOf(0, 0, 0));

    read({QString(), QString()});
    ASSERT_EQ(reader.received().size(), 1) << "the page-break line alone is one chunk";

    reports.clear();
    reader.answer({FakeInvoiceReader::failing(500, "down"), FakeInvoiceReader::rows({priceRow("Oban 14", 200)}),
        FakeInvoiceReader::failing(400, "bad")});
    const PriceSheetParseResult partial = read({QString(30000, QLatin1Char('x'))});
    EXPECT_EQ(partial.products.size(), 1);
    EXPECT_EQ(partial.successCount, 1);
    EXPECT_EQ(partial.error, "API error 500: down") << "the first error is kept";
    EXPECT_EQ(reports, (QList{progressOf(0, 3, 0), progressOf(1, 3, 0), progressOf(2, 3, 1), progressOf(3, 3, 1)}));
}

TEST_F(PriceListReaderTest, AStallEndsAtTheTimeOutAndNoMessageHoldsTheKey)
{
    EXPECT_EQ(InvoiceReaderTransport().totalTimeoutMs, 180'000);
    reader.answer({FakeInvoiceReader::stalled()});
    InvoiceReaderTransport quick = transport();
    quick.idleTimeoutMs = 300;
    quick.totalTimeoutMs = 300;
    const PriceSheetParseResult stalled = read({QStringLiteral("text")}, std::nullopt, quick);
    ASSERT_TRUE(stalled.error);
    EXPECT_TRUE(stalled.error->startsWith("Extraction failed: ")) << stalled.error->toStdString();

    reader.answer({FakeInvoiceReader::failing(401, "invalid key " + kPriceListKey.toUtf8())});
    const PriceSheetParseResult refused = read({QStringLiteral("text")});
    EXPECT_EQ(refused.error, "API error 401: invalid key [key]");
}
