#include "platform/ids.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

using namespace ravelin::platform;

TEST(Ids, Version5IdsAreStableInTheUrlNamespace)
{
    EXPECT_EQ(uuidV5("kestrel.app_role.Admin"), "b9981aeb-bb40-5af7-8f66-7873c331537e");
    EXPECT_EQ(uuidV5("restock/gid://shopify/ProductVariant/1/unassigned"), "4e6fb05c-60bc-5f67-9f42-a0a48d2041c4");
}

TEST(Ids, Version5IdsMatchQtsOwnForEveryKindOfKey)
{
    const QUuid ns(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    for (const QString& key : {QString(), QStringLiteral("a"), QStringLiteral("Crème de cassis/Ü"),
             QStringLiteral("S1/🥃 Spiced"), QString(300, u'x')})
        EXPECT_EQ(uuidV5(key), ns.createUuidV5(ns, key).toString(QUuid::WithoutBraces)) << key.toStdString();
}

TEST(Ids, Version4IdsAreRandomAndWellFormed)
{
    const QRegularExpression form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    const QString a = uuidV4();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, uuidV4());
    // From a given generator: the same form whatever its bits, and a new id each time.
    QRandomGenerator seeded(7);
    QSet<QString> made;
    for (int i = 0; i < 200; ++i) {
        const QString b = uuidV4(seeded);
        EXPECT_TRUE(form.match(b).hasMatch()) << b.toStdString();
        made.insert(b);
    }
    EXPECT_EQ(made.size(), 200);
}

TEST(Ids, Sha256IsLowerCaseHex)
{
    EXPECT_EQ(sha256Hex("1234"), "03ac674216f3e15c761ee1a5e255f067953623c8b388b4459e13f978d7c846f4");
}
