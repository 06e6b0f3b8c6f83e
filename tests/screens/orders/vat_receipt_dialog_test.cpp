/*
 * Opens the VAT receipt dialog on a signed-in test device and checks what it displays, e-mails and
 * prints. The fixture replaces file storage, the cloud functions and the print dialog through
 * provider overrides, then sets the shop name and VAT number before a test opens anything. A send
 * is followed through two places: the outbox record in the store and the requests that reach the
 * local HTTP server. Work started by a click finishes on the event loop, so tests click, wait for
 * the dialog to go idle, and then look at messages, records and counts.
 */
#include "screens/orders/vat_receipt_dialog.h"

#include "fakes/raw_http_server.h"
#include "models/documents/email_outbox_entry.h"
#include "platform/error.h"
#include "platform/cloud/https_cloud_functions.h"
#include "platform/file_storage/local_file_storage.h"
#include "providers/accounts/staff_providers.h"
#include "providers/branding_provider.h"
#include "providers/kernel_settings.h"
#include "providers/platform_providers.h"
#include "providers/print_dialog_provider.h"
#include "services/documents/email_service.h"
#include "support/shown_tool_tip.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"
#include "utils/export_service/document_output.h"
#include "widgets/busy_button.h"
#include "widgets/email_address_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace std::chrono_literals;
using orders::VatReceiptDialog;
using ravelin::fakes::RawHttpServer;
using ravelin::fakes::ReceivedRequest;
using ravelin::fakes::ScriptedReply;
using test::processUntil;
using ui::EmailAddressDialog;

namespace {

const QString kOrderId = QStringLiteral("gid://shopify/Order/1001");

// A missing price stays missing in the item instead of becoming "0", so the dialog has to handle
// an unpriced line itself.
OrderLineItem line(QString title, qint64 quantity, std::optional<QString> price, std::optional<QString> variantTitle = {})
{
    OrderLineItem item;
    item.title = std::move(title);
    item.quantity = quantity;
    item.price = std::move(price);
    item.variantTitle = std::move(variantTitle);
    return item;
}

// The lines and postage come to 36.00 + 0.00 + 4.80 = 40.80, three pence short of the 40.83 total.
// That gap lets a test tell totals taken from the order from totals summed over the rows.
ShopifyOrder order(std::optional<QString> email = QStringLiteral("ann@example.com"))
{
    ShopifyOrder o;
    o.id = kOrderId;
    o.name = QStringLiteral("#1001");
    o.email = std::move(email);
    o.createdAt = QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC);
    o.totalPrice = QStringLiteral("40.83");
    o.lineItems = {line("Kestrel Gin", 3, "12.00", "70cl"), line("Tasting glass", 1, std::nullopt, "Default Title")};
    o.shippingMethod = QStringLiteral("Standard");
    o.shippingPrice = QStringLiteral("4.80");
    o.shippingName = QStringLiteral("Ann <b>Lee</b>");
    o.shippingAddressLine = QStringLiteral("1 High St, Leeds");
    return o;
}

// A signed-in device whose outbox is the embedded store, its sending function a local
// stand-in, and whose print dialog records what it is given.
class VatReceiptDialogTest : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        // The lambda holds its own copy of auth, so it does not depend on a local of SetUp after
        // the function returns.
        const platform::IdTokenSource tokens = [auth = auth](bool refresh) { return auth->idToken(refresh); };
        start({state::overrideWithValue<std::shared_ptr<platform::FileStorage>>(
                   fileStorageProvider, std::make_shared<platform::LocalFileStorage>(dir.filePath("files"))),
            state::overrideWithValue<std::shared_ptr<platform::CloudFunctions>>(cloudFunctionsProvider,
                std::make_shared<platform::HttpsCloudFunctions>(server.baseUrl().toString(), network, tokens)),
            state::overrideWithValue(pdfPrintDialogProvider, PdfPrintDialog([this](QByteArray pdf, QString name) -> QCoro::Task<> {
                // The call is recorded before the failure is thrown, so a print that fails still
                // appears in printed and printedNames. With no co_await in the body, both lists
                // are filled by the time the call returns.
                printed.append(pdf);
                printedNames.append(name);
                if (printFails)
                    throw Error(QStringLiteral("No printer"));
                co_return;
            }))});
        signIn();
        container->notifier(brandingProvider).set({.shopName = QStringLiteral("Kestrel Spirits")});
        container->notifier(vatNumberProvider).set(QStringLiteral("GB123456789"));
        parent.resize(800, 900);
        parent.show();
    }
    void TearDown() override
    {
        // The dialog was given a reference to the container and opened on parent, which lives
        // until the fixture itself is destroyed. Deleting it here ends it before the base class
        // tears down. If a test has already deleted it, the QPointer is null and the delete does
        // nothing.
        delete dialog.data();
        SignedInStore::TearDown();
    }
    // Returns null when the dialog is refused. The pointer is overwritten on each call, so a test
    // that opens a second dialog deletes the first one beforehand, or TearDown would no longer
    // reach it.
    VatReceiptDialog* open(const ShopifyOrder& o)
    {
        dialog = orders::showVatReceiptDialog(&parent, *container, o);
        return dialog;
    }
    // A label that is missing, hidden or empty gives the same empty string, so comparing with ""
    // means "nothing to read here" and does not say which. Visibility is judged relative to the
    // dialog, whether or not the dialog itself is on screen.
    QString shown(const char* name) const
    {
        auto* label = dialog->findChild<QLabel*>(QLatin1String(name));
        return label && label->isVisibleTo(dialog) ? label->text() : QString();
    }
    // The texts of one grid's cells, row by row.
    QList<QStringList> cells(const char* name) const
    {
        QList<QStringList> rows;
        auto* grid = qobject_cast<QGridLayout*>(dialog->findChild<QWidget*>(QLatin1String(name))->layout());
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < grid->columnCount(); ++c) {
                // Positions without a label are skipped, and a row with no labels at all is
                // dropped, so row counts in the tests are counts of text rows. A label spanning
                // several columns would be returned once for each column it covers.
                QLayoutItem* item = grid->itemAtPosition(r, c);
                if (auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr)
                    row.append(label->text());
            }
            if (!row.isEmpty())
                rows.append(row);
        }
        return rows;
    }
    // The search goes through all descendants, in child order. Tests that take the last message
    // rely on the newest label coming last.
    QStringList messages(QWidget* window) const
    {
        QStringList out;
        for (const QLabel* label : window->findChildren<QLabel*>("transientMessage"))
            out.append(label->text());
        return out;
    }
    // This is true at once when nothing has started, so it is useful only after a click that sets
    // the sending or printing flag before returning. It needs a live dialog.
    bool idle() { return processUntil([&] { return !dialog->isSending() && !dialog->isPrinting(); }); }
    EmailAddressDialog* ask()
    {
        return processUntil([&] { return dialog->addressDialog() != nullptr; }) ? dialog->addressDialog() : nullptr;
    }
    // A failed ASSERT leaves this helper but not the calling test, which carries on with its next
    // line.
    void answer(const QString& address)
    {
        EmailAddressDialog* asked = ask();
        ASSERT_NE(asked, nullptr);
        asked->field()->setText(address);
        asked->sendButton()->click();
    }
    // Tests look for the "to" key to decide whether a record was written, since a queued e-mail
    // carries its addresses there.
    QVariantMap outbox(const QString& id) { return test::await(store->get(collection("email_outbox/" + id))).data; }
    // Counts requests that arrived at the server over the whole test, so expected values are
    // running totals. Adding the bool from contains() adds one for a match.
    int sends() const
    {
        int count = 0;
        for (const ReceivedRequest& request : server.received())
            count += request.path().contains(EmailService::kSendFunction);
        return count;
    }

    QNetworkAccessManager network;
    // Every request gets a 200 with an empty JSON object, so no test here sees the sending
    // function fail.
    RawHttpServer server{[](const ReceivedRequest&) { return ScriptedReply::json(200, "{}"); }};
    QWidget parent;
    // Clears itself when the dialog is deleted, which is what lets a test delete the dialog and
    // TearDown delete it again.
    QPointer<VatReceiptDialog> dialog;
    QList<QByteArray> printed;
    QStringList printedNames;
    bool printFails = false;
};

TEST_F(VatReceiptDialogTest, RowsAndTotalsAreTheDocumentsPenceWithEachRowsNet)
{
    container->notifier(businessAddressProvider).set(QStringLiteral("2 Quay St, York"));
    ASSERT_NE(open(order()), nullptr);
    EXPECT_EQ(dialog->windowTitle(), "VAT Receipt — #1001");
    EXPECT_EQ(shown("shopName"), "Kestrel Spirits");
    EXPECT_EQ(shown("businessAddress"), "2 Quay St, York");
    EXPECT_EQ(shown("vatReg"), "VAT Reg: GB123456789");
    EXPECT_EQ(shown("orderDate"), "05 March 2025");
    EXPECT_EQ(shown("customerLine"), "Ann <b>Lee</b>");
    // The name contains markup, and plain text format is what makes a label display the tags as
    // typed instead of turning "Lee" bold.
    EXPECT_EQ(dialog->findChild<QLabel*>("customerLine")->textFormat(), Qt::PlainText);
    EXPECT_EQ(shown("customerAddress"), "1 High St, Leeds");
    const QList<QStringList> rows = cells("receiptRows");
    // Prices include VAT, so net is the gross divided by 1.2: 3 × 12.00 = 36.00 gives 30.00 net
    // and 6.00 VAT, and postage of 4.80 gives 4.00 and 0.80. The variant "70cl" joins the
    // description, while "Default Title" is left out.
    const QList<QStringList> expected = {
        {"Description", "Qty", "Net", "VAT (20%)", "Total"},
        {"Kestrel Gin — 70cl", "3", "£30.00", "£6.00", "£36.00"},
        {"Tasting glass", "1", "£0.00", "£0.00", "£0.00"}, // no variant price counts as 0
        {"Standard", "1", "£4.00", "£0.80", "£4.80"},
    };
    EXPECT_EQ(rows, expected);
    // The totals are the order's own, whatever the rows add up to, net and VAT in whole
    // pence that add up to it (34.025 and 6.805 in floating pounds would print 34.02 + 6.80).
    EXPECT_EQ(shown("totalNet"), "£34.03");
    // With the net at 3403 pence, 4083 − 3403 leaves 680. Rounding 680.5 up separately would give
    // 681 and a pair one penny over the total.
    EXPECT_EQ(shown("totalVat"), "£6.80");
    EXPECT_EQ(shown("totalGross"), "£40.83");
    EXPECT_EQ(VatReceiptDialog::subject(order()), "VAT Receipt — #1001 (05 March 2025)");
    EXPECT_EQ(VatReceiptDialog::body(order(), "Kestrel Spirits"),
        "Dear Customer,\n\nPlease find your VAT receipt for order #1001 attached.\n\nThank you for your order.\n\nKestrel Spirits");
}

TEST_F(VatReceiptDialogTest, PostageAndTheCustomerBlockShowOnlyWhenThereIsOne)
{
    struct Row {
        const char* name;
        std::optional<QString> title, price;
        QString postageRow; // the last row's description, when postage adds one
    };
    // Postage gets a row when its price is a number above zero. A missing title falls back to a
    // general description, while a zero or unreadable price drops the row even though a title is
    // present.
    const Row rows[] = {
        {"priced postage without a title", std::nullopt, "4.80", "Postage & Packing"},
        {"free postage", "Standard", "0.00", ""},
        {"a price that is not a number", "Standard", "free", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShopifyOrder o = order(std::nullopt);
        o.shippingMethod = row.title;
        o.shippingPrice = row.price;
        o.shippingName.reset();
        o.shippingAddressLine.reset();
        open(o);
        const QList<QStringList> shownRows = cells("receiptRows");
        // The heading and the order's two lines make three rows, and postage makes a fourth.
        EXPECT_EQ(shownRows.size(), row.postageRow.isEmpty() ? 3 : 4);
        if (!row.postageRow.isEmpty()) {
            EXPECT_EQ(shownRows.last().first(), row.postageRow);
        }
        EXPECT_EQ(shown("customerLabel"), "") << "no name, e-mail or address: no customer block";
        EXPECT_EQ(shown("businessAddress"), "");
        EXPECT_EQ(dialog->sendButton()->toolTip(), "Email the receipt…");
        delete dialog.data();
    }
}

TEST_F(VatReceiptDialogTest, WithoutAVatNumberNothingOpens)
{
    container->notifier(vatNumberProvider).set(QString());
    EXPECT_EQ(open(order()), nullptr);
    // The message is looked for on the parent because there is no dialog to carry it.
    EXPECT_EQ(messages(&parent), QStringList{"Please set your VAT number in Settings → Business Details first."});
    EXPECT_EQ(parent.findChild<VatReceiptDialog*>(), nullptr);
}

TEST_F(VatReceiptDialogTest, TheReceiptGoesToTheOutboxOnceAndEachOtherAddressUnderTheNextFreeId)
{
    container->notifier(currentAppUserProvider).select(AppUser{.id = "u-sam", .name = "Sam"});
    open(order());
    EXPECT_EQ(dialog->sendButton()->toolTip(), "Email to ann@example.com");
    dialog->sendButton()->click();
    dialog->sendButton()->click(); // a second tap while sending does nothing
    EXPECT_TRUE(dialog->isSending());
    EXPECT_FALSE(dialog->moreButton()->isEnabled());
    ASSERT_TRUE(idle());
    EXPECT_EQ(messages(dialog), QStringList{"Receipt emailed to ann@example.com"});
    // The record id is derived from the order id, so a repeated send for the same order meets the
    // same record instead of creating another.
    const QString id = EmailIds::vatReceipt(kOrderId);
    const QVariantMap record = outbox(id);
    const EmailOutboxEntry entry = EmailOutboxEntry::fromJson(id, record);
    EXPECT_EQ(entry.to, QStringList{"ann@example.com"});
    EXPECT_EQ(entry.subject, "VAT Receipt — #1001 (05 March 2025)");
    EXPECT_EQ(entry.category, EmailCategory::vatReceipt);
    EXPECT_EQ(entry.relatedType, "shopify_order");
    EXPECT_EQ(entry.relatedId, kOrderId);
    EXPECT_EQ(entry.requestedByName, "Sam");
    const QVariantList attachments = record.value("attachments").toList();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments.first().toMap().value("filename"), "vat_receipt_1001.pdf");
    EXPECT_TRUE(QByteArray::fromBase64(attachments.first().toMap().value("base64").toByteArray()).startsWith("%PDF"));
    EXPECT_EQ(sends(), 1);

    // The first send used the base id and counts as record 1, so new addresses take resend ids
    // from 2 upwards. The third row returns to record 2 and the send count stays at 3, yet the
    // user still gets the success message.
    const struct {
        const char* address;
        int record;
        int sendsAfter;
    } rows[] = {
        {"a@x.com", 2, 2},
        {"b@y.com", 3, 3},
        {"a@x.com", 2, 3}, // still queued: found, nothing written or sent again
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        dialog->moreMenu()->actions().at(0)->trigger();
        EXPECT_EQ(ask()->field()->text(), "ann@example.com") << "asked even though the order has an e-mail";
        answer(row.address);
        ASSERT_TRUE(idle());
        EXPECT_EQ(messages(dialog).last(), QStringLiteral("Receipt emailed to ") + row.address);
        EXPECT_EQ(EmailOutboxEntry::fromJson(id, outbox(EmailIds::resend(id, row.record))).to, QStringList{row.address});
        EXPECT_EQ(sends(), row.sendsAfter);
    }
}

TEST_F(VatReceiptDialogTest, WithoutAnEmailTheAddressIsAskedForAndNothingGivenSendsNothing)
{
    // The e-mail here is present but empty, unlike the std::nullopt used in other tests. Both have
    // to lead to the address question.
    open(order(QString()));
    dialog->sendButton()->click();
    EmailAddressDialog* asked = ask();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->field()->text(), "");
    asked->reject();
    // Nothing is expected to happen, so there is no condition to wait for. The short wait gives a
    // wrongly started send time to show itself.
    QTest::qWait(50);
    EXPECT_FALSE(dialog->isSending());
    dialog->sendButton()->click();
    // An address of blanks counts as no answer: it ends like a cancel, with no message and no
    // record.
    answer("   ");
    QTest::qWait(50);
    EXPECT_FALSE(dialog->isSending());
    EXPECT_TRUE(messages(dialog).isEmpty());
    EXPECT_FALSE(outbox(EmailIds::vatReceipt(kOrderId)).contains("to"));
    EXPECT_EQ(sends(), 0);
}

TEST_F(VatReceiptDialogTest, AddressesTypedInTurnForAnOrderWithoutAnEmailEachGetTheirOwnRecord)
{
    open(order(std::nullopt));
    const QString id = EmailIds::vatReceipt(kOrderId);
    // With no address on the order, the first one typed takes the base id, and the next different
    // one takes resend id 2. Typing the first again must find the base record, so the lookup
    // cannot start at the resend ids.
    const struct {
        const char* address;
        QString record;
        int sendsAfter;
    } rows[] = {
        {"a@x.com", id, 1},
        {"b@y.com", EmailIds::resend(id, 2), 2},
        {"a@x.com", id, 2}, // still queued: found again, nothing written or sent
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        dialog->sendButton()->click();
        answer(row.address);
        ASSERT_TRUE(idle());
        EXPECT_EQ(messages(dialog).last(), QStringLiteral("Receipt emailed to ") + row.address);
        EXPECT_EQ(EmailOutboxEntry::fromJson(row.record, outbox(row.record)).to, QStringList{row.address});
        EXPECT_EQ(sends(), row.sendsAfter);
    }
    // Sending to the second address must not have overwritten the first record.
    EXPECT_EQ(EmailOutboxEntry::fromJson(id, outbox(id)).to, QStringList{"a@x.com"});
}

TEST_F(VatReceiptDialogTest, AnAddressWithoutTextOnBothSidesOfItsAtIsRefusedAndTheTipShowsItPlain)
{
    open(order(QStringLiteral("<b>ann</b>@example.com")));
    // The check is on the text a tool tip would display, not on the raw string, so markup in an
    // address has to reach the tip escaped.
    EXPECT_EQ(test::shownToolTip(dialog->sendButton()->toolTip()), "Email to <b>ann</b>@example.com");
    delete dialog.data();
    open(order(std::nullopt));
    // "ann" has no "@" at all, and "@" has one with nothing on either side.
    for (const char* typed : {"ann", "@"}) {
        SCOPED_TRACE(typed);
        dialog->sendButton()->click();
        answer(QString::fromLatin1(typed));
        ASSERT_TRUE(idle());
        ASSERT_TRUE(dialog->emailFailure()->isVisible());
        EXPECT_TRUE(shown("emailFailureText").endsWith(" is not an email address: it needs a name, an \u201C@\u201D and a domain."));
    }
    EXPECT_FALSE(outbox(EmailIds::vatReceipt(kOrderId)).contains("to"));
    EXPECT_EQ(sends(), 0);
}

TEST_F(VatReceiptDialogTest, AReceiptAlreadySentIsRefusedWithTheWayToAttachItByHand)
{
    const QString id = EmailIds::vatReceipt(kOrderId);
    // The record is written before the dialog opens and already has the status "sent". That is
    // refused, whereas a record still queued for the same address is reported as a success.
    test::await(store->set(collection("email_outbox/" + id), QVariantMap{{"status", "sent"}, {"to", QVariantList{"ann@example.com"}}}));
    open(order());
    dialog->sendButton()->click();
    ASSERT_TRUE(idle());
    ASSERT_TRUE(dialog->emailFailure()->isVisible());
    EXPECT_EQ(shown("emailFailureText"),
        "Could not email it: That has already been emailed. Use Resend if you need to send it to a different address.");
    EXPECT_EQ(sends(), 0);

    // A mailto link has no standard way to carry an attachment, so this route saves the PDF, opens
    // a draft with the same subject and body, and asks the user to attach the file.
    dialog->emailFailure()->findChild<QPushButton*>("emailFailureShare")->click();
    ASSERT_TRUE(idle());
    ASSERT_EQ(launcher->urls.size(), 2) << "the saved PDF, then the draft";
    EXPECT_TRUE(launcher->urls.first().toLocalFile().endsWith("/vat_receipt_1001.pdf"));
    EXPECT_EQ(launcher->urls.last(),
        mailtoUrl("ann@example.com", VatReceiptDialog::subject(order()), VatReceiptDialog::body(order(), "Kestrel Spirits")));
    EXPECT_EQ(messages(dialog).last(), "PDF saved to Downloads (vat_receipt_1001.pdf). Please attach it to the email.");
}

TEST_F(VatReceiptDialogTest, PrintHandsTheReceiptToThePrintDialogAndSaysWhenItFails)
{
    open(order());
    dialog->printButton()->click();
    ASSERT_TRUE(idle());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed.first().startsWith("%PDF"));
    EXPECT_EQ(printedNames, QStringList{"vat_receipt_1001.pdf"}) << "the print is named as the saved file";
    EXPECT_TRUE(messages(dialog).isEmpty());

    printFails = true;
    dialog->printButton()->click();
    EXPECT_TRUE(dialog->isPrinting());
    dialog->sendButton()->click(); // printing and sending are independent
    EXPECT_TRUE(dialog->isSending());
    ASSERT_TRUE(idle());
    // Both jobs run at once and either may finish first, so the messages are checked by presence
    // and not by position.
    EXPECT_TRUE(messages(dialog).contains("Print failed: No printer"));
    EXPECT_TRUE(messages(dialog).contains("Receipt emailed to ann@example.com"));
}

TEST_F(VatReceiptDialogTest, ClosingWhileSendingLetsTheSendFinishAndShowsNothing)
{
    open(order());
    dialog->sendButton()->click();
    delete dialog.data();
    // The dialog is gone, so idle() cannot be used. The store is polled until the record appears,
    // which shows that the send does not depend on the dialog staying alive.
    ASSERT_TRUE(processUntil([&] { return outbox(EmailIds::vatReceipt(kOrderId)).contains("to"); }));
    EXPECT_TRUE(messages(&parent).isEmpty());
}

} // namespace
