/*
 * Checks how a supplier's word substitutions are typed, saved and removed. The dialog is first
 * tested alone, for when it lets the user add and what result it gives. The section is then run
 * over a store that can be told to refuse writes, and its chips are compared with the stored
 * configuration. Saving is asynchronous, so chips, stored data and the error text are each waited
 * for.
 */
#include "screens/suppliers/substitutions_section.h"

#include "repositories/suppliers/firestore_mapping_config_repository.h"
#include "screens/suppliers/substitution_dialog.h"
#include "supplier_dialog_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace ravelin;
using namespace ravelin::test;
using suppliers::SubstitutionDialog;
using suppliers::SubstitutionsSection;
using suppliers::WordSubstitution;

namespace {

class SubstitutionsSectionTest : public SupplierDialogFixture {
protected:
    // Reads through a new repository on the local store, so it shows what was really saved and not
    // what the section displays.
    MappingConfig stored() { return await(FirestoreMappingConfigRepository(local, kStore).get()); }
    // Adds through the section's dialog, typed as given.
    void add(SubstitutionsSection& section, const QString& from, const QString& to)
    {
        section.addButton()->click();
        SubstitutionDialog* dialog = nullptr;
        // The ASSERT macros return from this helper only, which is why it is void; the calling
        // test carries on after a failure here.
        ASSERT_TRUE(processUntil([&] { return (dialog = window.findChild<SubstitutionDialog*>()) && dialog->isVisible(); }));
        QTest::keyClicks(dialog->fromField(), from);
        QTest::keyClicks(dialog->toField(), to);
        dialog->addButton()->click();
        // Waits for the dialog to go, otherwise the next call could find this one again.
        ASSERT_TRUE(processUntil([&] { return !window.findChild<SubstitutionDialog*>(); }));
    }
};

} // namespace

TEST(SubstitutionDialogTest, AddsOnlyWhatBothFieldsHoldTrimmed)
{
    SubstitutionDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Add Word Substitution");
    EXPECT_EQ(dialog.focusWidget(), dialog.fromField());
    EXPECT_EQ(dialog.fromField()->placeholderText(), "e.g. GG");
    EXPECT_EQ(dialog.toField()->placeholderText(), "e.g. Glengassaugh");
    EXPECT_FALSE(dialog.addButton()->isEnabled());
    QTest::keyClicks(dialog.fromField(), "  GG ");
    EXPECT_FALSE(dialog.addButton()->isEnabled());
    QTest::keyClicks(dialog.toField(), "   ");
    EXPECT_FALSE(dialog.addButton()->isEnabled()) << "white space is nothing";
    // The field already holds three blanks, so the text is now "   Glengassaugh " and needs
    // trimming at both ends.
    QTest::keyClicks(dialog.toField(), "Glengassaugh ");
    ASSERT_TRUE(dialog.addButton()->isEnabled());
    dialog.addButton()->click();
    EXPECT_EQ(dialog.result(), (WordSubstitution{"GG", "Glengassaugh"}));

    SubstitutionDialog cancelled;
    cancelled.show();
    QTest::keyClicks(cancelled.fromField(), "GG");
    QTest::keyClicks(cancelled.toField(), "Glengassaugh");
    cancelled.reject();
    // Both fields are filled, so it is the rejection alone that leaves the result empty.
    EXPECT_FALSE(cancelled.result());
}

TEST_F(SubstitutionsSectionTest, ChipsFollowTheVocabularyAndAFailedSaveIsShownAndTakenBack)
{
    // Written before the device starts. The second supplier's entry is there to show that a save
    // for S1 does not overwrite the whole map.
    await(local->set("stores/" + kStore + "/mapping_config/config",
        {{MappingConfig::kSupplierSubstitutions,
            QVariantMap{{"S1", QVariantMap{{"GG", "Glengassaugh"}}}, {"T1", QVariantMap{{"BB", "Big Barrel"}}}}}}));
    // An empty entry is enough, because the test looks at whether the key is present and not at
    // its content.
    device.suggestionBox().put("supplier_S1", QVariantMap{});
    ASSERT_TRUE(device.suggestionBox().contains("supplier_S1"));
    startWith({catalogueRow("S1", QString("G1"), "GG 12 Year Old")});
    SubstitutionsSection section(container(), "S1", &window);
    section.show();
    ASSERT_TRUE(processUntil([&] { return section.chipTexts() == QStringList{"GG → Glengassaugh"}; }));

    add(section, " KC ", "Kilchoman ");
    EXPECT_EVENTUALLY_EQ(section.chipTexts(), (QStringList{"GG → Glengassaugh", "KC → Kilchoman"}));
    // A chip on screen does not prove a save, so the stored configuration is waited for
    // separately.
    ASSERT_TRUE(processUntil([&] { return stored().substitutionsOf("S1").size() == 2; }));
    EXPECT_EQ(stored().substitutionsOf("T1"), (NameSubstitutions{{"BB", "Big Barrel"}})) << "another supplier's entry stays";
    EXPECT_FALSE(section.error()->isVisibleTo(&section));
    EXPECT_TRUE(processUntil([&] { return !device.suggestionBox().contains("supplier_S1"); }))
        << "the supplier's suggestions are matched again";

    // A refusal covers one save: it is asked for again before the removal below, and the last
    // removal is expected to succeed without any reset.
    refusing->refuse("mapping_config");
    add(section, "AB", "Aberlour");
    ASSERT_TRUE(processUntil([&] { return section.error()->isVisibleTo(&section); }));
    EXPECT_EQ(section.error()->text(), "Could not save the substitution: " + RefusingStore::kRefused);
    // The refused pair must not stay behind as a chip, or the section would show a substitution
    // that is not stored.
    EXPECT_EQ(section.chipTexts(), (QStringList{"GG → Glengassaugh", "KC → Kilchoman"}));

    refusing->refuse("mapping_config");
    ASSERT_TRUE(section.removeButton("GG"));
    section.removeButton("GG")->click();
    ASSERT_TRUE(processUntil([&] { return section.chipTexts().size() == 2 && section.error()->isVisibleTo(&section); }));
    // The refused removal puts the chip back in its old place, not at the end.
    EXPECT_EQ(section.chipTexts(), (QStringList{"GG → Glengassaugh", "KC → Kilchoman"}));

    section.removeButton("GG")->click();
    ASSERT_TRUE(processUntil([&] { return section.chipTexts() == QStringList{"KC → Kilchoman"}; }));
    // A successful save also clears the error left by the failed one.
    EXPECT_FALSE(section.error()->isVisibleTo(&section));
    ASSERT_TRUE(processUntil([&] { return stored().substitutionsOf("S1") == NameSubstitutions{{"KC", "Kilchoman"}}; }));
}
