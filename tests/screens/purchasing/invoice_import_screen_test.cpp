/*
 * Drives the invoice import wizard as a user would: titles and help, the six steps, taking in a
 * file or pasted text, and closing. The tests click real widgets and then read the result either
 * from the session's state or from what the widgets show, so both directions between screen and
 * session are exercised. Work that finishes later, such as reading a file or closing a tab, is
 * waited for with processUntil, while clicks and session updates are checked straight afterwards.
 * The fixture holds one supplier, one router and at most one screen at a time.
 */
#include "screens/purchasing/invoice_import/invoice_import_screen.h"

#include "registry/application_areas.h"
#include "models/app_tab.h"
#include "models/purchasing/invoice_import_draft.h"
#include "models/suppliers/supplier.h"
#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "navigation/router.h"
#include "navigation/routes.h"
#include "providers/area_registry.h"
#include "providers/purchasing/invoice_import_draft_store.h"
#include "providers/purchasing/invoice_import_session.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/purchasing/invoice_import/invoice_drop_zone.h"
#include "screens/purchasing/invoice_import/invoice_intake_section.h"
#include "screens/purchasing/invoice_import/step_controls.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using purchasing::InvoiceImportScreen;

namespace {

// Signs in with a single stored supplier, "s1", and leaves the opening of the screen to the test,
// because the supplier and tab ids differ between tests.
struct InvoiceImportScreenTest : SignedInStore {
    void SetUp() override
    {
        SignedInStore::SetUp();
        for (const QString& box : {InvoiceImportDraft::kBox, QStringLiteral("tab_prefs")})
            await(boxes.open(box));
        start({state::overrideWithValue(areaRegistryProvider, areas)});
        signIn();
        Supplier supplier;
        supplier.id = QStringLiteral("s1");
        supplier.name = QStringLiteral("Speyside Traders");
        await(store->set(collection("suppliers") + "/s1", supplier.toMap()));
        // The stored supplier reaches the provider through the event loop. Without this wait a
        // test could open the screen before the name exists and read a title with nothing after
        // the dash.
        ASSERT_TRUE(processUntil([&] { return container->read(suppliersProvider).size() == 1; }));
        router.setState({.authStatus = AuthStatus::loggedIn});
    }
    void TearDown() override
    {
        // The screen was given the container and the router's address, so it goes before the base
        // class tears down. Deleting a null pointer does nothing, which covers a test that never
        // opened one.
        delete screen;
        SignedInStore::TearDown();
    }
    // Overwrites the screen pointer without deleting the old screen, so a test that opens a second
    // one must delete the first itself. An empty tabId means the wizard is not shown in a tab.
    InvoiceImportScreen* open(const QString& supplierId, const QString& tabId = {})
    {
        screen = new InvoiceImportScreen(*container, &router, supplierId, tabId);
        screen->resize(900, 700);
        screen->show();
        return screen;
    }
    InvoiceImportSession& session() { return screen->session(); }
    // One line with nothing but a name is enough to enable Continue on the first step.
    void giveLines()
    {
        session().update([](InvoiceImportState& s) { s.lines = {InvoiceLine{.productName = QStringLiteral("Gin")}}; });
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed, and its buffered bytes written out, when the local QFile is
        // destroyed on return, so the caller gets the path of a complete file.
        return file.fileName();
    }

    // Must stay declared above the router, whose initializer reads it. The same registry also
    // overrides the provider in SetUp, so the screen and the routes agree on the areas.
    std::shared_ptr<const AreaRegistry> areas = applicationAreas();
    navigation::Router router{routeTableOf(areas)};
    InvoiceImportScreen* screen = nullptr;
};

TEST_F(InvoiceImportScreenTest, TheTitleNamesTheSupplierOrNothingAndTheHelpOpens)
{
    open("s1");
    EXPECT_EQ(screen->title(), "Import Invoice \u2014 Speyside Traders");
    screen->helpButton()->click();
    QDialog* help = screen->findChild<QDialog*>();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->windowTitle(), "Invoice Import");
    delete help;
    // Needed before the second open(), which would otherwise drop the only pointer to this screen.
    delete screen;
    open("missing");
    // An id with no supplier behind it leaves the dash and its trailing space in the title, and
    // the wizard still builds its steps.
    EXPECT_EQ(screen->title(), "Import Invoice \u2014 ");
    EXPECT_EQ(screen->stepTitle(0), "File & Template") << "the wizard still works";
}

TEST_F(InvoiceImportScreenTest, TheStepperFollowsTheStepsWithContinueGreyedUntilThereAreLines)
{
    open("s1");
    const QStringList titles{"File & Template", "PO Link (optional)", "Price Review \u2014 no changes",
        "Lines Needing Action \u2014 All matched", "Stock Receipt \u2014 no lines", "Confirm & Commit"};
    for (int i = 0; i < InvoiceImportScreen::kSteps; ++i)
        EXPECT_EQ(screen->stepTitle(i), titles[i]);
    // Shown with their "&" as "&", not as a shortcut's underline.
    EXPECT_EQ(screen->findChild<QToolButton*>("stepHeader0")->text(), "File && Template");
    EXPECT_EQ(screen->findChild<QToolButton*>("stepHeader5")->text(), "Confirm && Commit");
    purchasing::StepControls* first = screen->controls(0);
    EXPECT_TRUE(first->continueButton()->isVisible());
    EXPECT_FALSE(first->continueButton()->isEnabled());
    EXPECT_FALSE(first->backButton()->isVisible());
    EXPECT_TRUE(screen->intake()->isVisible());

    // The session update alone enables the button; nothing asks the screen to refresh.
    giveLines();
    EXPECT_TRUE(first->continueButton()->isEnabled());
    // Two clicks on the same step 0 button. The first moves from step 0 to step 1, and the second
    // must be ignored, or a fast double click would skip the optional order step.
    first->continueButton()->click();
    first->continueButton()->click();
    EXPECT_EQ(session().state().currentStep, 1) << "the hidden step's controls do nothing more";
    screen->controls(1)->continueButton()->click();
    EXPECT_EQ(session().state().currentStep, 2);
    EXPECT_FALSE(screen->intake()->isVisible());
    EXPECT_TRUE(screen->stepShowsComplete(1));
    EXPECT_TRUE(screen->stepShowsActive(2));
    EXPECT_FALSE(screen->stepShowsActive(3));

    // Headers only lead backwards here: from step 2, header 4 is ignored while header 0 is
    // followed.
    screen->stepHeader(4)->click();
    EXPECT_EQ(session().state().currentStep, 2) << "a later header does nothing";
    screen->stepHeader(0)->click();
    EXPECT_EQ(session().state().currentStep, 0);
    // A step past the end is held to the last one: 9 becomes 5, which is why Back then lands on 4.
    session().setStep(9);
    EXPECT_FALSE(screen->controls(5)->continueButton()->isVisible());
    EXPECT_TRUE(screen->controls(5)->backButton()->isEnabled());
    screen->controls(5)->backButton()->click();
    EXPECT_EQ(session().state().currentStep, 4);
}

TEST_F(InvoiceImportScreenTest, TheIntakeSwitchesModesAndTakesTheFirstDroppedFile)
{
    open("s1");
    purchasing::InvoiceIntakeSection* intake = screen->intake();
    EXPECT_EQ(intake->dropZone()->shownText(), "Drop CSV, Excel, or PDF here, or tap to browse");
    EXPECT_TRUE(intake->fileChoice()->isChecked());

    // The drag and drop events keep only a pointer to this object, so it has to outlive both of
    // them.
    QMimeData mime;
    // Two files are dropped together, and the checks on the name and the preview rows show that
    // only the first is loaded.
    mime.setUrls({QUrl::fromLocalFile(writeFile("first.csv", "Gin,9\n")), QUrl::fromLocalFile(writeFile("second.csv", "Rum,8\n"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(intake->dropZone(), &enter);
    EXPECT_TRUE(intake->dropZone()->isDragging());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the drop before it returns, so the dragging flag can be checked at once.
    // The file itself is read later, hence the wait below.
    QApplication::sendEvent(intake->dropZone(), &drop);
    EXPECT_FALSE(intake->dropZone()->isDragging());
    ASSERT_TRUE(processUntil([&] { return session().state().fileLoaded(); }));
    EXPECT_EQ(session().state().fileName, "first.csv");
    EXPECT_EQ(session().state().previewRows, (QList<QStringList>{{"Gin", "9"}}));
    EXPECT_EQ(intake->dropZone()->shownText(), "first.csv");
    EXPECT_EQ(screen->stepTitle(0), "File: first.csv");

    // Switching the mode discards the loaded file, so an invoice chosen one way cannot linger
    // while the other way is on show.
    intake->pasteChoice()->click();
    EXPECT_FALSE(session().state().fileLoaded());
    EXPECT_TRUE(intake->pasteBox()->isVisible());
    EXPECT_FALSE(intake->dropZone()->isVisible());
    EXPECT_FALSE(intake->loadPastedButton()->isEnabled());
    // Pasted cells are separated by tabs, as when copied from a spreadsheet. Any text in the box
    // enables the load button, and the result carries a made-up file name.
    intake->pasteBox()->setPlainText(QStringLiteral("Gin\t9\nRum\t8"));
    ASSERT_TRUE(intake->loadPastedButton()->isEnabled());
    intake->loadPastedButton()->click();
    ASSERT_TRUE(processUntil([&] { return session().state().fileLoaded(); }));
    EXPECT_EQ(screen->stepTitle(0), "File: pasted_text.csv");

    intake->fileChoice()->click();
    EXPECT_EQ(intake->dropZone()->shownText(), "Drop CSV, Excel, or PDF here, or tap to browse");

    QFileDialog* picker = intake->pickFile();
    EXPECT_EQ(picker->nameFilters(), QStringList{"Invoices (*.csv *.xlsx *.xls *.pdf)"});
    picker->selectFile(writeFile("broken.pdf", "not a pdf"));
    // Emitting the signal stands in for the user's choice, so no real interaction with the dialog
    // is needed. reject() then only closes it.
    emit picker->fileSelected(dir.filePath("broken.pdf"));
    picker->reject();
    // Reading fails on bytes that are not a PDF, and the failure arrives later as a message in the
    // section instead of stopping the wizard.
    ASSERT_TRUE(processUntil([&] { return !intake->messageText().isEmpty(); }));
    EXPECT_EQ(intake->messageText(), "Could not read the invoice: The PDF could not be read.");
}

TEST_F(InvoiceImportScreenTest, ClosingWritesAWaitingDraftAndClosesTheTabOrLeavesTheRoute)
{
    TabManagerNotifier& tabs = container->notifier(tabManagerProvider);
    tabs.openOrFocus(QStringLiteral("/suppliers/s1/invoice-import"));
    QString tabId;
    // The tab's id is looked up by its path, because the screen needs the id in order to rename
    // and close its own tab.
    for (const AppTab& tab : tabs.state().tabs)
        if (tab.path == "/suppliers/s1/invoice-import")
            tabId = tab.id;
    ASSERT_FALSE(tabId.isEmpty());
    open("s1", tabId);
    const QString named = "Import Invoice \u2014 " + session().supplier()->name;
    EXPECT_TRUE(processUntil([&] { return tabs.state().tab(tabId) && tabs.state().tab(tabId)->title == named; }))
        << "told apart from the picker's \"Invoice Import\" and another supplier's import";
    session().update([](InvoiceImportState& s) {
        s.extraction = InvoiceExtractResult{.lines = {{QStringLiteral("Gin"), {}, 60, 1, {}, {}, {}, {}, {}}}};
        s.lines = {InvoiceLine{.productName = QStringLiteral("Gin")}};
    });
    // Leaves a draft waiting to be written. closeWizard() follows immediately, so the draft found
    // further down shows that closing does not lose it.
    session().saveDraftSoon();
    screen->closeWizard();
    ASSERT_TRUE(processUntil([&] { return !tabs.state().tab(tabId); }));
    delete screen;
    // TearDown deletes this pointer again, so it must not keep pointing at the deleted screen.
    screen = nullptr;
    EXPECT_TRUE(await(container->read(invoiceImportDraftStoreProvider)->load("s1", kStoreId)));

    // Built by the router, as the route's builder does without a tab.
    router.go(QStringLiteral("/suppliers/s1/invoice-import"));
    const auto match = navigation::matchRoute(router.routes(), router.location());
    ASSERT_TRUE(match && match->route->builder);
    const QVariant none;
    // The cast gives null if the route builds some other widget. The result goes into the
    // fixture's pointer so that TearDown deletes it.
    screen = qobject_cast<InvoiceImportScreen*>(match->route->builder({*match, none, *container, router}));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->session().supplierId(), "s1");
    screen->closeWizard();
    // With no tab to close, leaving the wizard moves the router to the supplier's own page.
    EXPECT_EQ(router.location(), "/suppliers/s1");
}

} // namespace
