/*
 * Drives the till's receipt screen through its own buttons and labels, then reads the results from
 * the fakes around it: bytes at a loopback printer, records in the embedded store, requests at a
 * local HTTP server and files handed to the launcher. Sales start as journals and become a
 * PaidSale, which the tests pass to open() or to a route. Most tests share one fixture, where
 * provider settings and the printer address are set first when they must affect opening, and an
 * action is followed by a wait until the screen is no longer busy. One table-driven test compares
 * the screen, slip, PDF, e-mail, display block and settlement line for the same sales. The last
 * test runs in the full shell, to see what closing a receipt leaves behind.
 */
#include "screens/pos/receipt_screen.h"

#include "screens/pos/help/pos_receipt_help.h"

#include "app/main_window.h"
#include "app/ravelin_app.h"
#include "fakes/escpos_decoder.h"
#include "fakes/fake_printer.h"
#include "fakes/raw_http_server.h"
#include "models/documents/email_outbox_entry.h"
#include "models/pos/pos_cart.h"
#include "models/pos/pos_settlement.h"
#include "models/pos/sale_journal.h"
#include "navigation/page_context.h"
#include "navigation/route_declaration.h"
#include "navigation/router.h"
#include "navigation/routes.h"
#include "platform/cloud/https_cloud_functions.h"
#include "platform/file_storage/local_file_storage.h"
#include "providers/accounts/staff_providers.h"
#include "providers/area_registry.h"
#include "providers/branding_provider.h"
#include "providers/device_providers.h"
#include "providers/kernel_settings.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_settings.h"
#include "providers/pos/receipt_actions.h"
#include "providers/pos/receipt_printer.h"
#include "providers/pos/till_receipt_document.h"
#include "providers/shell/tab_manager_provider.h"
#include "registry/application_areas.h"
#include "screens/pos/till_fixture.h"
#include "screens/shell/content_area.h"
#include "screens/shell/shell_screen.h"
#include "services/documents/email_service.h"
#include "services/pos/receipt_layouts.h"
#include "support/core/paid_sales.h"
#include "support/core/signed_in_store.h"
#include "support/pdf_pages.h"
#include "support/wait.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "utils/pos/till_documents.h"
#include "widgets/busy_button.h"
#include "widgets/email_address_dialog.h"
#include "widgets/scannable_qr_card.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace std::chrono_literals;
using ui::EmailAddressDialog;
using pos::PosReceiptScreen;
using ravelin::fakes::RawHttpServer;
using ravelin::fakes::ReceivedRequest;
using ravelin::fakes::ScriptedReply;
using test::processUntil;
using test::renderPdf;

namespace {

// Shared by the sales built here, so the outbox ids derived from it are the same from one sale to
// the next. Tests that e-mail more than once have to allow for a record already being there.
const QString kOrderId = QStringLiteral("gid://shopify/Order/1001");

// A till sale paid in cash as its journal holds it once done: `amount` charged, the tip
// included.
PaidSale cashSale(qint64 amount, qint64 tendered, qint64 tip = 0, PosPaymentMethod method = PosPaymentMethod::cash)
{
    // The tip is taken back out of `amount` to give the subtotal: 1100 with a tip of 100 is stored
    // as 1000 plus 100. Change is not stored; it follows from what was tendered, so 2000 against
    // 1100 gives 900.
    SaleJournal journal;
    journal.saleKey = QStringLiteral("sale-1");
    journal.args.subtotalPence = amount - tip;
    journal.args.tipPence = tip;
    journal.method = method;
    journal.tenderedPence = tendered;
    journal.order.orderName = QStringLiteral("#1001");
    journal.order.orderId = kOrderId;
    return PaidSale::fromJournal(journal);
}

// A customer without an e-mail address is passed as nullopt, which is how a test reaches the path
// that has to ask for one.
LoyaltyAccount account(std::optional<QString> email, qint64 points = 120)
{
    LoyaltyAccount a;
    a.customerId = QStringLiteral("gid://shopify/Customer/7");
    a.customerName = QStringLiteral("Ann Lee");
    a.customerEmail = std::move(email);
    a.pointsBalance = points;
    return a;
}

// A signed-in till whose receipt printer is a loopback fake and whose outbox is the
// embedded store, its sending function a local stand-in.
class ReceiptScreenTest : public test::SignedInStore {
protected:
    // The order matters: the overrides go in with start(), and signing in and setting the branding
    // come after it because they work on the container. The fakes are members, so their ports
    // exist before this runs.
    void SetUp() override
    {
        SignedInStore::SetUp();
        // Holds its own copy of `auth` and asks it for a token at each call, so it can be built
        // before signIn() and still deliver the token of the user signed in later.
        const platform::IdTokenSource tokens = [auth = auth](bool refresh) { return auth->idToken(refresh); };
        start({state::overrideWithValue(networkPrinterProvider, NetworkPrinter({printer.port(), 300ms, 300ms})),
            state::overrideWithValue(clockProvider, std::function<QDateTime()>([this] { return now; })),
            state::overrideWithValue<std::shared_ptr<platform::FileStorage>>(
                fileStorageProvider, std::make_shared<platform::LocalFileStorage>(dir.filePath("files"))),
            state::overrideWithValue<std::shared_ptr<platform::CloudFunctions>>(cloudFunctionsProvider,
                std::make_shared<platform::HttpsCloudFunctions>(server.baseUrl().toString(), network, tokens))});
        signIn();
        // The shop name ends up in the e-mail subjects that the tests compare word for word.
        container->notifier(brandingProvider).set({.shopName = QStringLiteral("Kestrel Spirits")});
        router.setState({.authStatus = AuthStatus::loggedIn});
    }
    void TearDown() override
    {
        // The screen was built on the container, so it has to be gone before the base fixture's
        // teardown runs.
        screen.reset();
        SignedInStore::TearDown();
    }
    // Replaces the screen from an earlier call, so a pointer returned before is dead after the
    // next one. The new screen is constructed before the old one is destroyed, and both work on
    // the same container; settings and outbox records therefore carry over between calls.
    PosReceiptScreen* open(PaidSale args)
    {
        screen = std::make_unique<PosReceiptScreen>(*container, router, std::move(args));
        screen->resize(700, 900);
        screen->show();
        return screen.get();
    }
    // Left out of SetUp because having no address is a case of its own. Until this is called, the
    // fake printer listens but the till does not know where it is.
    void setPrinterHost() { container->notifier(receiptPrinterHostProvider).set(QStringLiteral("127.0.0.1")); }
    // Gives the same empty string for a label that is missing, hidden or blank, so an expected ""
    // means the user sees no such text. Visibility is judged relative to the screen, so a label
    // inside a hidden section counts as hidden too.
    QString shown(const char* name) const
    {
        auto* label = screen->findChild<QLabel*>(QLatin1String(name));
        return label && label->isVisibleTo(screen.get()) ? label->text() : QString();
    }
    // Collects the message labels that exist at this moment, not just the newest. Tests that act
    // several times on one screen therefore read last(), while a comparison with a whole list also
    // proves that nothing else was said.
    QStringList messages() const
    {
        QStringList out;
        for (const QLabel* label : screen->findChildren<QLabel*>("transientMessage"))
            out.append(label->text());
        return out;
    }
    // True at once if nothing is running, so it has to follow a click that has already made the
    // screen busy; called earlier, it would prove nothing.
    bool idle() { return processUntil([&] { return !screen->isBusy(); }); }
    // Tests for a record that should not exist look for its "to" field instead of comparing the
    // whole map.
    QVariantMap outbox(const QString& id) { return test::await(store->get(collection("email_outbox/" + id))).data; }
    // Counts only requests to the send function, so other traffic to the same server does not
    // disturb the figure. Together with the outbox it separates "written" from "sent".
    int sends() const
    {
        int count = 0;
        for (const ReceivedRequest& request : server.received())
            count += request.path().contains(EmailService::kSendFunction);
        return count;
    }
    // Waits for the dialog, which need not be open when the click returns, and gives nullptr if it
    // does not appear. Callers assert on that before touching the field.
    EmailAddressDialog* dialog() { return processUntil([&] { return screen->addressDialog() != nullptr; }) ? screen->addressDialog() : nullptr; }

    fakes::FakePrinter printer;
    QNetworkAccessManager network;
    // Accepts whatever it is sent and does nothing with it. No record is moved on to sent by this
    // reply, which is what lets a repeated e-mail meet a record that is still queued.
    RawHttpServer server {[](const ReceivedRequest&) { return ScriptedReply::json(200, "{}"); }};
    navigation::Router router{routeTableOf(applicationAreas())};
    // Declared last so that it is destroyed first, while the router it was given still exists.
    std::unique_ptr<PosReceiptScreen> screen;
};

TEST_F(ReceiptScreenTest, TheReceiptCardShowsTheSaleWithoutTheTipAndTheChangeOnlyForCash)
{
    struct Row {
        const char* name;
        PaidSale args;
        QString saleTotal, gratuity, totalCharged, changeDue;
    };
    // Nothing is tendered on a card, so a change figure worked out regardless of the method would
    // be 0 less 1100; the row expects no change line at all.
    const PaidSale card = cashSale(1100, 0, 100, PosPaymentMethod::externalCard);
    // In the first row 1100 is charged, of which 100 is tip, leaving a sale total of £10.00; 2000
    // handed over gives £9.00 back. The second row has neither tip nor change, and both lines must
    // disappear instead of showing £0.00.
    const Row rows[] = {
        {"cash with a tip and change", cashSale(1100, 2000, 100), "£10.00", "£1.00", "£11.00", "£9.00"},
        {"cash handed over exactly", cashSale(1000, 1000), "£10.00", "", "£10.00", ""},
        {"a card never gives change", card, "£10.00", "£1.00", "£11.00", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        open(row.args);
        EXPECT_EQ(shown("orderName"), "#1001");
        EXPECT_EQ(shown("saleTotal"), row.saleTotal);
        EXPECT_EQ(shown("gratuity"), row.gratuity);
        EXPECT_EQ(shown("totalCharged"), row.totalCharged);
        EXPECT_EQ(shown("changeDue"), row.changeDue);
    }
    // The screen left open by the loop is the last row's, the card sale, so these two lines depend
    // on that row staying last.
    EXPECT_EQ(shown("paymentLabel"), "External Card");
    EXPECT_EQ(shown("methodSubtitle"), "External card terminal");

    screen->findChild<QToolButton*>("helpButton")->click();
    auto* help = screen->findChild<pos::PosReceiptHelp*>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), "Receipt");
    EXPECT_NE(help->findChild<QPushButton*>("gotItButton"), nullptr);
}

// The breakdown covers the £10.00 sale, not the £11.00 charged: 1000 / 1.2 is 833.33, so net is
// £8.33 and the VAT is the remaining £1.67.
TEST_F(ReceiptScreenTest, TheVatBreakdownFollowsTheVatNumberAndLeavesOutTheTip)
{
    open(cashSale(1100, 2000, 100));
    EXPECT_EQ(shown("vatNet"), "") << "no VAT number, no breakdown";
    // Set while the screen is open, so this also checks that the screen follows the setting
    // without being opened again.
    container->notifier(vatNumberProvider).set(QStringLiteral("GB123456789"));
    EXPECT_EQ(shown("vatNet"), "£8.33");
    EXPECT_EQ(shown("vatAmount"), "£1.67");
    EXPECT_EQ(shown("vatTotal"), "£10.00");
    EXPECT_EQ(shown("vatNumber"), "VAT No: GB123456789");
}

TEST_F(ReceiptScreenTest, AutomaticPrintingSendsTheSaleSlipToTheReceiptPrinter)
{
    // Both settings must be in place before open(), since opening the screen is the only trigger
    // here: no button is pressed in this test.
    container->notifier(autoPrintReceiptProvider).set(true);
    setPrinterHost();
    open(cashSale(1100, 2000, 100));
    // Waits for the connection to close as well as for the job, so the slip is decoded after the
    // till has finished with the printer. The screen gets its own wait below, because its message
    // is checked too.
    ASSERT_TRUE(processUntil([&] { return printer.jobs().size() == 1 && printer.closedCount() == 1; }));
    ASSERT_TRUE(idle());
    const fakes::Printout slip = fakes::decodeEscPos(printer.jobs().first());
    EXPECT_TRUE(slip.faults.isEmpty()) << slip.faults.join(", ").toStdString();
    EXPECT_NE(slip.find("Order #1001"), nullptr);
    EXPECT_TRUE(slip.texts().join("\n").contains("11.00"));
    EXPECT_TRUE(slip.texts().join("\n").contains("Cash"));
    EXPECT_TRUE(slip.texts().join("\n").contains("9.00")) << "the change";
    EXPECT_TRUE(slip.endsWithCut);
    EXPECT_EQ(messages(), QStringList{"Receipt printed."}) << "a print that went through says so";
}

TEST_F(ReceiptScreenTest, WithoutAPrinterAddressNothingPrintsByItself)
{
    container->notifier(autoPrintReceiptProvider).set(true);
    open(cashSale(1000, 1000));
    // An absence gives nothing to wait for, so the event loop simply runs for a fixed time in
    // which a print or dialog could have started.
    QTest::qWait(100);
    EXPECT_FALSE(screen->isBusy()) << "no print, and no print dialog";
    EXPECT_TRUE(printer.jobs().isEmpty());
}

TEST_F(ReceiptScreenTest, WithoutAPrinterPrintOpensThePrintDialogForTheReceiptDocument)
{
    open(cashSale(1000, 2000));
    screen->printButton()->click();
    QPrintDialog* dialog = nullptr;
    // The lambda also stores the dialog it finds, so `dialog` is valid once this assertion has
    // passed.
    ASSERT_TRUE(processUntil([&] { return (dialog = screen->findChild<QPrintDialog*>()) && dialog->isVisible(); }));
    EXPECT_TRUE(screen->isBusy()) << "the print runs until the dialog closes";
    dialog->reject();
    ASSERT_TRUE(idle());
    // Closing the dialog is the user's choice, so it is reported neither as a success nor as a
    // failure.
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(printer.jobs().isEmpty());
}

TEST_F(ReceiptScreenTest, APrinterThatRefusesIsReportedAndALateAnswerIsDropped)
{
    setPrinterHost();
    // A print under way when the screen closes finishes without it.
    printer.stopAnswering();
    open(cashSale(1000, 1000));
    screen->printButton()->click();
    EXPECT_TRUE(screen->isBusy());
    screen.reset();
    // Longer than the printer's two 300 ms limits together, 600 ms, so the abandoned print runs
    // out here with the event loop turning. A callback that still used the destroyed screen would
    // show up now, before the second screen exists.
    QTest::qWait(700);

    printer.refuse();
    open(cashSale(1000, 1000));
    screen->printButton()->click();
    EXPECT_TRUE(screen->isBusy());
    EXPECT_FALSE(screen->emailButton()->isEnabled()) << "one action at a time";
    EXPECT_FALSE(screen->moreButton()->isEnabled());
    ASSERT_TRUE(idle());
    // Exactly one message: the refusal of this print, with nothing from the abandoned one. It
    // names the host, so staff can see which address was tried.
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains("127.0.0.1")) << messages().first().toStdString();
    EXPECT_TRUE(screen->printButton()->isEnabled());
}

TEST_F(ReceiptScreenTest, AGiftCardSoldIsShownAsACodeAndPrintedForTheCustomer)
{
    setPrinterHost();
    PaidSale args = cashSale(2500, 2500);
    args.giftCardCode = QStringLiteral("ABCD1234EFGH5678");
    args.giftCardIssuedPence = 2500;
    // The tags must come out on paper as typed. A name treated as markup would lose them, and the
    // "For Ann <b>Lee</b>" check below would fail.
    args.customerName = QStringLiteral("Ann <b>Lee</b>");
    open(args);
    EXPECT_EQ(shown("giftCardTitle"), "Gift card — £25.00");
    auto* qr = screen->findChild<ui::ScannableQrCard*>();
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->code(), args.giftCardCode);
    EXPECT_EQ(qr->copyButton(), nullptr);
    EXPECT_EQ(shown("vatTotal"), "") << "no VAT number set";

    screen->printGiftCardButton()->click();
    ASSERT_TRUE(processUntil([&] { return printer.jobs().size() == 1 && printer.closedCount() == 1; }));
    ASSERT_TRUE(idle());
    const QString printed = fakes::decodeEscPos(printer.jobs().first()).texts().join("\n");
    // The slip carries the code in the grouped form made by spacedCode(), while the QR card above
    // holds it unspaced.
    EXPECT_TRUE(printed.contains(spacedCode(args.giftCardCode))) << printed.toStdString();
    EXPECT_TRUE(printed.contains("For Ann <b>Lee</b>"));
    EXPECT_TRUE(printed.contains("25.00"));
    EXPECT_EQ(messages(), QStringList{"Gift card printed."});

    // Issued without a code to hand over: nothing to print.
    args.giftCardCode.clear();
    open(args);
    EXPECT_EQ(shown("giftCardHint"), "Issued and emailed to the customer.");
    EXPECT_EQ(screen->printGiftCardButton(), nullptr);
    EXPECT_EQ(screen->findChild<ui::ScannableQrCard*>(), nullptr);

    // Found again in the store after the till lost its code: named by its last characters.
    args.giftCardLastCharacters = QStringLiteral("wxyz");
    open(args);
    EXPECT_EQ(shown("giftCardHint"),
        "Issued and emailed to the customer. This till does not have its code: it is card •••• wxyz in Shopify Admin "
        "(Products → Gift cards).");
    EXPECT_EQ(screen->printGiftCardButton(), nullptr);
}

TEST_F(ReceiptScreenTest, TheReceiptGoesToTheOutboxOnceAndASecondAddressHasItsOwnRecord)
{
    // The staff member chosen here is the name the outbox record gives for who asked for the
    // e-mail.
    container->notifier(currentAppUserProvider).select(AppUser {.id = "u-sam", .name = "Sam"});
    PaidSale args = cashSale(1100, 2000, 100);
    args.loyaltyAccount = account(QStringLiteral("ann@example.com"));
    open(args);
    EXPECT_TRUE(shown("confirmationNotice").contains("ann@example.com"));
    EXPECT_EQ(shown("pointsTotal"), "120 points total");

    screen->emailButton()->click();
    EXPECT_TRUE(screen->isBusy());
    ASSERT_TRUE(idle());
    EXPECT_EQ(messages(), QStringList {"Receipt emailed to ann@example.com"});
    // Built from the order id alone, without the address. That is why a second click finds the
    // same record, and why another address needs an id with a number added.
    const QString id = EmailIds::posReceipt(kOrderId);
    const QVariantMap record = outbox(id);
    const EmailOutboxEntry entry = EmailOutboxEntry::fromJson(id, record);
    EXPECT_EQ(entry.to, QStringList {"ann@example.com"});
    EXPECT_EQ(entry.subject, "Your receipt from Kestrel Spirits (#1001)");
    EXPECT_EQ(entry.category, EmailCategory::posReceipt);
    EXPECT_EQ(entry.relatedType, "shopify_order");
    EXPECT_EQ(entry.relatedId, kOrderId);
    EXPECT_EQ(entry.requestedByName, "Sam");
    const QVariantList attachments = record.value("attachments").toList();
    ASSERT_EQ(attachments.size(), 1);
    // The file name comes from the order name without its "#": "#1001" becomes receipt_1001.pdf.
    EXPECT_EQ(attachments.first().toMap().value("filename"), "receipt_1001.pdf");
    EXPECT_TRUE(QByteArray::fromBase64(attachments.first().toMap().value("base64").toByteArray()).startsWith("%PDF"));
    EXPECT_EQ(sends(), 1);

    // Still queued: the same answer, nothing written or sent again.
    screen->emailButton()->click();
    ASSERT_TRUE(idle());
    EXPECT_EQ(messages().last(), "Receipt emailed to ann@example.com");
    // The message reads the same whether or not something was sent, so the unchanged count is what
    // proves the second click sent nothing.
    EXPECT_EQ(sends(), 1);

    // Another address: asked for, prefilled, and sent under an id of its own.
    screen->moreMenu()->actions().at(0)->trigger();
    EmailAddressDialog* ask = dialog();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->field()->text(), "ann@example.com");
    // The spaces around the address must be trimmed before it is stored and shown. Return is
    // pressed here in place of the send button, so both ways of confirming are covered between the
    // tests.
    ask->field()->setText("  bob@example.com ");
    QTest::keyClick(ask->field(), Qt::Key_Return);
    ASSERT_TRUE(idle());
    EXPECT_EQ(messages().last(), "Receipt emailed to bob@example.com");
    // The plain id counts as the first record, so numbering for other addresses starts at 2.
    EXPECT_EQ(EmailOutboxEntry::fromJson(id, outbox(EmailIds::resend(id, 2))).to, QStringList {"bob@example.com"});
    EXPECT_TRUE(EmailIds::resend(id, 2).endsWith("__r2"));
}

TEST_F(ReceiptScreenTest, EachDifferentAddressHasARecordOfItsOwnAndTheSameAddressFindsItsRecord)
{
    PaidSale args = cashSale(1000, 1000);
    args.loyaltyAccount = account(QStringLiteral("ann@example.com"));
    open(args);
    const QString id = EmailIds::posReceipt(kOrderId);
    // Numbers are given out per new address, not per send: a takes 2, b takes 3, a again finds 2,
    // and c takes 4. The send count therefore goes 1, 2, 2, 3 over four requests.
    const struct {
        const char* address;
        int record; // the resend number it goes under
        int sendsAfter;
    } rows[] = {
        {"a@example.com", 2, 1},
        {"b@example.com", 3, 2},
        {"a@example.com", 2, 2}, // still queued: found, nothing written or sent again
        {"c@example.com", 4, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        screen->moreMenu()->actions().at(0)->trigger();
        EmailAddressDialog* ask = dialog();
        ASSERT_NE(ask, nullptr);
        ask->field()->setText(row.address);
        ask->sendButton()->click();
        ASSERT_TRUE(idle());
        EXPECT_EQ(messages().last(), QStringLiteral("Receipt emailed to ") + row.address);
        EXPECT_EQ(EmailOutboxEntry::fromJson(id, outbox(EmailIds::resend(id, row.record))).to, QStringList {row.address});
        EXPECT_EQ(sends(), row.sendsAfter);
    }
    EXPECT_FALSE(outbox(id).contains("to")) << "the first send's own record is not used for another address";
}

TEST_F(ReceiptScreenTest, AnEmailAlreadySentIsRefusedWithTheWayToAttachItByHand)
{
    PaidSale args = cashSale(1000, 1000);
    args.loyaltyAccount = account(QStringLiteral("ann@example.com"));
    const QString id = EmailIds::posReceipt(kOrderId);
    // Seeded directly as already sent, because the fixture's server never brings a record to that
    // state. It has to be there before the e-mail button is pressed.
    test::await(store->set(collection("email_outbox/" + id), QVariantMap {{"status", "sent"}, {"to", QVariantList {"ann@example.com"}}}));
    open(args);
    screen->emailButton()->click();
    ASSERT_TRUE(idle());
    ASSERT_TRUE(screen->emailFailure()->isVisible());
    EXPECT_EQ(shown("emailFailureText"),
        "Could not email it: That has already been emailed. Use Resend if you need to send it to a different address.");
    // The refusal comes from the stored record, before anything reaches the send function.
    EXPECT_EQ(sends(), 0);

    // The way out offered with the failure: the PDF is written to file storage and opened through
    // the launcher, and the message gives the path so it can be attached by hand.
    screen->emailFailure()->findChild<QPushButton*>("emailFailureShare")->click();
    ASSERT_TRUE(idle());
    ASSERT_EQ(launcher->urls.size(), 1);
    const QString saved = launcher->urls.first().toLocalFile();
    EXPECT_TRUE(saved.endsWith("/receipt_1001.pdf")) << saved.toStdString();
    EXPECT_EQ(messages().last(), "Receipt saved and opened:\n" + saved + "\nAttach it to your email.");
}

TEST_F(ReceiptScreenTest, WithoutACustomerEmailTheAddressIsAskedForAndCancellingSendsNothing)
{
    PaidSale args = cashSale(1000, 1000);
    args.loyaltyAccount = account(std::nullopt);
    open(args);
    EXPECT_EQ(shown("confirmationNotice"), "");
    screen->emailButton()->click();
    EmailAddressDialog* ask = dialog();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->field()->text(), "");
    ask->reject();
    // Cancelling leaves nothing to wait for, so a short fixed pause gives a wrongly started send
    // the time to show itself.
    QTest::qWait(50);
    EXPECT_FALSE(screen->isBusy());
    EXPECT_FALSE(outbox(EmailIds::posReceipt(kOrderId)).contains("to"));

    // Gift card e-mail always asks; a blank address counts as nothing.
    args.giftCardCode = QStringLiteral("ABCD1234EFGH5678");
    // The subject quotes this issued amount, £20.00, and not the total of the sale, which is
    // £10.00 here.
    args.giftCardIssuedPence = 2000;
    open(args);
    screen->emailGiftCardButton()->click();
    ask = dialog();
    ASSERT_NE(ask, nullptr);
    ask->field()->setText("   ");
    ask->sendButton()->click();
    QTest::qWait(50);
    EXPECT_FALSE(screen->isBusy());
    screen->emailGiftCardButton()->click();
    ask = dialog();
    ASSERT_NE(ask, nullptr);
    ask->field()->setText("ann@example.com");
    ask->sendButton()->click();
    ASSERT_TRUE(idle());
    EXPECT_EQ(messages().last(), "Gift card emailed to ann@example.com");
    // The gift card has an outbox id of its own for the same order, so it does not collide with
    // the receipt's record.
    const QVariantMap gift = outbox(EmailIds::giftCard(kOrderId));
    EXPECT_EQ(gift.value("subject"), "Your £20.00 gift card for Kestrel Spirits");
    EXPECT_EQ(gift.value("attachments").toList().value(0).toMap().value("filename"), "gift_card.pdf");
}

// One sale of each kind as its journal holds it once done, with the figures every path
// must show for it.
struct SaleCase {
    const char* name;
    SaleJournal journal;
    qint64 saleTotal, tip, giftCardTender, charged, tendered, change, vatNet, vat, vatGross;
};

using test::soldLine;

// Puts kOrderId on each journal, so the cases share one order and one receipt record in the
// outbox.
SaleJournal journalOf(QList<DraftOrderLineItem> lines, PosPaymentMethod method, qint64 tendered)
{
    return test::tillSaleJournal(std::move(lines), method, tendered, kOrderId);
}

QList<SaleCase> saleCases()
{
    SaleJournal cardWithTip = journalOf({soldLine("Brindle's Bar Gin 25ml", 1800)}, PosPaymentMethod::externalCard, 0);
    cardWithTip.args.tipPence = 200;
    // The 3000 is the cash part only. The gift card's 2000 lowers what is charged, not the value
    // of the sale, so VAT is still worked out on 5000: 4166.67 rounds to 4167 net, leaving 833.
    SaleJournal giftCardTendered = journalOf({soldLine("Kestrel Gin", 5000)}, PosPaymentMethod::cash, 3000);
    giftCardTendered.args.giftCardId = QStringLiteral("gid://shopify/GiftCard/1");
    giftCardTendered.args.giftCardPence = 2000;
    giftCardTendered.args.giftCardLast4 = QStringLiteral("ab12");
    // The gift card line counts towards the total but not towards VAT. Of the 5000 paid only 2500
    // is goods: 2083.33 rounds to 2083 net, leaving 417.
    SaleJournal giftCardSold =
        journalOf({soldLine("Kestrel Gin", 2500), soldLine("Kestrel Gift Card", 2500)}, PosPaymentMethod::cash, 5000);
    giftCardSold.giftCardCode = QStringLiteral("ABCD1234EFGH5678");
    SaleJournal redeemed = journalOf({soldLine("Kestrel Gin", 3000)}, PosPaymentMethod::cash, 2500);
    redeemed.args.customerId = QStringLiteral("gid://shopify/Customer/7");
    // The reduction lowers the sale itself, unlike a gift card used to pay: 3000 - 600 = 2400,
    // with VAT worked out on 2400. Cash of 2500 then gives 100 change.
    redeemed.args.reductionPence = 600;
    redeemed.args.reductionLabel = QStringLiteral("Loyalty (200 pts)");
    redeemed.args.redeemPointsSpent = 200;
    redeemed.award = SaleJournal::Step::done;
    redeemed.accountAfterAward = account(QStringLiteral("ann@example.com"));
    return {
        {"cash with change", journalOf({soldLine("Kestrel Gin", 3000)}, PosPaymentMethod::cash, 5000), 3000, 0, 0, 3000,
            5000, 2000, 2500, 500, 3000},
        {"card with a tip", cardWithTip, 1800, 200, 0, 2000, 0, 0, 1500, 300, 1800},
        {"£50 paid £30 cash and £20 by gift card", giftCardTendered, 5000, 0, 2000, 3000, 3000, 0, 4167, 833, 5000},
        {"a £25 gift card sold with £25 of goods", giftCardSold, 5000, 0, 0, 5000, 5000, 0, 2083, 417, 2500},
        {"loyalty redeemed", redeemed, 2400, 0, 0, 2400, 2500, 100, 2000, 400, 2400},
    };
}

// Matches what shown() returns for a line left off the screen, so a zero amount is expected to be
// absent and not printed as £0.00.
QString poundsOrNone(qint64 pence) { return pence > 0 ? money::pounds(pence) : QString(); }

TEST_F(ReceiptScreenTest, EveryPathOfOnePaidSaleShowsTheSameFigures)
{
    setPrinterHost();
    container->notifier(vatNumberProvider).set(QStringLiteral("GB123456789"));
    // Read from the same container as the screen, so both work with the same VAT number, branding
    // and store.
    const std::shared_ptr<ReceiptActions> actions = container->read(receiptActionsProvider);
    for (const SaleCase& c : saleCases()) {
        SCOPED_TRACE(c.name);
        const PaidSale sale = PaidSale::fromJournal(c.journal);

        // The screen.
        open(sale);
        EXPECT_EQ(shown("saleTotal"), money::pounds(c.saleTotal));
        EXPECT_EQ(shown("gratuity"), poundsOrNone(c.tip));
        EXPECT_EQ(shown("giftCardTender"), c.giftCardTender > 0 ? money::takenOff(money::pounds(c.giftCardTender)) : QString());
        EXPECT_EQ(shown("totalCharged"), money::pounds(c.charged));
        EXPECT_EQ(shown("changeDue"), poundsOrNone(c.change));
        EXPECT_EQ(shown("vatNet"), money::pounds(c.vatNet));
        EXPECT_EQ(shown("vatAmount"), money::pounds(c.vat));
        EXPECT_EQ(shown("vatTotal"), money::pounds(c.vatGross));

        // The printer slip, decoded.
        const qsizetype jobs = printer.jobs().size();
        screen->printButton()->click();
        ASSERT_TRUE(processUntil([&] { return printer.jobs().size() == jobs + 1; }));
        ASSERT_TRUE(idle());
        const QStringList slip = fakes::decodeEscPos(printer.jobs().last()).texts();
        // Finds the first line that starts with the label and a space, and returns the rest
        // trimmed. A missing line gives an empty string, which is the expected value when nothing
        // was tendered or no change was due.
        const auto slipValue = [&](const QString& label) {
            for (const QString& line : slip) {
                if (line.startsWith(label + ' '))
                    return line.mid(label.size()).trimmed();
            }
            return QString();
        };
        EXPECT_EQ(slipValue("TOTAL"), paperMoney(c.charged));
        EXPECT_EQ(slipValue("Tendered"), c.tendered > 0 ? paperMoney(c.tendered) : QString());
        EXPECT_EQ(slipValue("Change"), c.change > 0 ? paperMoney(c.change) : QString());

        // The receipt PDF, as printed, shared and e-mailed, and as the display's print
        // request makes it from the display document's receipt block.
        const QString pdf = renderPdf(test::await(buildPosReceiptPdf(actions->receiptDocument(sale))), 1).text.simplified();
        EXPECT_TRUE(pdf.contains("Sale total " + money::pounds(c.saleTotal))) << pdf.toStdString();
        // Comparing the search result with the condition checks both directions: the line must be
        // there when the amount is above zero, and a £0.00 line must not be there otherwise.
        EXPECT_EQ(pdf.contains("Gratuity " + money::pounds(c.tip)), c.tip > 0);
        EXPECT_EQ(pdf.contains("Gift card " + money::takenOff(money::pounds(c.giftCardTender))), c.giftCardTender > 0);
        EXPECT_TRUE(pdf.contains("Total charged " + money::pounds(c.charged)));
        EXPECT_EQ(pdf.contains("Cash tendered " + money::pounds(c.tendered)), c.tendered > 0);
        EXPECT_TRUE(pdf.contains("Net (excl. VAT) " + money::pounds(c.vatNet)));
        EXPECT_TRUE(pdf.contains("VAT @ 20% " + money::pounds(c.vat)));
        EXPECT_TRUE(pdf.contains("Total (incl. VAT) " + money::pounds(c.vatGross)));
        // Goes out to a map and back before it is used, so a field lost or changed on the way
        // would show in the PDF comparison and in the figures checked at the end.
        const PosLiveReceipt block = PosLiveReceipt::fromMap(PosLiveReceipt::of(sale).toJson());
        EXPECT_EQ(renderPdf(test::await(buildPosReceiptPdf(tillReceiptDocument(*container, block))), 1).text.simplified(), pdf)
            << "the display's print request";

        // The e-mail: its PDF is the receipt's.
        const QString id = EmailIds::posReceipt(kOrderId);
        // The cases share one order id. Without this, the second case would find the first one's
        // queued record and the PDF compared below would belong to the wrong sale.
        test::await(store->remove(collection("email_outbox/" + id)));
        const ReceiptNotice sent = test::await(actions->emailReceipt(sale, QStringLiteral("ann@example.com"), false));
        EXPECT_EQ(sent.text, "Receipt emailed to ann@example.com");
        const QVariantMap record = outbox(id);
        EXPECT_EQ(record.value("subject"), "Your receipt from Kestrel Spirits (#1001)");
        const QByteArray attached =
            QByteArray::fromBase64(record.value("attachments").toList().value(0).toMap().value("base64").toByteArray());
        // Compares the text on the page instead of the bytes, so the two files need to agree only
        // in what the customer reads.
        EXPECT_EQ(renderPdf(attached, 1).text.simplified(), pdf);

        // The display document's receipt block and the settlement line.
        EXPECT_EQ(block.saleValuePence(), c.saleTotal);
        EXPECT_EQ(block.tipPence, c.tip);
        EXPECT_EQ(block.giftCardPence, c.giftCardTender);
        EXPECT_EQ(block.totalPence, c.charged);
        EXPECT_EQ(block.tenderedPence, c.tendered);
        EXPECT_EQ(block.changePence, c.change);
        EXPECT_EQ(block.vat, (VatBreakdown{c.vatGross, c.vatNet, c.vat, VatRate::standard()}));
        const SettlementLine line = SettlementLine::of(sale);
        // The first amount is what was charged without the tip, and the gift card part stays
        // separate: 2000 - 200 = 1800 for the card with a tip, and 3000 beside 2000 for the split
        // payment.
        EXPECT_EQ(line, (SettlementLine{"#1001", c.journal.method, c.charged - c.tip, c.tip, c.giftCardTender}));
    }
}

TEST_F(ReceiptScreenTest, TheRouteWithoutItsSaleSaysSoAndLeadsBackToTheTill)
{
    const auto match = navigation::matchRoute(router.routes(), "/pos/receipt");
    ASSERT_TRUE(match.has_value());
    const navigation::RouteSpec::Builder& build = match->route->builder;
    // The builder is called directly with an empty QVariant where the sale would be, as when the
    // path is opened without one. The test owns the returned page.
    std::unique_ptr<QWidget> page(build({*match, QVariant(), *container, router}));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(qobject_cast<PosReceiptScreen*>(page.get()), nullptr);
    auto* text = page->findChild<QLabel*>("missingSaleText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "There is no sale to show a receipt for.");
    page->findChild<QPushButton*>("backToTillButton")->click();
    EXPECT_EQ(router.location(), "/pos");

    // The same builder and match with a sale in the QVariant gives the real screen, so the sale is
    // the only thing that decides between the two pages.
    const QVariant sale = QVariant::fromValue(cashSale(1000, 1000));
    std::unique_ptr<QWidget> receipt(build({*match, sale, *container, router}));
    auto* shownReceipt = qobject_cast<PosReceiptScreen*>(receipt.get());
    ASSERT_NE(shownReceipt, nullptr);
    EXPECT_EQ(shownReceipt->sale(), cashSale(1000, 1000));
}

// The whole program's shell in its window, with two tabs open when a sale completes.
class ReceiptOverShell : public test::TillShellFixture {
protected:
    void SetUp() override
    {
        // The store is started before the shell is shown, so the shell comes up on a running
        // store.
        TillFixture::SetUp();
        startOnStore();
        showShell();
    }
};

TEST_F(ReceiptOverShell, DoneGoesBackToTheShellAsItWas)
{
    // Each path is awaited before the next is opened, so the till is the active tab and voucher
    // sits behind it when the snapshots are taken.
    root->router().go("/voucher");
    ASSERT_TRUE(processUntil([&] { return tabs().activePath() == "/voucher"; }));
    root->router().go("/pos");
    QWidget* till = nullptr;
    ASSERT_TRUE(processUntil([&] {
        till = tabs().activePath() == "/pos" ? root->shell()->contentArea()->screen(tabs().activeTabId) : nullptr;
        return till && till->isVisible();
    }));
    // Holds the widget pointers, so the comparison at the end fails if a tab was rebuilt, even if
    // the new one looked the same.
    const QList<QWidget*> screensBefore = tabScreens();
    const TabManagerState tabsBefore = tabs();

    root->router().go("/pos/receipt", QVariant::fromValue(cashSale(1000, 2000)));
    ASSERT_TRUE(reaches("/pos/receipt"));
    auto* receipt = qobject_cast<PosReceiptScreen*>(root->currentPage());
    ASSERT_NE(receipt, nullptr);
    ASSERT_TRUE(processUntil([&] { return receipt->isVisible(); }));
    EXPECT_EQ(receipt->findChild<QLabel*>("changeDue")->text(), "£10.00");

    // Turns null when the widget is destroyed, so the test can watch for that without touching a
    // dead object.
    QPointer<PosReceiptScreen> gone(receipt);
    receipt->doneButton()->click();
    ASSERT_TRUE(reaches("/pos"));
    ASSERT_TRUE(processUntil([&] {
        // Qt holds back deleteLater() events in a nested or manual round of event processing, so
        // they are delivered by hand here; otherwise the receipt could stay alive for the whole
        // wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return gone.isNull();
    })) << "the receipt is put away";
    EXPECT_EQ(tabScreens(), screensBefore);
    EXPECT_EQ(tabs(), tabsBefore);
    EXPECT_EQ(root->currentPage(), root->shell());
    // `till` was fetched before the receipt opened. The tab list compared above shows that the
    // pointer is still good, and this line that the till is on screen again.
    EXPECT_TRUE(till->isVisible());
}

} // namespace
