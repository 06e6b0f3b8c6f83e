/*
 * Takes a bar tab's write-off through its two screens: the dialog that collects a reason and note,
 * and the log that lists write-offs and can reinstate them. Log tests put records straight into
 * the repository with keep(), then open the screen and wait for its load to answer. One test runs
 * on a store whose reads can be refused and allowed again while the screen is open. Reinstating
 * goes through a message box, which question() finds among the application's widgets.
 */
#include "screens/bar/bar_tab_write_off_log_screen.h"
#include "screens/bar/write_off_dialog.h"

#include "bar_screen_fixture.h"
#include "platform/deployment_settings.h"
#include "providers/bar/bar_repositories.h"
#include "providers/bar/bar_tab_write_offs_notifier.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/platform_providers.h"
#include "repositories/bar/firestore_bar_tab_write_off_repository.h"
#include "support/refusing_store.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using bar::BarTabWriteOffLogScreen;
using bar::WriteOffDialog;

namespace {

class WriteOffScreens : public BarScreenFixture {
protected:
    // Wraps the fixture's store, so it needs SetUp to have run. The wrapper stays in a member
    // because a test switches the refusals after the container has been built on it.
    void startRefusable()
    {
        // The override below names DocumentStore as its type; left to deduction it would be a
        // pointer to RefusingStore.
        refusing = std::make_shared<RefusingStore>(store);
        startWith({}, {state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, refusing),
                          state::overrideWithValue(deploymentSettingsProvider, platform::DeploymentSettings())});
    }
    // Goes through the container's repository, so the device must be started first.
    void keep(const BarTabWriteOff& writeOff)
    {
        await(container->read(barTabWriteOffRepositoryProvider)->create(writeOff));
    }
    BarTabWriteOffLogScreen* openLog()
    {
        auto* screen = new BarTabWriteOffLogScreen(*container, &window);
        screen->resize(600, 800);
        screen->show();
        return screen;
    }
    static QStringList texts(QWidget* root, const QString& name)
    {
        QStringList out;
        for (QLabel* label : root->findChildren<QLabel*>(name))
            out.append(label->text());
        return out;
    }
    // Looks without waiting, so the box must already be open when the click that asks for it
    // returns. Hidden boxes are skipped, so one dismissed earlier is not mistaken for the next.
    // The second pass finds a box that is embedded and not a window of its own.
    static QMessageBox* question()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        }
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    }
    static QAbstractButton* buttonOf(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    std::shared_ptr<RefusingStore> refusing;
};

TEST_F(WriteOffScreens, TheDialogGivesTheReasonAndTheTrimmedNoteKeptTo120Characters)
{
    startWith({});
    DraftOrder tab;
    tab.name = "#D12";
    tab.totalPrice = 1234.5;
    WriteOffDialog dialog(tab, &window);
    EXPECT_EQ(dialog.findChild<QLabel*>("writeOffSummary")->text(), "\"#D12\" \u2014 \u00A31,234.50");
    EXPECT_EQ(dialog.reasons()->checkedId(), int(WriteOffReason::complimentary));
    EXPECT_EQ(dialog.reasons()->buttons().size(), 5);
    // The button ids are the enum's own values, so a reason is picked by its value and not by its
    // place on screen.
    dialog.reasons()->button(int(WriteOffReason::customerLeft))->click();
    dialog.note()->setPlainText("   ");
    dialog.writeOffButton()->click();
    ASSERT_TRUE(dialog.result());
    EXPECT_EQ(dialog.result()->reason, WriteOffReason::customerLeft);
    EXPECT_EQ(dialog.result()->note, "") << "only spaces is no note";

    WriteOffDialog limited(tab, &window);
    // The text is set by code, with no keys pressed, so the limit has to hold for text that
    // arrives all at once, as a paste does.
    limited.note()->setPlainText(QString(130, u'x'));
    EXPECT_EQ(limited.note()->toPlainText().size(), WriteOffDialog::kNoteLimit);
    limited.reject();
    EXPECT_FALSE(limited.result()) << "closed without Write Off gives nothing";
}

TEST_F(WriteOffScreens, TheLogShowsEachSectionAndTheReasonWithItsNote)
{
    startWith({});
    // Two gins at 4.50 make the total of 9 given at the end.
    BarTabWriteOff noted = BarTabWriteOff::create({{"Gin", 2, 4.5, QString("v1")}}, WriteOffReason::complimentary,
        QString("birthday"), "Ann", 9);
    BarTabWriteOff plain = BarTabWriteOff::create({}, WriteOffReason::staffError, {}, "Bob", 0);
    // Set a minute apart so that the order is certain: the later write-off is expected first in
    // the list.
    plain.writtenOffAt = noted.writtenOffAt.addSecs(-60);
    for (const BarTabWriteOff& w : {noted, plain})
        keep(w);
    BarTabWriteOffLogScreen* log = openLog();
    // Page 0 is the one showing until the load answers, so any other page means it has.
    ASSERT_TRUE(processUntil([&] { return log->body()->currentWidget() != log->body()->widget(0); }));
    EXPECT_EQ(texts(log, "writeOffSection"), QStringList{"Written off (2)"});
    // The dash and note follow the reason only where there is a note.
    EXPECT_EQ(texts(log, "writeOffReason"), (QStringList{"Complimentary \u2014 birthday", "Staff error / opened in error"}));
    EXPECT_EQ(log->findChildren<QPushButton*>("reinstateButton").size(), 2);

    // Only reinstated ones: just that section, without buttons.
    await(container->read(barTabWriteOffRepositoryProvider)->markReinstated(noted.id, now));
    await(container->read(barTabWriteOffRepositoryProvider)->markReinstated(plain.id, now));
    // Deleting the screen also takes it out of the window's children, so TearDown won't delete it
    // again.
    delete log;
    log = openLog();
    ASSERT_TRUE(processUntil([&] { return texts(log, "writeOffSection") == QStringList{"Reinstated (2)"}; }))
        << "the log loads again when opened";
    EXPECT_TRUE(log->findChildren<QPushButton*>("reinstateButton").isEmpty());
}

TEST_F(WriteOffScreens, ReinstatingAsksFirstAndAFailedLoadOffersRetry)
{
    startRefusable();
    const BarTabWriteOff empty = BarTabWriteOff::create({}, WriteOffReason::other, {}, "Cy", 0);
    keep(empty);
    // The record is kept first, and only this collection is refused, so the failure seen is that
    // of the log's own load.
    refusing->refuseReads(FirestoreBarTabWriteOffRepository::kCollection);
    BarTabWriteOffLogScreen* log = openLog();
    ASSERT_TRUE(processUntil([&] { return log->retryButton()->isVisible(); }));
    EXPECT_EQ(log->errorText()->text(), "Failed to load write-offs: " + RefusingStore::kRefusedRead);

    // An empty name lifts the refusal, and the retry then finds the one record.
    refusing->refuseReads({});
    log->retryButton()->click();
    ASSERT_TRUE(processUntil([&] { return log->findChildren<QPushButton*>("reinstateButton").size() == 1; }));

    // Dismissed: nothing happens.
    log->findChild<QPushButton*>("reinstateButton")->click();
    QMessageBox* box = question();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "\"Cy\" will be recreated as an open bar tab with all its original items.");
    box->reject();
    // Lets anything queued by the dismissal run before checking that no tab was made.
    QTest::qWait(0);
    EXPECT_TRUE(container->read(barTabsProvider).valueOr({}).isEmpty());

    // The button is looked up again, not held in a variable, so the test doesn't depend on the
    // list keeping the same widgets.
    log->findChild<QPushButton*>("reinstateButton")->click();
    box = question();
    ASSERT_TRUE(box);
    buttonOf(box, "Reinstate")->click();
    // The section changes only after the store has answered, so waiting for it comes before the
    // tabs are read.
    ASSERT_TRUE(processUntil([&] { return texts(log, "writeOffSection") == QStringList{"Reinstated (1)"}; }));
    const QList<DraftOrder> tabs = container->read(barTabsProvider).valueOr({});
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_EQ(tabs[0].tabName, "Cy");
    QStringList messages;
    // Messages are searched from the window, not the log, and by content, as others may be showing
    // too.
    for (QLabel* label : window.findChildren<QLabel*>("transientMessage"))
        messages.append(label->text());
    EXPECT_TRUE(messages.contains("\"Cy\" reinstated"));
}

} // namespace
