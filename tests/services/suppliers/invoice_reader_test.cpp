#include "services/suppliers/invoice_reader.h"

#include "fakes/fake_invoice_reader.h"
#include "platform/error.h"
#include "support/wait.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

using namespace ravelin;
using fakes::FakeInvoiceReader;
using ravelin::test::await;

namespace {

const QString kKey = QStringLiteral("sk-ant-test-0123456789");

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
    InvoiceExtractResult read(const QStringList& pages = {QStringLiteral("Invoice INV-2041"), QStringLiteral("Total due 120.00")})
    {
        return await(extractInvoiceLlm(transport(), kKey, QStringLiteral("Supplier: Ledger & Co"), pages));
    }
    InvoiceExtractResult answered(const QString& text, std::optional<QString> stop = QStringLiteral("end_turn"))
    {
        reader.answer({FakeInvoiceReader::text(text, std::move(stop))});
        return read();
    }

    QNetworkAccessManager network;
    FakeInvoiceReader reader;
    QList<int> waits;
};

QJsonObject line(const char* name, double price, const QJsonValue& qty = 1)
{
    return {{"code", "C-" + QString::fromLatin1(name)}, {"name", name}, {"qty", qty}, {"unitOfIssue", "Cases"},
        {"casePrice", price}, {"packSize", 6}, {"unitSize", "70cl"}, {"abv", 40}};
}

QByteArray a4Pdf(int pages)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.drawText(QPointF(400, 400), QStringLiteral("Page %1").arg(i + 1));
    }
    return pdf;
}

} // namespace

TEST_F(InvoiceReaderTest, ReadsHeaderAndLinesAndSendsTheMessagesShape)
{
    reader.answer({FakeInvoiceReader::invoice({{"invoiceNumber", "INV-2041"}, {"invoiceDate", "2026-11-03"},
                                                  {"dueDate", "2026-12-03"}, {"totalGross", 120.5}, {"totalVat", 20.08},
                                                  {"totalNet", 100.42}, {"supplierName", "Speyside Traders"}},
        {line("Kestrel Gin", 90), line("Sloe Gin", 0)})});
    const InvoiceExtractResult result = read();
    EXPECT_FALSE(result.extractionFailed);
    EXPECT_EQ(result.invoiceNumber, "INV-2041");
    EXPECT_EQ(result.invoiceDate, QDate(2026, 11, 3));
    EXPECT_EQ(result.dueDate, QDate(2026, 12, 3));
    EXPECT_EQ(result.totalGross, 120.5);
    EXPECT_EQ(result.totalVat, 20.08);
    EXPECT_EQ(result.totalNet, 100.42);
    EXPECT_EQ(result.supplierName, "Speyside Traders");
    ASSERT_EQ(result.lines.size(), 2) << "a line priced 0.00 stays";
    const InvoiceExtractLine gin{"Kestrel Gin", "C-Kestrel Gin", 90, 1, 1.0, "Cases", 6, "70cl", 40.0};
    EXPECT_EQ(result.lines[0], gin);
    EXPECT_TRUE(result.diagnostic->startsWith("text: HTTP 200, stop=end_turn, "));
    EXPECT_TRUE(result.diagnostic->endsWith(" chars, 2 line objects recovered \u2192 2 usable lines"));

    ASSERT_EQ(reader.received().size(), 1);
    const fakes::ReceivedRequest& sent = reader.received()[0];
    EXPECT_EQ(sent.header("x-api-key"), kKey.toUtf8());
    EXPECT_EQ(sent.header("anthropic-version"), "2023-06-01");
    const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
    EXPECT_EQ(body.value("model").toString(), "claude-haiku-4-5-20251001");
    EXPECT_EQ(body.value("max_tokens").toInt(), 16000);
    const QList<fakes::SentBlock> blocks = FakeInvoiceReader::blocksOf(sent);
    ASSERT_EQ(blocks.size(), 1);
    const QString& content = blocks[0].text;
    EXPECT_TRUE(content.startsWith("Extract the complete supplier invoice from the following PDF text.\nReturn ONLY"));
    EXPECT_TRUE(content.contains("\nAdditional context: Supplier: Ledger & Co\n\nPDF Text:\n"));
    EXPECT_TRUE(content.endsWith("Invoice INV-2041\n\n--- page break ---\n\nTotal due 120.00"));
}

TEST_F(InvoiceReaderTest, WithoutAKeyOrPagesNothingIsSentAndTheResultFailsWithoutADiagnostic)
{
    EXPECT_EQ(await(extractInvoiceLlm(transport(), QStringLiteral(" "), {}, {QStringLiteral("x")})), InvoiceExtractResult::failed());
    EXPECT_EQ(await(extractInvoiceLlmVision(transport(), QString(), {}, {QByteArray("png")})), InvoiceExtractResult::failed());
    EXPECT_EQ(await(extractInvoiceLlmVision(transport(), kKey, {}, {})), InvoiceExtractResult::failed());
    EXPECT_TRUE(reader.received().isEmpty());
}

TEST_F(InvoiceReaderTest, BusyAnswersWaitAsAskedHeldToOneToThirtySecondsAndTheFourthIsReported)
{
    reader.answer({FakeInvoiceReader::busyAsking(429, "0"), FakeInvoiceReader::busyAsking(529, "120"),
        FakeInvoiceReader::invoice({{"invoiceNumber", "A1"}, {"totalGross", 5}})});
    EXPECT_EQ(read().invoiceNumber, "A1");
    EXPECT_EQ(waits, (QList<int>{1, 30}));

    waits.clear();
    reader.answer({FakeInvoiceReader::busyAsking(429, "soon")});
    const qsizetype before = reader.received().size();
    const InvoiceExtractResult result = read();
    EXPECT_EQ(reader.received().size() - before, 4);
    EXPECT_EQ(waits, (QList<int>{1, 4, 9}));
    EXPECT_TRUE(result.extractionFailed);
    EXPECT_EQ(result.diagnostic,
        "text: HTTP 429 \u2014 {\"type\":\"error\",\"error\":{\"type\":\"rate_limit_error\",\"message\":\"Rate limited\"}}");
}

TEST_F(InvoiceReaderTest, OtherStatusesQuoteTwoHundredCharactersOfTheBodyAndNeverTheKey)
{
    reader.answer({FakeInvoiceReader::failing(401, "invalid x-api-key " + kKey.toUtf8() + QByteArray(300, 'x'))});
    const InvoiceExtractResult result = read();
    EXPECT_TRUE(result.extractionFailed);
    EXPECT_FALSE(result.diagnostic->contains(kKey));
    EXPECT_TRUE(result.diagnostic->startsWith("text: HTTP 401 \u2014 invalid x-api-key [key]xxx"));
    EXPECT_EQ(result.diagnostic->size(), QStringLiteral("text: HTTP 401 \u2014 ").size() + 200 - kKey.size() + 5);
}

TEST_F(InvoiceReaderTest, AStallFailsWithATimeOutOnceTheTransportGivesUp)
{
    EXPECT_EQ(InvoiceReaderTransport().idleTimeoutMs, 180'000);
    EXPECT_EQ(InvoiceReaderTransport().totalTimeoutMs, 180'000);
    reader.answer({FakeInvoiceReader::stalled()});
    InvoiceReaderTransport quick = transport();
    quick.idleTimeoutMs = 300;
    quick.totalTimeoutMs = 300;
    const InvoiceExtractResult result = await(extractInvoiceLlm(quick, kKey, QString(), {QStringLiteral("x")}));
    EXPECT_TRUE(result.extractionFailed);
    EXPECT_TRUE(result.diagnostic->startsWith("text: error \u2014 127.0.0.1 did not respond within")) << result.diagnostic->toStdString();
}

TEST_F(InvoiceReaderTest, AnswersCutOffOrWrappedStillGiveWhatTheyHold)
{
    const QString whole = QStringLiteral(R"({"header":{"invoiceNumber":"B7","totalGross":12},"lines":[)"
                                         R"({"name":"Gin {special} \"Reserve\"","casePrice":10},)"
                                         R"({"name":"Rum","casePrice":"11.50"},)"
                                         R"({"name":"Vodka","casePr)");
    const InvoiceExtractResult cut = answered(whole, QStringLiteral("max_tokens"));
    EXPECT_FALSE(cut.extractionFailed);
    EXPECT_EQ(cut.invoiceNumber, "B7");
    ASSERT_EQ(cut.lines.size(), 2);
    EXPECT_EQ(cut.lines[0].name, "Gin {special} \"Reserve\"") << "a brace or an escaped quote inside a string";
    EXPECT_EQ(cut.lines[1].casePrice, 11.5) << "a text that is wholly a decimal";
    EXPECT_TRUE(cut.diagnostic->contains(", stop=max_tokens, "));
    EXPECT_TRUE(cut.diagnostic->endsWith("2 line objects recovered \u2192 2 usable lines"));

    const InvoiceExtractResult fenced = answered(
        QStringLiteral("Here it is:\n```json\n{\"header\":{\"invoiceDate\":\"2026-01-05\"},\"lines\":[]}\n```\nThanks {x}"),
        std::nullopt);
    EXPECT_FALSE(fenced.extractionFailed) << "an invoice date alone is enough";
    EXPECT_EQ(fenced.invoiceDate, QDate(2026, 1, 5));
    EXPECT_TRUE(fenced.diagnostic->contains(", stop=?, "));

    const InvoiceExtractResult totalOnly = answered(QStringLiteral(R"({"header":{"totalGross":99.5,"invoiceNumber":"null"}})"));
    EXPECT_FALSE(totalOnly.extractionFailed);
    EXPECT_EQ(totalOnly.invoiceNumber, std::nullopt);
    const InvoiceExtractResult dueOnly = answered(QStringLiteral(R"({"header":{"dueDate":"2026-02-01","totalNet":3}})"));
    EXPECT_TRUE(dueOnly.extractionFailed);
    EXPECT_EQ(dueOnly.dueDate, QDate(2026, 2, 1));

    const InvoiceExtractResult nothing = answered(QStringLiteral("{\"note\":\"no invoice here\"}"));
    EXPECT_TRUE(nothing.extractionFailed);
    EXPECT_TRUE(nothing.diagnostic->endsWith("0 line objects recovered \u2014 but no header/lines parsed from the JSON"));
}

TEST_F(InvoiceReaderTest, AValueOfTheWrongKindFailsTheWholeReading)
{
    for (const char* answer : {R"({"header":{},"lines":[{"name":"Gin","casePrice":10},{"name":"Rum","casePrice":"£11.50"}]})",
             R"({"header":{"totalGross":"about 12"},"lines":[{"name":"Gin","casePrice":10}]})",
             R"({"header":"INV-1","lines":[{"name":"Gin","casePrice":10}]})",
             R"({"header":{},"lines":[{"name":"Gin","casePrice":10,"packSize":"x6"}]})"}) {
        const InvoiceExtractResult result = answered(QString::fromUtf8(answer));
        EXPECT_TRUE(result.extractionFailed) << answer;
        EXPECT_TRUE(result.lines.isEmpty()) << answer;
        EXPECT_TRUE(result.diagnostic->startsWith("text: error \u2014 ")) << result.diagnostic->toStdString();
    }
    for (const char* body : {"not json", R"({"content":[]})", R"({"type":"message"})"}) {
        reader.answer({fakes::ScriptedReply::json(200, body)});
        EXPECT_TRUE(read().diagnostic->startsWith("text: error \u2014 ")) << body;
    }
}

struct QtyCase {
    QJsonValue qty;
    std::optional<double> raw;
    qint64 whole;
};

TEST(InvoiceExtractLines, QuantitiesNamesAndPricesAreReadAsPrinted)
{
    const QList<QtyCase> cases{{"2 cases", 2.0, 2}, {"1.5", 1.5, 2}, {QJsonValue::Null, std::nullopt, 1},
        {QJsonValue::Undefined, std::nullopt, 1}, {2.5, 2.5, 3}, {"NULL", std::nullopt, 1}, {"-1.5 back", -1.5, -2}, {"none", std::nullopt, 1}};
    for (const QtyCase& c : cases) {
        QJsonObject object{{"name", "Gin"}, {"casePrice", 1}};
        if (!c.qty.isUndefined())
            object.insert("qty", c.qty);
        const std::optional<InvoiceExtractLine> read = buildExtractLine(object);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->rawQty, c.raw) << QJsonDocument(object).toJson().toStdString();
        EXPECT_EQ(read->qty, c.whole) << QJsonDocument(object).toJson().toStdString();
    }
    EXPECT_EQ(buildExtractLine({{"name", " "}, {"casePrice", 1}}), std::nullopt);
    EXPECT_EQ(buildExtractLine({{"name", "Gin"}}), std::nullopt);
    EXPECT_EQ(buildExtractLine({{"name", "Gin"}, {"casePrice", QJsonValue::Null}}), std::nullopt);
    const std::optional<InvoiceExtractLine> coded
        = buildExtractLine({{"name", "Gin"}, {"casePrice", 1}, {"code", 12345}, {"unitSize", "null"}, {"packSize", "6"}});
    EXPECT_EQ(coded->code, "12345");
    EXPECT_EQ(coded->unitSize, std::nullopt);
    EXPECT_EQ(coded->packSize, 6);
}

TEST(InvoiceExtractResults, TheMapFormRoundTripsAndReadsOlderOrSparseMaps)
{
    InvoiceExtractResult result;
    result.invoiceNumber = "INV-1";
    result.invoiceDate = QDate(2026, 3, 4);
    result.totalGross = 12;
    result.lines = {{"Gin", std::nullopt, 9.5, 2, 2.0, "Cases", 6, "70cl", 40.0}, {"Rum", "R1", 3, 1, std::nullopt, {}, {}, {}, {}}};
    result.diagnostic = "text: HTTP 200";
    const QVariantMap map = result.toJson();
    EXPECT_EQ(map.value("invoiceDate"), "2026-03-04T00:00:00.000");
    EXPECT_TRUE(map.value("dueDate").isNull());
    EXPECT_EQ(map.keys().size(), 10);
    EXPECT_EQ(map.value("lines").toList()[1].toMap().keys().size(), 9);
    EXPECT_EQ(InvoiceExtractResult::fromJson(map), result);

    const QVariantMap sparse{{"lines", QVariantList{QVariantMap{{"name", "Gin"}}, QStringLiteral("junk")}}, {"dueDate", 20260101}};
    const InvoiceExtractResult read = InvoiceExtractResult::fromJson(sparse);
    ASSERT_EQ(read.lines.size(), 1);
    EXPECT_EQ(read.lines[0].qty, 0) << "a stored line without qty";
    EXPECT_EQ(read.lines[0].casePrice, 0);
    EXPECT_FALSE(read.extractionFailed);
    EXPECT_EQ(read.dueDate, std::nullopt);
    EXPECT_EQ(InvoiceExtractLine::fromJson({{"qty", 2.9}, {"packSize", qint64(6)}}).qty, 2);
    EXPECT_THROW(InvoiceExtractResult::fromJson({{"totalGross", "12"}}), Error);
}

TEST(InvoiceTextLayer, ThirtyNineCharactersAreNoTextLayerAndFortyAre)
{
    EXPECT_FALSE(pdfHasTextLayer({QStringLiteral(" \n") + QString(20, u'a'), QString(19, u'b') + QStringLiteral("  \n")}));
    EXPECT_TRUE(pdfHasTextLayer({QString(20, u'a'), QString(20, u'b') + QStringLiteral("\n ")}));
    EXPECT_FALSE(pdfHasTextLayer({}));
}

TEST_F(InvoiceReaderTest, VisionSendsTheTextBlockThenOnePngPerPageOfTheFirstTen)
{
    const QList<QByteArray> pngs = await(rasterisePdfToPngs(a4Pdf(12)));
    ASSERT_EQ(pngs.size(), 10);
    const QImage first = QImage::fromData(pngs[0], "PNG");
    EXPECT_NEAR(first.width(), 1240, 2);
    EXPECT_NEAR(first.height(), 1754, 2);
    EXPECT_THROW(await(rasterisePdfToPngs("not a pdf")), Error);

    reader.answer({FakeInvoiceReader::invoice({{"totalGross", 7}})});
    const QList<QByteArray> two = pngs.mid(0, 2);
    const InvoiceExtractResult result = await(extractInvoiceLlmVision(transport(), kKey, QStringLiteral("hint"), two));
    EXPECT_FALSE(result.extractionFailed);
    EXPECT_TRUE(result.diagnostic->startsWith("vision: HTTP 200"));
    const QList<fakes::SentBlock> blocks = FakeInvoiceReader::blocksOf(reader.received().last());
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[0].type, "text");
    EXPECT_TRUE(blocks[0].text.startsWith("Extract the complete supplier invoice from the following supplier-invoice page image(s).\n"));
    EXPECT_TRUE(blocks[0].text.endsWith("\nAdditional context: hint"));
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(blocks[i].type, "image");
        EXPECT_EQ(blocks[i].mediaType, "image/png");
        EXPECT_EQ(blocks[i].data, pngs[i - 1]);
    }
}
