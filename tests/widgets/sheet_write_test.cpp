/*
 * Follows a write started from a dialog to each of its endings: success accepts the sheet, failure
 * leaves it open with a message and a usable button, and failure after the sheet is gone goes to
 * the crash log and the background failures provider. Each row builds its own container, window
 * and sheet, starts a delayed write, lets events run, then checks both the places that should have
 * changed and those that should not.
 */
#include "widgets/sheet_write.h"

#include "platform/crash_log.h"
#include "platform/error.h"
#include "providers/background_failures.h"
#include "state/provider_container.h"
#include "support/wait.h"
#include "widgets/busy_button.h"
#include "widgets/container_of.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using namespace std::chrono_literals;

namespace {

// Suspends before it succeeds or throws, so the outcome arrives through the event loop after
// startSheetWrite has returned. That gap is what allows the sheet to be deleted first.
QCoro::Task<> writeLater(bool fails)
{
    co_await QCoro::sleepFor(50ms);
    if (fails)
        throw Error(QStringLiteral("The disk is full."));
}

QStringList messagesOver(const QWidget& window)
{
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>(QStringLiteral("transientMessage")))
        texts.append(label->text());
    return texts;
}

} // namespace

TEST(SheetWrite, SettlesTheSheetByTheOutcomeAndReportsWhatNobodyCanSeeAnyMore)
{
    platform::CrashLog::init();
    const struct {
        const char* name;
        bool fails;
        bool closedFirst;
    } rows[] = {
        {"a write that is done closes the sheet", false, false},
        {"a failed write leaves it open to try again", true, false},
        {"a failed write after the sheet closed is logged and reported", true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        state::ProviderContainer container;
        QWidget window;
        ui::attachContainer(&window, &container);
        // The QPointer turns null when the dialog is deleted, so the later check can tell whether
        // the sheet still exists.
        QPointer<QDialog> sheet = new QDialog(&window);
        auto* busy = new ui::BusyButton(QStringLiteral("Save"), sheet);
        busy->setBusy(true);
        bool accepted = false;
        QObject::connect(sheet, &QDialog::accepted, [&] { accepted = true; });
        // The action name differs between the row that closes first and the other two (test-save-1
        // against test-save-0), so an entry logged for one kind is not mistaken for the other.
        const QString action = QStringLiteral("test-save-%1").arg(row.closedFirst);
        ui::startSheetWrite(sheet, busy, writeLater(row.fails), QStringLiteral("Save failed"), action);
        if (row.closedFirst)
            delete sheet;
        // Has to run past the 50 ms sleep in writeLater, or the checks would look before there is
        // an outcome.
        processFor(200);

        const QString log = platform::CrashLog::readOrNull().value_or(QString());
        if (row.closedFirst) {
            EXPECT_TRUE(log.contains(action) && log.contains(QStringLiteral("The disk is full."))) << log.toStdString();
            EXPECT_EQ(container.read(backgroundFailuresProvider).message, "Save failed: The disk is full.");
            continue;
        }
        ASSERT_TRUE(sheet);
        EXPECT_EQ(accepted, !row.fails);
        // After a success the button stays busy, so the expected value is the opposite of the
        // failure flag.
        EXPECT_EQ(busy->isBusy(), !row.fails) << "a failure releases the button";
        EXPECT_EQ(messagesOver(window),
            row.fails ? QStringList{QStringLiteral("Save failed: The disk is full.")} : QStringList());
        EXPECT_FALSE(log.contains(action)) << "what the sheet shows is not logged";
        EXPECT_EQ(container.read(backgroundFailuresProvider).sequence, 0) << "nor reported again";
    }
}
