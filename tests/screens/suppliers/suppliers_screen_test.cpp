#include "screens/suppliers/suppliers_screen.h"

#include "app/area_list.h"
#include "platform/crash_log.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/store_fixture.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/suppliers/catalogue_filter_chip.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;
using suppliers::SuppliersScreen;

namespace {

Supplier supplier(const QString& name, QStringList brands = {}, bool service = false)
{
    Supplier s = Supplier::create(name);
    s.brands = std::move(brands);
    s.isService = service;
    return s;
}

// The suppliers screen of a signed-in device on the embedded store.
struct SuppliersScreenTest : test::StoreFixture {
    void SetUp() override
    {
        platform::CrashLog::init();
        areas = app::applicationAreas();
        configure();
        start();
        signIn();
        await(suppliers().listed());
    }
    void TearDown() override { delete screen; }

    SuppliersNotifier& suppliers() { return container->notifier(suppliersProvider); }
    void open(const QList<Supplier>& stored)
    {
        if (!stored.isEmpty())
            await(suppliers().importAll(stored, {}));
        screen = new SuppliersScreen(*container);
        screen->resize(900, 700);
        screen->show();
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QStringList shownNames()
    {
        QStringList names;
        for (const QString& id : screen->shownIds()) {
            for (const Supplier& s : container->read(suppliersProvider))
                if (s.id == id)
                    names << s.name;
        }
        return names;
    }
    QDialog* shownDialog(const QString& name)
    {
        QDialog* found = nullptr;
        processUntil([&] {
            found = screen->findChild<QDialog*>(name);
            return found && found->isVisible();
        });
        return found;
    }
    QString lastMessage()
    {
        QString text;
        for (QLabel* label : screen->window()->findChildren<QLabel*>())
            if (label->objectName() == QLatin1String("transientMessage"))
                text = label->text();
        return text;
    }

    SuppliersScreen* screen = nullptr;
};

TEST_F(SuppliersScreenTest, ImportingAListPreviewsItThenAddsAndUpdates)
{
    Supplier acme = supplier(QStringLiteral("ACME WINES"));
    acme.baContact = SupplierContact{QStringLiteral("Ann"), QStringLiteral("0100"), QStringLiteral("ann@acme.test")};
    open({acme});
    const QString path = writeFile(QStringLiteral("list.csv"),
        "Name,,,BA,BA email,BA phone,Orders,Min,Brands,Notes,Web\n"
        " acme wines,,,,,0200\n"
        "Beta,,,,,,,,Beta Gin\n"
        "Beta,,,,,,,5 case min\n"
        "Gamma,,,,,,https://gamma.test\n"
        ",,,,,,,,\n");
    auto importing = screen->importFile(path);
    QDialog* preview = shownDialog(QStringLiteral("importSuppliersPreview"));
    ASSERT_TRUE(preview);
    EXPECT_TRUE(screen->isImporting());
    EXPECT_EQ(preview->findChild<QLabel*>(QStringLiteral("importCounts"))->text(),
        QStringLiteral("2 new \u00b7 1 updated \u00b7 1 skipped"));
    QPushButton* confirm = preview->findChild<QPushButton*>(QStringLiteral("confirmImport"));
    EXPECT_EQ(confirm->text(), "Import 3 suppliers");
    confirm->click();
    await(std::move(importing));
    EXPECT_FALSE(screen->isImporting());
    EXPECT_EQ(lastMessage(), "2 added, 1 updated");
    EXPECT_EQ(shownNames(), (QStringList{"ACME WINES", "Beta", "Gamma"}));
    const Supplier updated = container->read(suppliersProvider).value(0);
    EXPECT_EQ(updated.id, acme.id);
    EXPECT_EQ(updated.baContact,
        (SupplierContact{QStringLiteral("Ann"), QStringLiteral("0200"), QStringLiteral("ann@acme.test")}));
    EXPECT_EQ(container->read(suppliersProvider).value(1).moq, 5);
}

TEST_F(SuppliersScreenTest, FilesWithNothingToImportOrTooLargeSaySoAndCancelWritesNothing)
{
    open({supplier(QStringLiteral("Acme"))});
    await(screen->importFile(writeFile(QStringLiteral("header.csv"), "Name,Type\n")));
    EXPECT_EQ(lastMessage(), "No supplier rows found in the file");
    await(screen->importFile(writeFile(QStringLiteral("big.csv"), QByteArray(5 * 1024 * 1024 + 1, 'a'))));
    EXPECT_EQ(lastMessage(), "Import failed: The supplier list is larger than 5 MB.");
    await(screen->importFile(writeFile(QStringLiteral("open.csv"), "Name\n\"Beta\n")));
    EXPECT_TRUE(lastMessage().startsWith("Import failed: The CSV file has a quoted cell")) << lastMessage().toStdString();

    auto importing = screen->importFile(writeFile(QStringLiteral("one.csv"), "Name\nBeta\n"));
    QDialog* preview = shownDialog(QStringLiteral("importSuppliersPreview"));
    ASSERT_TRUE(preview);
    preview->reject();
    await(std::move(importing));
    EXPECT_FALSE(screen->isImporting());
    EXPECT_EQ(container->read(suppliersProvider).size(), 1);
}

TEST_F(SuppliersScreenTest, SearchMatchesNamesAndBrandsWithinTheKindAndLettersFollow)
{
    open({supplier(QStringLiteral("Acme"), {QStringLiteral("Harbour Gin")}), supplier(QStringLiteral("Beta")),
        supplier(QStringLiteral("bravo")), supplier(QStringLiteral("9 Lives")),
        supplier(QStringLiteral("Accounts Co"), {}, true)});
    EXPECT_EQ(shownNames(), (QStringList{"9 Lives", "Acme", "Beta", "bravo"}));
    EXPECT_FALSE(screen->letterChip(QLatin1Char('9'))); // only A to Z
    EXPECT_FALSE(screen->letterChip(QLatin1Char('C'))->isEnabled());

    screen->letterChip(QLatin1Char('B'))->click();
    EXPECT_EQ(shownNames(), (QStringList{"Beta", "bravo"}));
    screen->letterChip(QLatin1Char('B'))->click();
    EXPECT_EQ(shownNames().size(), 4);

    // A brand matches; a letter no shown name starts with is cleared.
    screen->letterChip(QLatin1Char('B'))->click();
    screen->searchField()->setText(QStringLiteral(" HARBOUR "));
    ASSERT_TRUE(processUntil([&] { return !screen->letter().has_value(); }));
    EXPECT_EQ(shownNames(), QStringList{"Acme"});
    screen->searchField()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(screen->emptyListText(), "No stock suppliers match \"zzz\"");
    screen->searchField()->clear();
    screen->serviceButton()->click();
    EXPECT_TRUE(screen->showsService());
    EXPECT_EQ(shownNames(), QStringList{"Accounts Co"});
}

TEST_F(SuppliersScreenTest, AnEmptyListOffersAddingAndAddAlwaysOpensANewTab)
{
    open({});
    EXPECT_TRUE(screen->showsNoSuppliersPage());
    TabManagerNotifier& tabs = container->notifier(tabManagerProvider);
    const qsizetype before = tabs.state().tabs.size();
    screen->addButton()->click();
    screen->addButton()->click();
    EXPECT_EQ(tabs.state().tabs.size(), before + 2);
    EXPECT_EQ(tabs.state().activePath(), "/suppliers/new");

    auto dedupe = screen->removeDuplicates();
    QDialog* ask = nullptr;
    ASSERT_TRUE(processUntil([&] {
        for (QDialog* d : screen->findChildren<QDialog*>())
            if (d->isVisible())
                ask = d;
        return ask != nullptr;
    }));
    for (QPushButton* button : ask->findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Remove Duplicates"))
            button->click();
    await(std::move(dedupe));
    EXPECT_EQ(lastMessage(), "No duplicates found.");
}

} // namespace
