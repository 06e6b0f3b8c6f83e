#include "widgets/icon_pixmaps.h"

#include <gtest/gtest.h>

using namespace ravelin::ui;

TEST(IconPixmaps, EachIconIsDrawnOnceForItsNameColourSideAndRatio)
{
    IconPixmaps icons;
    const QPixmap first = icons.pixmap(QStringLiteral("edit"), Qt::red, 16, 1.0);
    EXPECT_EQ(icons.pixmap(QStringLiteral("edit"), Qt::red, 16, 1.0).cacheKey(), first.cacheKey());
    struct Case {
        const char* what;
        QString name;
        QColor colour;
        int side;
        qreal ratio;
    };
    for (const Case& c : {Case{"another name", QStringLiteral("link_off"), Qt::red, 16, 1.0},
             {"another colour", QStringLiteral("edit"), Qt::blue, 16, 1.0},
             {"another side", QStringLiteral("edit"), Qt::red, 20, 1.0},
             {"another ratio", QStringLiteral("edit"), Qt::red, 16, 2.0}}) {
        const QPixmap drawn = icons.pixmap(c.name, c.colour, c.side, c.ratio);
        EXPECT_NE(drawn.cacheKey(), first.cacheKey()) << c.what;
        EXPECT_EQ(drawn.deviceIndependentSize().toSize(), QSize(c.side, c.side)) << c.what;
        EXPECT_EQ(drawn.devicePixelRatio(), c.ratio) << c.what;
    }
}
