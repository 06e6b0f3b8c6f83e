#include "screens/suppliers/mapping_config_screen.h"

#include "providers/suppliers/mapping_config_provider.h"
#include "repositories/suppliers/firestore_mapping_config_repository.h"
#include "screens/suppliers/mapping_config_tabs.h"
#include "supplier_dialog_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace ravelin;
using namespace ravelin::test;
using suppliers::AliasesTab;
using suppliers::CanonicalTile;
using suppliers::MappingConfigScreen;
using suppliers::SimpleListTab;

namespace {

class MappingConfigScreenTest : public SupplierDialogFixture {
protected:
    // Opens the screen on the stored vocabulary, once the device has read it.
    MappingConfigScreen& open(const QVariantMap& vocabulary)
    {
        await(local->set("stores/" + kStore + "/mapping_config/config", vocabulary));
        startWith({});
        EXPECT_TRUE(processUntil([&] { return container().read(mappingConfigReadProvider); }));
        screen = std::make_unique<MappingConfigScreen>(container(), &window);
        screen->show();
        return *screen;
    }
    MappingConfig stored() { return await(FirestoreMappingConfigRepository(local, kStore).get()); }
    // The texts of the transient messages shown over the window so far.
    QStringList messages() const
    {
        QStringList texts;
        for (const QLabel* label : window.findChildren<QLabel*>(QStringLiteral("transientMessage")))
            texts.append(label->text());
        return texts;
    }
    static void type(QLineEdit* field, const QString& text)
    {
        field->clear();
        QTest::keyClicks(field, text);
    }

    std::unique_ptr<MappingConfigScreen> screen;
};

} // namespace

TEST_F(MappingConfigScreenTest, ListTabsRefuseAListedNameInAnyCaseAndFilterAndCount)
{
    MappingConfigScreen& page = open({{MappingConfig::kKnownDistilleries, QVariantList{"Caol Ila", "Ardbeg"}},
        {MappingConfig::kIndependentBottlers, QVariantList{}}});
    EXPECT_EQ(page.tabs()->count(), 3);
    EXPECT_EQ(page.tabs()->tabText(0), "Distilleries");
    EXPECT_EQ(page.tabs()->tabText(1), "Bottlers");
    EXPECT_EQ(page.tabs()->tabText(2), "Aliases");
    SimpleListTab& distilleries = *page.distilleriesTab();
    EXPECT_FALSE(distilleries.information());
    EXPECT_EQ(distilleries.addField()->placeholderText(), "Add distillery or brand name…");
    EXPECT_EQ(distilleries.shownEntries(), (QStringList{"Ardbeg", "Caol Ila"}));
    EXPECT_EQ(distilleries.countLine()->text(), "2 of 2");

    type(distilleries.addField(), "caol ila");
    distilleries.addButton()->click();
    EXPECT_EQ(messages(), QStringList{"\"caol ila\" is already in the list"});
    EXPECT_EQ(distilleries.addField()->text(), "caol ila") << "the field keeps its text";

    type(distilleries.addField(), "  Lagavulin  ");
    QTest::keyClick(distilleries.addField(), Qt::Key_Return);
    EXPECT_EQ(distilleries.addField()->text(), "");
    EXPECT_EQ(distilleries.shownEntries(), (QStringList{"Ardbeg", "Caol Ila", "Lagavulin"})) << "shown before it is saved";
    ASSERT_TRUE(processUntil([&] { return stored().knownDistilleries.contains("Lagavulin"); }));

    type(distilleries.filterField(), " ARD");
    EXPECT_EQ(distilleries.shownEntries(), QStringList{"Ardbeg"});
    EXPECT_EQ(distilleries.countLine()->text(), "1 of 3");
    type(distilleries.filterField(), "zz");
    EXPECT_TRUE(distilleries.shownEntries().isEmpty());
    EXPECT_TRUE(distilleries.emptyMessage()->isVisibleTo(&distilleries));
    EXPECT_EQ(distilleries.emptyMessage()->text(), "No matches.");
    EXPECT_EQ(distilleries.countLine()->text(), "0 of 3");
    distilleries.filterField()->clear();

    ASSERT_TRUE(distilleries.removeButton("Ardbeg"));
    EXPECT_EQ(distilleries.removeButton("Ardbeg")->toolTip(), "Remove");
    distilleries.removeButton("Ardbeg")->click();
    EXPECT_EQ(distilleries.shownEntries(), (QStringList{"Caol Ila", "Lagavulin"}));
    ASSERT_TRUE(processUntil([&] { return !stored().knownDistilleries.contains("Ardbeg"); }));

    SimpleListTab& bottlers = *page.bottlersTab();
    EXPECT_EQ(bottlers.addField()->placeholderText(), "Add independent bottler name…");
    ASSERT_TRUE(bottlers.information());
    EXPECT_EQ(bottlers.information()->text(),
        "Names are stripped from the start of a product name before matching. Example: \"Blind Summit Caol Ila 10yr\" → "
        "bottler = Blind Summit, distillery = Caol Ila.");
    EXPECT_TRUE(bottlers.emptyMessage()->isVisibleTo(&bottlers));
    EXPECT_EQ(bottlers.emptyMessage()->text(), "No entries yet.");
    EXPECT_EQ(bottlers.countLine()->text(), "0 of 0");
}

TEST_F(MappingConfigScreenTest, AliasesCompareCanonicalsExactlyAndAliasesInAnyCase)
{
    MappingConfigScreen& page = open({{MappingConfig::kDistilleryAliases,
        QVariantMap{{"GlenDronach", QVariantList{"Glendronach", "Glen Dronach"}}, {"Ardmore", QVariantList{"Ard More"}}}}});
    AliasesTab& aliases = *page.aliasesTab();
    EXPECT_EQ(aliases.canonicalField()->placeholderText(), "New canonical name…");
    EXPECT_EQ(aliases.shownCanonicals(), (QStringList{"Ardmore", "GlenDronach"}));
    CanonicalTile* glen = aliases.tile("GlenDronach");
    ASSERT_TRUE(glen);
    EXPECT_EQ(glen->subtitle()->text(), "2 aliases");
    EXPECT_EQ(aliases.tile("Ardmore")->subtitle()->text(), "1 alias");
    EXPECT_EQ(glen->removeButton()->toolTip(), "Remove canonical and all its aliases");

    struct Case {
        const char* typed;
        const char* message; // empty when the name is added
    };
    for (const Case& c : {Case{"GlenDronach", "\"GlenDronach\" is already a canonical name"}, Case{" glendronach ", ""}}) {
        type(aliases.canonicalField(), c.typed);
        aliases.addCanonicalButton()->click();
        if (*c.message) {
            EXPECT_EQ(messages().value(messages().size() - 1), c.message);
            EXPECT_EQ(aliases.canonicalField()->text(), c.typed);
        } else {
            EXPECT_EQ(aliases.canonicalField()->text(), "");
        }
    }
    EXPECT_EQ(aliases.shownCanonicals(), (QStringList{"Ardmore", "GlenDronach", "glendronach"}));
    ASSERT_TRUE(aliases.tile("glendronach"));
    EXPECT_EQ(aliases.tile("glendronach")->subtitle()->text(), "No aliases");
    EXPECT_FALSE(aliases.tile("glendronach")->countBadge()->isVisibleTo(aliases.tile("glendronach")));

    glen->setExpanded(true);
    type(glen->aliasField(), "GLEN DRONACH");
    glen->addAliasButton()->click();
    EXPECT_EQ(messages().value(messages().size() - 1), "\"GLEN DRONACH\" is already an alias");
    EXPECT_EQ(glen->aliasField()->text(), "GLEN DRONACH");
    type(glen->aliasField(), " Glen-Dronach ");
    QTest::keyClick(glen->aliasField(), Qt::Key_Return);
    EXPECT_EQ(glen->chipTexts(), (QStringList{"Glendronach", "Glen Dronach", "Glen-Dronach"}));
    EXPECT_TRUE(glen->isExpanded()) << "the tile stays as it was";
    ASSERT_TRUE(processUntil([&] { return stored().distilleryAliases.value("GlenDronach").size() == 3; }));

    type(aliases.filterField(), "glen d");
    EXPECT_EQ(aliases.shownCanonicals(), QStringList{"GlenDronach"}) << "kept by its alias alone";
    type(aliases.filterField(), "nothing");
    EXPECT_EQ(aliases.emptyMessage()->text(), "No matches.");
    EXPECT_TRUE(aliases.emptyMessage()->isVisibleTo(&aliases));
    aliases.filterField()->clear();

    aliases.tile("Ardmore")->chipRemoveButton("Ard More")->click();
    EXPECT_EQ(aliases.shownCanonicals(), (QStringList{"GlenDronach", "glendronach"})) << "the last alias takes its canonical";
    glen->removeButton()->click();
    EXPECT_EQ(aliases.shownCanonicals(), QStringList{"glendronach"});
    ASSERT_TRUE(processUntil([&] {
        return stored().distilleryAliases == QMap<QString, QStringList>{{"glendronach", {}}};
    }));
    aliases.tile("glendronach")->removeButton()->click();
    EXPECT_EQ(aliases.emptyMessage()->text(), "No aliases configured yet.");
}

TEST_F(MappingConfigScreenTest, ARefusedSaveShowsItsMessageAndTheListFollowsTheVocabulary)
{
    MappingConfigScreen& page = open({{MappingConfig::kKnownDistilleries, QVariantList{"Ardbeg"}}});
    SimpleListTab& distilleries = *page.distilleriesTab();
    refusing->refuse("mapping_config");
    type(distilleries.addField(), "Talisker");
    distilleries.addButton()->click();
    ASSERT_TRUE(processUntil([&] { return distilleries.shownEntries() == QStringList{"Ardbeg"} && !messages().isEmpty(); }));
    EXPECT_TRUE(messages().constLast().contains(RefusingStore::kRefused)) << messages().join('|').toStdString();
    EXPECT_EQ(stored().knownDistilleries, QStringList{"Ardbeg"});
}

TEST_F(MappingConfigScreenTest, HelpHasItsThreeSections)
{
    MappingConfigScreen& page = open({});
    QStringList headings;
    for (const HelpSection& section : suppliers::mappingConfigHelp())
        headings.append(section.heading);
    EXPECT_EQ(headings, (QStringList{"Distilleries & Brands", "Independent Bottlers", "Distillery Aliases"}));
    EXPECT_TRUE(suppliers::mappingConfigHelp().at(2).body.contains("\"Glen Dronach\" as aliases of \"GlenDronach\""));
    EXPECT_EQ(page.helpButton()->toolTip(), "Help");
    page.helpButton()->click();
    QDialog* help = nullptr;
    ASSERT_TRUE(processUntil([&] { return (help = window.findChild<QDialog*>()) != nullptr; }));
    EXPECT_TRUE(help->findChildren<QLabel*>().size() > 0);
    const QList<QLabel*> labels = help->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* l) { return l->text() == "Matching Configuration"; }));
    help->close();
}
