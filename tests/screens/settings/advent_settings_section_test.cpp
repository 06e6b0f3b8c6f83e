/*
 * Types defaults into the advent section of the settings screen, presses save, and compares the
 * stored document, the held configuration and the message shown. Each test calls openSection
 * first, because it opens the screen and selects the tab that section() searches. Typing is done
 * with key events where the filtering of characters matters, and the result is awaited because the
 * document is written asynchronously.
 */
#include "providers/pricing/advent_config_notifier.h"
#include "screens/settings/advent_settings_section.h"
#include "settings_fixture.h"
#include "support/wait.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;

namespace {

class AdventSettingsSectionTest : public SettingsFixture {
protected:
    QString path() const { return collection("config") + "/advent"; }
    QVariantMap stored() { return await(store->get(path())).data; }
    settings::AdventSettingsSection* section() const
    {
        return screen->tab("Accounting & Tax")->findChild<settings::AdventSettingsSection*>();
    }
    void openSection()
    {
        open();
        screen->tabs()->setCurrentIndex(int(settings::SettingsScreen::tabTitles().indexOf("Accounting & Tax")));
        settle();
        ASSERT_NE(section(), nullptr);
    }
    // Key events pass through the input's own checks, which QLineEdit::setText does not apply. An
    // empty text sends no keys after the Backspace, so the input is left blank.
    static void type(QLineEdit* input, const QString& text)
    {
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, text);
    }
    // The text of the newest message shown over the window.
    static QString lastMessage()
    {
        // A later label overwrites an earlier one, so the last one found wins. The text stays
        // empty when no message is shown.
        QString text;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (QLabel* label : top->findChildren<QLabel*>(QStringLiteral("transientMessage")))
                text = label->text();
        }
        return text;
    }
};

TEST_F(AdventSettingsSectionTest, TypedDefaultsAreSavedAndStayShown)
{
    openSection();
    settings::AdventSettingsSection* s = section();
    EXPECT_EQ(s->consumablesInput()->text(), "4");
    EXPECT_EQ(s->marginInput()->text(), "40");
    EXPECT_EQ(s->setsPerBottleInput()->text(), "26");
    EXPECT_EQ(s->flightSizeInput()->text(), "6");
    EXPECT_FALSE(s->saveButton()->isEnabled());

    // Letters and signs never reach the inputs.
    type(s->setsPerBottleInput(), "-2x4");
    EXPECT_EQ(s->setsPerBottleInput()->text(), "24");
    type(s->consumablesInput(), "4.50");
    ASSERT_TRUE(s->saveButton()->isEnabled());
    // A change of the held defaults does not overwrite what was typed.
    await(container->notifier(adventConfigProvider).save(AdventConfig{3, 30, 20, 5}));
    EXPECT_EQ(s->consumablesInput()->text(), "4.50");
    s->saveButton()->click();
    // Waits for 4.5 itself, because the document already holds 3 from the save above.
    ASSERT_TRUE(processUntil([&] { return stored().value("consumablesExVat") == 4.5; }));
    // What the inputs show is saved.
    EXPECT_EQ(stored(), (AdventConfig{4.5, 40, 24, 6}.toMap()));
    ASSERT_TRUE(processUntil([&] { return !s->saveButton()->text().startsWith("Saving"); }));
    EXPECT_FALSE(s->saveButton()->isEnabled());
    EXPECT_EQ(s->consumablesInput()->text(), "4.50");
    EXPECT_EQ(lastMessage(), settings::AdventSettingsSection::kSavedMessage);
}

TEST_F(AdventSettingsSectionTest, InputThatDoesNotReadIsRefusedAndNothingIsSaved)
{
    openSection();
    settings::AdventSettingsSection* s = section();
    const struct {
        QLineEdit* input;
        const char* typed;
        const char* message;
    } rows[] = {
        {s->consumablesInput(), "1.2.3", "Could not save: Sample bottles + box is not a number: enter it as digits, such as 4.50."},
        {s->marginInput(), "", "Could not save: Margin is not a number: enter it as digits, such as 4.50."},
        {s->marginInput(), "100", "Could not save: Margin must be below 100%: no selling price gives a margin of 100% or more."},
    };
    // Each round starts again from 4 and 40, so only the field of that row can cause the refusal.
    // "1.2.3" consists of characters the input accepts and fails only when it is read as a number.
    for (const auto& row : rows) {
        s->consumablesInput()->setText("4");
        s->marginInput()->setText("40");
        type(row.input, row.typed);
        s->saveButton()->click();
        EXPECT_EQ(lastMessage(), row.message);
        EXPECT_TRUE(s->saveButton()->isEnabled());
    }
    // An empty map means the document was never written, so no row saved even its good fields.
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(container->read(adventConfigProvider), AdventConfig());
}

} // namespace
