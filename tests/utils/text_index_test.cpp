#include "utils/text_index.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(TextIndex, NumbersEachDistinctTextInTheOrderFirstAddedWhereverItIsHeld)
{
    // Far more texts than the room asked for, so the table grows several times over.
    QStringList texts;
    for (int i = 0; i < 500; ++i)
        texts << QStringLiteral("supplier-%1").arg(i, 5, 10, QLatin1Char('0'));
    texts << QString();
    TextIndex index(4);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Room made part way places the texts already added again.
        if (i == 200)
            index.reserve(1000);
        ASSERT_EQ(index.add(texts[i]), i) << texts[i].toStdString();
    }
    ASSERT_EQ(index.size(), texts.size());
    for (qsizetype i = texts.size() - 1; i >= 0; --i) {
        // Equal text held elsewhere finds the same number, and adding it again makes no new one.
        const QString copy(texts[i].constData(), texts[i].size());
        EXPECT_EQ(index.find(copy), i);
        EXPECT_EQ(index.add(copy), i);
        EXPECT_EQ(index.text(i), texts[i]);
    }
    EXPECT_EQ(index.size(), texts.size());
    for (const QString& absent : {QStringLiteral("supplier-00500"), QStringLiteral("supplier-0000"), QStringLiteral("Supplier-00001")})
        EXPECT_EQ(index.find(absent), -1) << absent.toStdString();
}

} // namespace
