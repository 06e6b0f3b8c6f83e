#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "services/online_store/catalogue_cache.h"
#include "support/busy_pool.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <variant>

using namespace ravelin;

namespace {

QString productId(int i) { return QStringLiteral("gid://shopify/Product/%1").arg(i); }

// A product node of about a kilobyte, with a variant and a level.
QByteArray node(int i)
{
    ShopifyProduct p;
    p.id = productId(i);
    p.title = QStringLiteral("Kestrel Gin No. %1").arg(i);
    p.vendor = QStringLiteral("Kestrel");
    p.suppliers = QStringLiteral("Ward Wines");
    p.tags = {QStringLiteral("Gin"), QStringLiteral("Local")};
    p.descriptionHtml = QStringLiteral("<p>%1</p>").arg(QString(900, QLatin1Char('a' + i % 26)));
    ProductVariant v;
    v.id = QStringLiteral("gid://shopify/ProductVariant/%1").arg(i);
    v.price = QStringLiteral("%1.99").arg(10 + i % 7);
    v.inventoryLevels = {{QStringLiteral("gid://shopify/Location/1"), QStringLiteral("Shop"), i % 5, i % 5}};
    p.variants = {v};
    return encodeProduct(p);
}

// Nodes that cannot be read, each failing in its own way.
const QByteArray kNotJson("{\"id\": \"gid:\x01", 12);
const QByteArray kNoTitle(R"({"id":"gid://shopify/Product/untitled"})");
const QByteArray kNotAnObject("[1, 2]");

// What one decoder gives node by node: the record, or the message it fails with.
using Outcome = std::variant<ShopifyProduct, QString>;

QList<Outcome> oneByOne(const QList<QByteArray>& nodes)
{
    ProductDecoder decoder;
    QList<Outcome> out;
    for (const QByteArray& n : nodes) {
        try {
            out.append(*decoder.decode(n));
        } catch (const Error& e) {
            out.append(e.message());
        }
    }
    return out;
}

QList<Outcome> inRuns(ProductRunDecoder& decoder, const QList<QByteArray>& nodes)
{
    const ProductRunDecoder::Decoded decoded = decoder.decode(QList<QByteArrayView>(nodes.begin(), nodes.end()));
    QList<Outcome> out;
    qsizetype product = 0;
    auto failed = decoded.leftOut.cbegin();
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (failed != decoded.leftOut.cend() && failed->first == i)
            out.append((failed++)->second);
        else if (product < decoded.products.size())
            out.append(*decoded.products.at(product++));
    }
    EXPECT_EQ(failed, decoded.leftOut.cend()) << "a place left out that is not in the run";
    EXPECT_EQ(product, decoded.products.size()) << "more products than nodes read";
    return out;
}

TEST(ProductRunDecoder, GivesWhatOneDecoderGivesNodeByNodeWhicheverThreadReadsEachNode)
{
    QList<QByteArray> longRun;
    for (int i = 0; i < 300; ++i)
        longRun.append(node(i));
    // Failures at both ends and on both sides of a boundary between the few nodes a
    // thread takes at a time.
    longRun[0] = kNotJson;
    longRun[151] = kNoTitle;
    longRun[152] = kNotAnObject;
    longRun[299] = kNotJson;
    const QList<QByteArray> shortRun{node(1), kNoTitle, node(2)};
    struct Case {
        const char* name;
        QList<QByteArray> nodes;
    };
    const QList<Case> cases{{"a long run", longRun}, {"a short run", shortRun}, {"an empty run", {}}};
    for (const bool busy : {false, true}) {
        std::optional<test::BusyPool> pool;
        if (busy)
            pool.emplace();
        // One decoder for every run, as the cache reads one run after another.
        ProductRunDecoder decoder;
        for (const Case& c : cases)
            EXPECT_EQ(inRuns(decoder, c.nodes), oneByOne(c.nodes)) << c.name << (busy ? ", every pool thread busy" : "");
    }
}

TEST(ProductRows, ReadOverManyRunsInOrderLeavingOutOnlyTheDamagedRowsWhetherOrNotThePoolHelps)
{
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    test::await(boxes.open(QStringLiteral("products_cache")));
    platform::Box box = boxes.box(QStringLiteral("products_cache"));
    // About three megabytes of rows, so several runs; the first damaged row holds text
    // rather than bytes and comes before a row that is not JSON in the same run.
    constexpr int kRows = 3'000;
    const QList<int> damaged{7, 9, 1'700, 2'999};
    platform::BoxBatch batch;
    QStringList expected;
    for (int i = 0; i < kRows; ++i) {
        const QString key = CatalogueCache::kProductPrefix + productId(i);
        if (i == 7)
            batch.put(key, QStringLiteral("text"));
        else if (damaged.contains(i))
            batch.put(key, i == 1'700 ? kNoTitle : kNotJson);
        else
            batch.put(key, node(i));
        if (!damaged.contains(i))
            expected.append(productId(i));
    }
    box.apply(batch);

    platform::CrashLog::init();
    const QString logged =
        QStringLiteral("left out 4 of 3000 products it could not read; the first: %1: not bytes").arg(productId(7));
    const qsizetype loggedBefore = platform::CrashLog::readOrNull().value_or(QString()).count(logged);
    qsizetype reads = 0;
    for (const bool busy : {false, true}) {
        std::optional<test::BusyPool> pool;
        if (busy)
            pool.emplace();
        QStringList read;
        readProductRows(box, [&](ProductRecord p) { read.append(p->id); });
        ++reads;
        EXPECT_EQ(read, expected) << (busy ? "every pool thread busy" : "");
        const QString log = platform::CrashLog::readOrNull().value_or(QString());
        EXPECT_EQ(log.count(logged), loggedBefore + reads) << log.toStdString();
    }
}

} // namespace
