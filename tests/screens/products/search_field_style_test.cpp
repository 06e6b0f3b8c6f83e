#include "screens/products/search_field_style.h"

#include <QLineEdit>
#include <QPalette>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

// The largest difference of one colour channel between two pictures of one size.
int searchFieldDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return most;
}

// The field drawn with its panel copied looks as the application's style draws it, at
// each size and palette in turn (a stale copy would show the previous one).
TEST(SearchFieldStyle, DrawsTheFieldAsTheApplicationsStyleDoes)
{
    lookup::SearchFieldStyle style;
    QLineEdit plain;
    QLineEdit copied;
    copied.setStyle(&style);
    const struct {
        QSize size;
        QColor base;
        bool enabled;
    } cases[] = {
        {{600, 28}, Qt::white, true},
        {{240, 40}, Qt::white, true},
        {{240, 40}, QColor(0x20, 0x30, 0x40), true},
        {{240, 40}, QColor(0x20, 0x30, 0x40), false},
    };
    for (const auto& c : cases) {
        for (QLineEdit* field : {&plain, &copied}) {
            field->resize(c.size);
            QPalette palette = field->palette();
            palette.setColor(QPalette::Base, c.base);
            field->setPalette(palette);
            field->setEnabled(c.enabled);
            field->setText(QStringLiteral("kestrel gin"));
        }
        const QImage expected = plain.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage drawn = copied.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(drawn.size(), expected.size());
        EXPECT_LE(searchFieldDifference(drawn, expected), 2) << c.size.width() << "x" << c.size.height();
    }
    copied.setStyle(nullptr);
}

} // namespace
} // namespace ravelin::test
