#include "platform/sqlite_database.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace ravelin::platform;

namespace {

class SqliteDatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("test.sqlite")); }
};

TEST_F(SqliteDatabaseTest, BoundValuesRoundTripAndAreNeverReadAsSql)
{
    SqliteDatabase db(path());
    db.exec(QStringLiteral("CREATE TABLE t (v)"));
    const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
    SqliteStatement insert = db.prepare(QStringLiteral("INSERT INTO t (v) VALUES (?1)"));
    insert.bindNull(1).step();
    insert.reset();
    insert.bindInt64(1, std::numeric_limits<qint64>::min()).step();
    insert.reset();
    insert.bindDouble(1, 0.1).step();
    insert.reset();
    insert.bindText(1, hostile).step();
    insert.reset();
    insert.bindText(1, QString()).step();
    insert.reset();
    insert.bindBlob(1, QByteArray("\0\1\2", 3)).step();
    EXPECT_EQ(db.lastInsertRowId(), 6);

    SqliteStatement select = db.prepare(QStringLiteral("SELECT v FROM t ORDER BY rowid"));
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.columnType(0), SqliteStatement::Type::Null);
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.columnType(0), SqliteStatement::Type::Integer);
    EXPECT_EQ(select.columnInt64(0), std::numeric_limits<qint64>::min());
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.columnType(0), SqliteStatement::Type::Real);
    EXPECT_EQ(select.columnDouble(0), 0.1);
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.columnText(0), hostile);
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.columnType(0), SqliteStatement::Type::Text) << "an empty text is not NULL";
    EXPECT_EQ(select.columnText(0), QString());
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.columnType(0), SqliteStatement::Type::Blob);
    EXPECT_EQ(select.columnBlob(0), QByteArray("\0\1\2", 3));
    EXPECT_FALSE(select.step());
}

TEST_F(SqliteDatabaseTest, TransactionRollsBackUnlessCommitted)
{
    SqliteDatabase db(path());
    db.exec(QStringLiteral("CREATE TABLE t (v)"));
    {
        SqliteTransaction transaction(db);
        db.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
    }
    {
        SqliteTransaction transaction(db);
        db.exec(QStringLiteral("INSERT INTO t VALUES (2)"));
        transaction.commit();
    }
    SqliteStatement select = db.prepare(QStringLiteral("SELECT group_concat(v) FROM t"));
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.columnText(0), QStringLiteral("2"));
}

TEST_F(SqliteDatabaseTest, ErrorsCarrySqliteMessageAndKind)
{
    const auto failure = [](auto&& action) -> std::optional<SqliteError> {
        try {
            action();
        } catch (const SqliteError& e) {
            return e;
        }
        return std::nullopt;
    };

    SqliteDatabase db(path());
    db.exec(QStringLiteral("CREATE TABLE t (v)"));
    const auto syntax = failure([&] { db.prepare(QStringLiteral("SELEC 1")); });
    ASSERT_TRUE(syntax);
    EXPECT_TRUE(syntax->message().contains(QLatin1String("syntax error"))) << syntax->what();
    EXPECT_FALSE(syntax->isBusy());
    EXPECT_FALSE(syntax->isDamaged());

    SqliteDatabase other(path());
    other.setBusyTimeout(std::chrono::milliseconds(0));
    SqliteTransaction holding(db, SqliteTransaction::Mode::Exclusive);
    const auto busy = failure([&] { other.exec(QStringLiteral("INSERT INTO t VALUES (1)")); });
    ASSERT_TRUE(busy);
    EXPECT_TRUE(busy->isBusy()) << busy->what();

    QFile garbage(dir.filePath(QStringLiteral("garbage.sqlite")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    SqliteDatabase damaged(garbage.fileName());
    const auto notADatabase = failure([&] { damaged.exec(QStringLiteral("SELECT * FROM sqlite_master")); });
    ASSERT_TRUE(notADatabase);
    EXPECT_TRUE(notADatabase->isDamaged()) << notADatabase->what();

    const auto missing = failure([&] {
        SqliteDatabase absent(dir.filePath(QStringLiteral("absent.sqlite")), SqliteDatabase::Access::ReadWrite);
    });
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->isBusy());
    EXPECT_FALSE(missing->isDamaged());
}

} // namespace
