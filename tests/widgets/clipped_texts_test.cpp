#include "support/clipped_texts.h"
#include "support/wait.h"
#include "widgets/centred_column.h"
#include "widgets/elided_label.h"
#include "widgets/literal_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The check the screen tests lean on finds what a user sees cut: a label narrower than
// its text, a wrapped text squeezed to a narrow guess of its own width, a button too
// narrow for its text, an "&" drawn as a shortcut; and passes what the kernel's widgets
// lay out.
TEST(ClippedTexts, FindsCutTextsAndShortcutMarks)
{
    QWidget window;
    window.resize(1280, 800);
    auto* column = new QVBoxLayout(&window);
    auto* narrow = new QLabel(QStringLiteral("Warehouse:"), &window);
    narrow->setObjectName("narrow");
    narrow->setFixedWidth(40);
    column->addWidget(narrow);
    // A wrapped label centred by the layout is laid out at a guess of its own width.
    auto* squeezedPage = new QWidget(&window);
    auto* squeezedColumn = new QVBoxLayout(squeezedPage);
    auto* squeezed = new QLabel(QStringLiteral("Tap + to start a new tab, or pick one of the open tabs below to carry on"),
        squeezedPage);
    squeezed->setObjectName("squeezed");
    squeezed->setWordWrap(true);
    squeezed->setFixedHeight(squeezed->fontMetrics().height());
    squeezedColumn->addWidget(squeezed, 0, Qt::AlignHCenter);
    column->addWidget(squeezedPage);
    auto* mnemonic = new QPushButton(QStringLiteral("Confirm & Apply"), &window);
    mnemonic->setObjectName("mnemonic");
    column->addWidget(mnemonic);
    auto* tight = new QPushButton(QStringLiteral("Stock and submit the transfer"), &window);
    tight->setObjectName("tight");
    tight->setFixedWidth(60);
    column->addWidget(tight);
    // What the kernel's widgets make of the same texts.
    auto* literal = new QPushButton(ui::literalText(QStringLiteral("Confirm & Apply")), &window);
    column->addWidget(literal);
    auto* elided = new ui::ElidedLabel(QStringLiteral("A Very Long Single Malt Scotch Whisky Aged In Sherry Casks"), &window);
    elided->setFixedWidth(80);
    column->addWidget(elided);
    auto* wrapped = new QLabel(QStringLiteral("Tap + to start a new tab"));
    wrapped->setWordWrap(true);
    column->addWidget(ui::centredColumn({wrapped}, &window), 1);
    window.show();
    ASSERT_TRUE(test::processUntil([&] { return window.isVisible() && wrapped->width() > 0; }));
    test::processFor(20);

    const QStringList found = test::clippedTexts(&window);
    const auto names = [&](const QString& part) {
        return std::count_if(found.begin(), found.end(), [&](const QString& line) { return line.startsWith(part); });
    };
    EXPECT_EQ(names("narrow "), 1) << found.join('\n').toStdString();
    EXPECT_EQ(names("squeezed "), 1) << found.join('\n').toStdString();
    EXPECT_EQ(names("mnemonic "), 1) << found.join('\n').toStdString();
    EXPECT_EQ(names("tight "), 1) << found.join('\n').toStdString();
    EXPECT_EQ(found.size(), 4) << "the kernel's widgets pass: " << found.join('\n').toStdString();
    EXPECT_EQ(ui::shownText(literal->text()), "Confirm & Apply");
    EXPECT_EQ(elided->fullText(), "A Very Long Single Malt Scotch Whisky Aged In Sherry Casks");
    EXPECT_EQ(elided->toolTip(), elided->fullText()) << "cut, the whole text is its tooltip";
}

// Text from outside that looks like markup is cut and shown as it is, in its tooltip too.
TEST(ClippedTexts, AnElidedLabelShowsMarkupAsText)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* elided = new ui::ElidedLabel(QStringLiteral("<b>CARD PAYMENT</b> TO A VERY LONG MERCHANT NAME"), &window);
    elided->setFixedWidth(80);
    column->addWidget(elided);
    window.show();
    ASSERT_TRUE(test::processUntil([&] { return elided->isVisible() && !elided->toolTip().isEmpty(); }));
    EXPECT_EQ(elided->textFormat(), Qt::PlainText);
    EXPECT_TRUE(elided->toolTip().contains("&lt;b&gt;CARD PAYMENT&lt;/b&gt;")) << elided->toolTip().toStdString();
}

} // namespace
