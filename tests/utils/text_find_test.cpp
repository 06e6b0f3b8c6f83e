#include "utils/text_find.h"

#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(TextFind, GivesIndexOfsAnswer)
{
    // Few letters, so that the query's first and last characters meet often, texts of
    // every length round the eight-at-a-time stride, queries running to the very end.
    QRandomGenerator random(85);
    const QString letters = QStringLiteral("aab\u00e9\n");
    const auto randomText = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text.append(letters.at(int(random.bounded(letters.size()))));
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        const QString text = randomText(int(random.bounded(40)));
        const QString query = random.bounded(4) == 0 && !text.isEmpty()
            ? text.mid(int(random.bounded(text.size())))
            : randomText(1 + int(random.bounded(5)));
        const qsizetype from = random.bounded(text.size() + 2);
        ASSERT_EQ(findText(text, query, from), QStringView(text).indexOf(query, from))
            << text.toStdString() << " / " << query.toStdString() << " from " << from;
    }
}

} // namespace
