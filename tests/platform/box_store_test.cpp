#include "platform/box_store.h"
#include "platform/sqlite_database.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

using namespace ravelin::platform;
using ravelin::test::await;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class BoxStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        store.init(home.path());
    }

    QStringList asideFiles(const QString& name) const
    {
        return QDir(store.folder()).entryList({name + QStringLiteral(".sqlite.corrupt-*")}, QDir::Files);
    }

    std::optional<BoxOpenError> openFailure(const QString& name)
    {
        try {
            await(store.open(name));
        } catch (const BoxOpenError& e) {
            return e;
        }
        return std::nullopt;
    }

    QTemporaryDir home;
    BoxStore store;
};

TEST_F(BoxStoreTest, EveryKindOfValueReadsBackAsItWasWritten)
{
    const QString large(20 * 1024 * 1024, u'j');
    const QVariantMap nested{
        {QStringLiteral("count"), 5},
        {QStringLiteral("price"), 5.0},
        {QStringLiteral("flag"), false},
        {QStringLiteral("none"), QVariant::fromValue(nullptr)},
        {QStringLiteral("lines"),
         QVariantList{QVariantMap{{QStringLiteral("sku"), QStringLiteral("A-1")}, {QStringLiteral("qty"), 2}},
                      QVariantList{}, 2.5, QStringLiteral("5")}},
        {QStringLiteral("empty"), QVariantMap{}},
    };
    struct Row {
        const char* key;
        QVariant written;
        QVariant expected;
    };
    const std::vector<Row> rows{
        {"null", QVariant::fromValue(nullptr), QVariant::fromValue(nullptr)},
        {"invalid", QVariant(), QVariant::fromValue(nullptr)},
        {"true", true, true},
        {"false", false, false},
        {"int", 5, qlonglong(5)},
        {"zero", 0, qlonglong(0)},
        {"int64", std::numeric_limits<qint64>::min(), qlonglong(std::numeric_limits<qint64>::min())},
        {"double", 5.0, 5.0},
        {"fraction", 0.1, 0.1},
        {"infinity", std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
        {"text", QStringLiteral("5"), QStringLiteral("5")},
        {"empty text", QString(), QString()},
        {"unicode", QStringLiteral("Glenfarclas 105 – 60% ü 🥃"), QStringLiteral("Glenfarclas 105 – 60% ü 🥃")},
        {"bytes", QByteArray("\0\xff", 2), QByteArray("\0\xff", 2)},
        {"empty list", QVariantList{}, QVariantList{}},
        {"text list", QStringList{QStringLiteral("a"), QString()}, QVariantList{QStringLiteral("a"), QString()}},
        {"nested", nested, QVariantMap{
                               {QStringLiteral("count"), qlonglong(5)},
                               {QStringLiteral("price"), 5.0},
                               {QStringLiteral("flag"), false},
                               {QStringLiteral("none"), QVariant::fromValue(nullptr)},
                               {QStringLiteral("lines"),
                                QVariantList{QVariantMap{{QStringLiteral("sku"), QStringLiteral("A-1")},
                                                         {QStringLiteral("qty"), qlonglong(2)}},
                                             QVariantList{}, 2.5, QStringLiteral("5")}},
                               {QStringLiteral("empty"), QVariantMap{}},
                           }},
        {"large", large, large},
    };

    await(store.open(QStringLiteral("products_cache")));
    Box box = store.box(QStringLiteral("products_cache"));
    for (const Row& row : rows)
        box.put(QString::fromLatin1(row.key), row.written);

    // A second store on the same folder reads what the first wrote to disk.
    BoxStore reopened;
    reopened.init(home.path());
    await(reopened.open(QStringLiteral("products_cache")));
    const Box fresh = reopened.box(QStringLiteral("products_cache"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const QVariant read = fresh.get(QString::fromLatin1(row.key));
        EXPECT_EQ(read.typeId(), row.expected.typeId()) << read.typeName();
        EXPECT_EQ(read, row.expected);
    }

    QStringList keys;
    for (const Row& row : rows)
        keys.append(QString::fromLatin1(row.key));
    EXPECT_EQ(fresh.keys(), keys);

    box.put(QStringLiteral("nan"), std::numeric_limits<double>::quiet_NaN());
    const QVariant nan = fresh.get(QStringLiteral("nan"));
    EXPECT_EQ(nan.typeId(), QMetaType::Double);
    EXPECT_TRUE(std::isnan(nan.toDouble()));
}

TEST_F(BoxStoreTest, PutReplacesRemoveAndClearDelete)
{
    await(store.open(QStringLiteral("parked_carts")));
    Box box = store.box(QStringLiteral("parked_carts"));
    EXPECT_FALSE(box.get(QStringLiteral("a")).isValid()) << "an absent key reads as an invalid value";
    EXPECT_FALSE(box.contains(QStringLiteral("a")));

    box.put(QStringLiteral("a"), 1);
    box.put(QStringLiteral("b"), 2);
    box.put(QStringLiteral("a"), QStringLiteral("one"));
    EXPECT_EQ(box.get(QStringLiteral("a")), QVariant(QStringLiteral("one")));
    EXPECT_EQ(box.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    box.remove(QStringLiteral("a"));
    box.remove(QStringLiteral("never there"));
    EXPECT_FALSE(box.contains(QStringLiteral("a")));
    EXPECT_TRUE(box.contains(QStringLiteral("b")));

    box.clear();
    EXPECT_TRUE(box.keys().isEmpty());
}

TEST_F(BoxStoreTest, APrefixedVisitGivesItsKeysInWrittenOrderWithTheirBytes)
{
    await(store.open(QStringLiteral("supplier_catalogue")));
    Box box = store.box(QStringLiteral("supplier_catalogue"));
    box.put(QStringLiteral("row/b"), QByteArray("2"));
    box.put(QStringLiteral("other"), QByteArray("x"));
    box.put(QStringLiteral("row/é🥃"), QByteArray("3"));
    box.put(QStringLiteral("row/a"), QStringLiteral("text"));
    box.put(QStringLiteral("row0"), QByteArray("past the prefix"));
    QStringList seen;
    box.forEachBytes(QStringLiteral("row/"), [&](QUtf8StringView key, std::optional<QByteArrayView> bytes) {
        seen.append(key.toString() + u'=' + (bytes ? QString::fromUtf8(*bytes) : QStringLiteral("none")));
    });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("row/b=2"), QStringLiteral("row/é🥃=3"), QStringLiteral("row/a=none")}));
}

TEST_F(BoxStoreTest, ALargeBatchLeavesTheLogWithinItsLimitAndKeepsEveryValue)
{
    await(store.open(QStringLiteral("supplier_catalogue")));
    Box box = store.box(QStringLiteral("supplier_catalogue"));
    const QString log = QDir(store.folder()).filePath(QStringLiteral("supplier_catalogue.sqlite-wal"));
    BoxBatch batch;
    for (int i = 0; i < 2'000; ++i)
        batch.put(QStringLiteral("row/%1").arg(i), QByteArray(4'096, char('a' + i % 26)));
    box.apply(batch);
    EXPECT_LE(QFileInfo(log).size(), 4 * 1024 * 1024) << "the 8 MB batch's log is emptied at once, not at the next write";
    EXPECT_EQ(box.get(QStringLiteral("row/1999")), QVariant(QByteArray(4'096, char('a' + 1999 % 26))));
    EXPECT_EQ(box.keys().size(), 2'000);
}

TEST_F(BoxStoreTest, ValuesOfOtherTypesAreRefused)
{
    await(store.open(QStringLiteral("nav_prefs")));
    Box box = store.box(QStringLiteral("nav_prefs"));
    try {
        box.put(QStringLiteral("when"), QDate(2024, 4, 6));
        FAIL() << "a date was stored";
    } catch (const BoxError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("cannot be stored"))) << e.what();
    }
    EXPECT_FALSE(box.contains(QStringLiteral("when")));
}

TEST_F(BoxStoreTest, AllStartupBoxesOpenInAFreshFolder)
{
    for (const QStringView name : kStartupBoxes) {
        await(store.open(name.toString()));
        EXPECT_TRUE(QFile::exists(store.filePath(name.toString()))) << name.toString().toStdString();
    }
    EXPECT_EQ(store.folder(), QDir(home.path()).filePath(QStringLiteral("Ravelin")));
}

TEST_F(BoxStoreTest, UseOfABoxThatIsNotOpenFailsAtThePointOfUse)
{
    Box box = store.box(QStringLiteral("stock_take_draft"));
    EXPECT_FALSE(box.isOpen());
    const std::vector<std::pair<const char*, std::function<void()>>> uses{
        {"get", [&] { box.get(QStringLiteral("k")); }},
        {"put", [&] { box.put(QStringLiteral("k"), 1); }},
        {"remove", [&] { box.remove(QStringLiteral("k")); }},
        {"contains", [&] { box.contains(QStringLiteral("k")); }},
        {"keys", [&] { box.keys(); }},
        {"clear", [&] { box.clear(); }},
    };
    for (const auto& [name, use] : uses) {
        SCOPED_TRACE(name);
        try {
            use();
            ADD_FAILURE() << "no failure";
        } catch (const BoxError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("The local box \"stock_take_draft\" is not open"));
        }
    }

    // Opening it later makes the handle taken before usable.
    await(store.open(QStringLiteral("stock_take_draft")));
    box.put(QStringLiteral("k"), 1);
    EXPECT_EQ(box.get(QStringLiteral("k")), QVariant(qlonglong(1)));
}

TEST_F(BoxStoreTest, AStoreThatIsNotInitialisedOpensNothing)
{
    BoxStore uninitialised;
    try {
        await(uninitialised.open(QStringLiteral("device_info")));
        FAIL() << "opened";
    } catch (const BoxOpenError& e) {
        EXPECT_EQ(e.kind(), BoxOpenError::Kind::Other);
        EXPECT_TRUE(e.message().contains(QLatin1String("not initialised"))) << e.what();
    }
    EXPECT_FALSE(uninitialised.box(QStringLiteral("device_info")).isOpen());
}

TEST_F(BoxStoreTest, NamesThatLeaveTheFolderAreRefused)
{
    for (const QString& name : {QStringLiteral("../escape"), QStringLiteral("a/b"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        const auto failure = openFailure(name);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), BoxOpenError::Kind::Other);
    }
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files).size(), 0);
}

// Each row damages the box file in a different way.
struct Damage {
    const char* name;
    std::function<void(const QString& path)> apply;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedBoxTest : public BoxStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedBoxTest, IsReportedDamagedAndRecoveredEmptyWithTheFileKeptAside)
{
    const QString name = QStringLiteral("restock_draft");
    const QString path = store.filePath(name);
    GetParam().apply(path);
    const QByteArray damaged = fileBytes(path);
    ASSERT_FALSE(damaged.isEmpty());

    const auto failure = openFailure(name);
    ASSERT_TRUE(failure) << "the damaged box opened";
    EXPECT_EQ(failure->kind(), BoxOpenError::Kind::Damaged) << failure->what();
    EXPECT_TRUE(failure->message().contains(name)) << failure->what();
    EXPECT_FALSE(store.box(name).isOpen());

    const QString movedTo = await(store.recover(name));
    EXPECT_TRUE(movedTo.startsWith(path + QStringLiteral(".corrupt-"))) << movedTo.toStdString();
    EXPECT_EQ(asideFiles(name).size(), 1);
    EXPECT_EQ(fileBytes(movedTo), damaged);

    Box box = store.box(name);
    ASSERT_TRUE(box.isOpen());
    EXPECT_TRUE(box.keys().isEmpty());
    box.put(QStringLiteral("draft"), QStringLiteral("new"));
    EXPECT_EQ(box.get(QStringLiteral("draft")), QVariant(QStringLiteral("new")));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DamagedBoxTest,
    ::testing::Values(
        Damage{"garbage",
               [](const QString& path) { writeFile(path, QByteArray(10000, '\xab') + "garbage"); }},
        Damage{"pages overwritten",
               [](const QString& path) {
                   {
                       BoxStore writer;
                       writer.init(QFileInfo(QFileInfo(path).absolutePath()).absolutePath());
                       ravelin::test::await(writer.open(QStringLiteral("restock_draft")));
                       Box box = writer.box(QStringLiteral("restock_draft"));
                       for (int i = 0; i < 500; ++i)
                           box.put(QStringLiteral("line %1").arg(i), QString(100, u'x'));
                   }
                   // The header stays sound; only pages in the middle of the table are hit.
                   QFile file(path);
                   ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                   ASSERT_GT(file.size(), 12 * 4096);
                   file.seek(4 * 4096);
                   file.write(QByteArray(6 * 4096, '\xff'));
               }},
        Damage{"a database of something else",
               [](const QString& path) {
                   SqliteDatabase other(path);
                   other.exec(QStringLiteral("CREATE TABLE entries (id INTEGER PRIMARY KEY, name TEXT)"));
               }}),
    [](const ::testing::TestParamInfo<Damage>& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(u' ', u'_');
        return name.toStdString();
    });

TEST_F(BoxStoreTest, ABusyBoxIsRetriedAndNeverRenamed)
{
    const QString name = QStringLiteral("pos_cart_draft");
    {
        BoxStore writer;
        writer.init(home.path());
        await(writer.open(name));
        writer.box(name).put(QStringLiteral("cart"), QStringLiteral("kept"));
    }

    const auto holdExclusively = [&] {
        auto holder = std::make_unique<SqliteDatabase>(store.filePath(name));
        holder->exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        holder->exec(QStringLiteral("INSERT INTO entries (key, type, value) VALUES ('holder', 0, NULL)"));
        return holder;
    };

    BoxStore second;
    second.init(home.path());
    {
        auto holder = holdExclusively();
        const auto failure = [&]() -> std::optional<BoxOpenError> {
            try {
                await(second.open(name));
            } catch (const BoxOpenError& e) {
                return e;
            }
            return std::nullopt;
        }();
        ASSERT_TRUE(failure) << "opened while another connection held it";
        EXPECT_EQ(failure->kind(), BoxOpenError::Kind::Busy) << failure->what();

        EXPECT_THROW(await(second.recover(name)), BoxOpenError);
        EXPECT_TRUE(asideFiles(name).isEmpty());
        EXPECT_TRUE(QFile::exists(store.filePath(name)));
    }

    // A lock released while the open waits between its attempts.
    auto holder = holdExclusively();
    QTimer::singleShot(300, [&] { holder.reset(); });
    await(second.open(name));
    EXPECT_EQ(second.box(name).get(QStringLiteral("cart")), QVariant(QStringLiteral("kept")));
    EXPECT_FALSE(second.box(name).contains(QStringLiteral("holder"))) << "the holder never committed";
    EXPECT_TRUE(asideFiles(name).isEmpty());
}

} // namespace
