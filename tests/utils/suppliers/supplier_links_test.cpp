/*
 * Checks which typed texts become something that may be opened: a web address for ordering, or a
 * price list file on this machine. Both helpers return an empty optional for what they refuse.
 */
#include "utils/suppliers/supplier_links.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;

TEST(SupplierLinksTest, OnlyWebAddressesWithAHostOpen)
{
    // An address without a scheme gets https, while one that already says http keeps it.
    EXPECT_EQ(orderWebsiteUrl(QStringLiteral("acme.test/order")), QUrl(QStringLiteral("https://acme.test/order")));
    EXPECT_EQ(orderWebsiteUrl(QStringLiteral(" http://acme.test ")), QUrl(QStringLiteral("http://acme.test")));
    for (const char* refused : {"", "   ", "httpx://acme.test", "http://", "http:/etc/passwd"})
        EXPECT_FALSE(orderWebsiteUrl(QString::fromLatin1(refused))) << refused;
    // Text without the scheme is only ever a web address.
    EXPECT_EQ(orderWebsiteUrl(QStringLiteral("file:///etc/passwd")).value_or(QUrl()).scheme(), "https");
}

TEST(SupplierLinksTest, OnlyExistingLocalPriceListFilesOpen)
{
    QTemporaryDir dir;
    // Both files really exist, so tool.exe can be refused for its type alone.
    for (const char* name : {"list.csv", "tool.exe"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(priceListFileUrl(dir.filePath("list.csv")), QUrl::fromLocalFile(dir.filePath("list.csv")));
    // The others are a missing file, network shares in both slash styles, a web address and a path
    // that is not absolute.
    for (const QString& refused : {dir.filePath("tool.exe"), dir.filePath("missing.pdf"), QStringLiteral("\\\\host\\share\\a.pdf"),
             QStringLiteral("//host/share/a.pdf"), QStringLiteral("https://host/a.pdf"), QStringLiteral("list.csv")})
        EXPECT_FALSE(priceListFileUrl(refused)) << refused.toStdString();
}
