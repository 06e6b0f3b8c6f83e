/*
 * Drives the printer section of the settings screen with real clicks and key presses against a
 * fake printer on a local port. The fixture overrides the network printer provider when it starts
 * the container, so jobs reach the fake, where the tests count closed connections and compare
 * bytes. Work runs asynchronously: a click starts it, and a test runs the event loop until the
 * section is no longer busy before reading the message, the success flag and the stored address.
 */
#include "support/core/signed_in_store.h"

#include "fakes/fake_printer.h"
#include "providers/pos/pos_settings.h"
#include "providers/pos/receipt_printer.h"
#include "screens/settings/receipt_printer_section.h"
#include "support/wait.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace std::chrono_literals;
using settings::ReceiptPrinterSection;

namespace {

class PrinterSection : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        // The fake's port is known only at run time, so the override is built here. It has to be
        // in place before the section is made from the container.
        start({state::overrideWithValue(networkPrinterProvider, NetworkPrinter({fake.port(), 300ms, 300ms}))});
        section = std::make_unique<ReceiptPrinterSection>(*container);
        section->resize(600, 700);
        section->show();
    }
    void TearDown() override
    {
        // The section was built from the container, so it goes before the base class takes the
        // device down.
        section.reset();
        SignedInStore::TearDown();
    }
    QPushButton* button(const QString& text)
    {
        for (QPushButton* candidate : section->findChildren<QPushButton*>())
            if (candidate->text() == text)
                return candidate;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    QCheckBox* toggle(const QString& text)
    {
        for (QCheckBox* candidate : section->findChildren<QCheckBox*>())
            if (candidate->text() == text)
                return candidate;
        ADD_FAILURE() << "no switch " << text.toStdString();
        return nullptr;
    }
    void type(const QString& text)
    {
        // Key presses add to the text already there, so the field is emptied first. Unlike
        // setText, they also make the field emit textEdited, as a user's typing does.
        section->addressField()->clear();
        QTest::keyClicks(section->addressField(), text);
    }
    bool finished() { return test::processUntil([&] { return !section->isBusy(); }, 5000); }

    fakes::FakePrinter fake;
    std::unique_ptr<ReceiptPrinterSection> section;
};

TEST_F(PrinterSection, ATypedAddressIsUsedAtOnceAndStoredTrimmed)
{
    type("  127.0.0.1 ");
    QTest::mouseClick(button("Test print"), Qt::LeftButton);
    // Holds without running the event loop, so the section must turn busy inside the click itself.
    // That is what closes the gap in which a second press could start another job.
    EXPECT_TRUE(section->isBusy());
    EXPECT_TRUE(section->findChild<QProgressBar*>()->isVisible());
    for (const QString text : {"Check connection", "Test print", "Open drawer"})
        EXPECT_FALSE(button(text)->isEnabled()) << text.toStdString();
    QTest::mouseClick(button("Check connection"), Qt::LeftButton); // ignored while busy
    ASSERT_TRUE(finished());

    EXPECT_EQ(container->read(receiptPrinterHostProvider), "127.0.0.1");
    EXPECT_EQ(prefs->getString("receipt_printer_host"), "127.0.0.1");
    EXPECT_EQ(section->addressField()->text(), "  127.0.0.1 ") << "the field keeps what was typed";
    EXPECT_EQ(section->message(), "Printer answered.");
    EXPECT_TRUE(section->lastSucceeded());
    // An idle section does not by itself mean the fake has seen the connection close, so the jobs
    // are read only after the count reaches 1.
    ASSERT_TRUE(test::processUntil([&] { return fake.closedCount() == 1; }));
    EXPECT_EQ(fake.jobs().size(), 1) << "the check pressed while busy ran nothing";
    EXPECT_TRUE(fake.jobs()[0].startsWith(QByteArray::fromHex("1b40")));
    EXPECT_FALSE(section->findChild<QProgressBar*>()->isVisible());
    for (const QString text : {"Check connection", "Test print", "Open drawer"})
        EXPECT_TRUE(button(text)->isEnabled()) << text.toStdString();

    QTest::mouseClick(button("Check connection"), Qt::LeftButton);
    EXPECT_FALSE(section->message().has_value()) << "the next check clears the last message when it starts";
    ASSERT_TRUE(finished());
}

TEST_F(PrinterSection, EachCheckShowsItsOutcome)
{
    const QString here = "127.0.0.1";
    const struct {
        const char* name;
        QString address;
        const char* button;
        bool silent;
        bool ok;
        QString message;
        // One entry per expected connection. A connection check connects but sends nothing, hence
        // one empty entry; without an address there is no connection and the list is empty.
        QList<QByteArray> jobs;
    } rows[] = {
        {"drawer", here, "Open drawer", false, true, "Printer answered.", {QByteArray::fromHex("1b700019fa")}},
        {"connection", here, "Check connection", false, true, "Printer answered.", {QByteArray()}},
        {"no address, check", "", "Check connection", false, false, "No printer address set.", {}},
        {"no address, print", "", "Test print", false, false,
            "No printer address set. Add it in Settings \u2192 Printer.", {}},
        {"no answer", here, "Test print", true, false,
            "The printer did not answer at 127.0.0.1. Check it is switched on and on the same wi-fi.", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fakes::FakePrinter printer;
        if (row.silent)
            printer.stopAnswering();
        // The order matters: the section goes before the container it was made from, and the old
        // container before start builds one that points at this row's printer.
        section.reset();
        container = nullptr;
        start({state::overrideWithValue(networkPrinterProvider, NetworkPrinter({printer.port(), 300ms, 300ms}))});
        section = std::make_unique<ReceiptPrinterSection>(*container);
        section->show();
        type(row.address);
        QTest::mouseClick(button(row.button), Qt::LeftButton);
        ASSERT_TRUE(finished());
        EXPECT_EQ(section->lastSucceeded(), row.ok);
        EXPECT_EQ(section->message(), row.message);
        EXPECT_TRUE(test::processUntil([&] { return printer.closedCount() == row.jobs.size(); }));
        // For a silent printer only the number of closed connections is compared, not what it
        // received.
        if (!row.silent) {
            EXPECT_EQ(printer.jobs(), row.jobs);
        }
    }
}

TEST_F(PrinterSection, TheSwitchesShowAndStoreTheirSettings)
{
    // Covers both directions: a value set on the provider shows in a switch that already exists,
    // and a clicked switch reaches the provider and the preferences.
    container->notifier(autoPrintReceiptProvider).set(true);
    EXPECT_TRUE(toggle("Print a receipt automatically")->isChecked());
    toggle("58mm paper")->click();
    EXPECT_TRUE(container->read(receiptPrinter58mmProvider));
    EXPECT_EQ(prefs->getBool("receipt_printer_58mm"), true);
}

TEST_F(PrinterSection, AResultAfterTheSectionHasGoneIsDropped)
{
    type("127.0.0.1");
    QTest::mouseClick(button("Test print"), Qt::LeftButton);
    // Destroys the section while its job is still running. The fake must still see the connection
    // close, and the extra turn of the event loop lets a late result arrive; one that touched the
    // destroyed section could crash here.
    section.reset();
    EXPECT_TRUE(test::processUntil([&] { return fake.closedCount() == 1; }));
    test::processFor(50);
}

} // namespace
