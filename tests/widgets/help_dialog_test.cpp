#include "design/widgets/about_footer.h"
#include "widgets/help_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

QStringList texts(QDialog* dialog, const char* name)
{
    QStringList out;
    for (const QLabel* label : dialog->findChildren<QLabel*>(name))
        out << label->text();
    return out;
}

TEST(HelpDialog, ShowsSectionsAsPlainTextAndHeadingsOnlyWhenGiven)
{
    QWidget context;
    const QString body = QStringLiteral("First line\n\n• one\n• <b>two</b>");
    QDialog* dialog = showHelpDialog(&context, "Till help", {{"", "Intro"}, {"Scanning", body}});
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(texts(dialog, "helpTitle"), QStringList{"Till help"});
    EXPECT_EQ(texts(dialog, "helpHeading"), QStringList{"Scanning"});
    EXPECT_EQ(texts(dialog, "helpBody"), (QStringList{"Intro", body}));
    for (const QLabel* label : dialog->findChildren<QLabel*>("helpBody"))
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    const auto* scroll = dialog->findChild<QScrollArea*>("helpContent");
    EXPECT_GE(scroll->viewport()->width(), 480) << "the column is shown at its full width";
    dialog->close();
}

TEST(HelpDialog, EmptySectionsLeaveTitleFooterAndClose)
{
    QWidget context;
    QDialog* dialog = showHelpDialog(&context, "Help", {});
    EXPECT_TRUE(texts(dialog, "helpBody").isEmpty());
    EXPECT_NE(dialog->findChild<design::AboutFooter*>(), nullptr);
    const auto buttons = dialog->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "Close");
    QPointer<QDialog> guard(dialog);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST(HelpDialog, LongTextScrollsWhileTitleAndFooterStay)
{
    QWidget context;
    QList<HelpSection> sections;
    for (int i = 0; i < 80; ++i)
        sections.append({QStringLiteral("Section %1").arg(i), QStringLiteral("Body text that goes on.")});
    QDialog* dialog = showHelpDialog(&context, "Help", sections);
    dialog->resize(520, 600);
    QCoreApplication::processEvents();
    auto* scroll = dialog->findChild<QScrollArea*>("helpContent");
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->widget()->sizeHint().height(), scroll->viewport()->height());
    EXPECT_FALSE(scroll->isAncestorOf(dialog->findChild<design::AboutFooter*>()));
    dialog->close();
}

} // namespace
