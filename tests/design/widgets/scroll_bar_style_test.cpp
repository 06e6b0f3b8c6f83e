#include "design/widgets/scroll_bar_style.h"

#include <QImage>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

QImage scrollBarPicture(QScrollBar& bar) { return bar.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// A scroll bar drawn from its copy looks as the application's style draws it, through a
// run of sizes, positions, ranges, palettes and states on the same two bars: a copy kept
// past any change of these would show the look before it.
TEST(ScrollBarStyle, DrawsTheBarAsTheApplicationsStyleDoes)
{
    design::ScrollBarStyle style;
    QScrollBar plain;
    QScrollBar copied;
    copied.setStyle(&style);
    const struct {
        Qt::Orientation orientation;
        QSize size;
        int maximum;
        int value;
        QColor button;
        bool enabled;
    } cases[] = {
        {Qt::Vertical, {14, 748}, 400, 0, Qt::white, true},
        {Qt::Vertical, {14, 748}, 400, 120, Qt::white, true},
        {Qt::Vertical, {14, 748}, 2'000, 120, Qt::white, true},
        {Qt::Vertical, {14, 300}, 2'000, 120, Qt::white, true},
        {Qt::Vertical, {14, 300}, 2'000, 120, QColor(0x20, 0x30, 0x40), true},
        {Qt::Vertical, {14, 300}, 2'000, 120, QColor(0x20, 0x30, 0x40), false},
        {Qt::Horizontal, {500, 14}, 900, 900, Qt::white, true},
        {Qt::Horizontal, {500, 14}, 0, 0, Qt::white, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " to " << c.maximum << " at "
                                        << c.value << (c.enabled ? "" : ", disabled"));
        for (QScrollBar* bar : {&plain, &copied}) {
            bar->setOrientation(c.orientation);
            bar->resize(c.size);
            bar->setRange(0, c.maximum);
            bar->setPageStep(200);
            bar->setValue(c.value);
            QPalette palette = bar->palette();
            palette.setColor(QPalette::Button, c.button);
            bar->setPalette(palette);
            bar->setEnabled(c.enabled);
        }
        const QImage expected = scrollBarPicture(plain);
        const QImage drawn = scrollBarPicture(copied);
        ASSERT_EQ(drawn.size(), expected.size());
        EXPECT_TRUE(drawn == expected);
    }
    copied.setStyle(nullptr);
}

} // namespace
