/*
 * Turns a paid sale into a receipt or gift card document and prints it, e-mails it or saves it for
 * the user to attach. Each public action reads the settings and assembles the document at once,
 * then hands it with a PDF builder to one of three shared coroutines: print, email or share. Those
 * do the waiting and turn exceptions into notices. The PDF itself is rendered only when a
 * coroutine calls the builder, so a job on the receipt printer never renders one.
 */
#include "providers/pos/receipt_actions.h"

#include "models/documents/email_outbox_entry.h"
#include "platform/error.h"
#include "providers/accounts/staff_providers.h"
#include "providers/branding_provider.h"
#include "providers/documents/email_provider.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_settings.h"
#include "providers/pos/receipt_printer.h"
#include "providers/pos/till_receipt_document.h"
#include "services/documents/email_service.h"
#include "state/provider_container.h"
#include "utils/export_service/document_output.h"
#include "utils/money_text.h"

namespace ravelin {

namespace {

using Notice = ReceiptNotice;
using PdfBuilder = std::function<QCoro::Task<QByteArray>()>;

Notice errorNotice(const QString& text) { return {text, Notice::Tone::error}; }

// On the receipt printer, the printer's answer says how it went; the print dialog says
// so itself.
QCoro::Task<std::optional<Notice>> print(std::shared_ptr<ReceiptPrinter> printer,
    std::function<QCoro::Task<PrintResult>()> onPrinter, PdfBuilder pdf, QString fileName, PdfPrintDialog dialog,
    QString printedText, QString failurePrefix)
{
    // The job, the PDF and the dialog all start inside the try, so an exception from one of them
    // becomes an error notice with the caller's prefix.
    try {
        // A configured printer is the only route taken: when it refuses the job its message is
        // returned, and the dialog is not tried instead.
        if (printer->isConfigured()) {
            // onPrinter is a by-value parameter and so lives in the coroutine's frame, which keeps
            // the sale it captured alive until the job is done.
            QCoro::Task<PrintResult> job = onPrinter();
            const PrintResult result = co_await std::move(job);
            if (!result.ok)
                co_return errorNotice(result.message.value_or(QStringLiteral("Could not print.")));
            co_return Notice{printedText};
        }
        QCoro::Task<QByteArray> building = pdf();
        const QByteArray bytes = co_await std::move(building);
        co_await dialog(bytes, fileName);
    } catch (const std::exception& e) {
        co_return errorNotice(failurePrefix + errorMessage(e));
    }
    // Reached only by way of the dialog; a printer job has already ended with a notice of its own.
    co_return std::nullopt;
}

// The order of steps matters: the id is settled first because the attachment is prepared under it,
// and the attachment must be in the request before that is queued. A failure at one of these steps
// gives a warning that stays for 8000 ms and offers to share the document named by `share`.
QCoro::Task<Notice> email(state::ProviderContainer& container, EmailRequest request, bool anotherAddress, PdfBuilder pdf,
    QString fileName, QString sentPrefix, QString failurePrefix, Notice::Share share)
{
    // Gives an empty string for an empty list, where indexing would be out of range.
    const QString recipient = request.to.value(0);
    try {
        const EmailService service = co_await resolveEmailServiceFor(container);
        // Until here the request carries the id derived from the order; the one chosen replaces it
        // and is used for both the attachment and the queue entry.
        QCoro::Task<QString> choosing = anotherAddress ? service.resendId(request.emailId, request.to)
                                                       : service.idFor(request.emailId, request.to);
        request.emailId = co_await std::move(choosing);
        QCoro::Task<QByteArray> building = pdf();
        const QByteArray bytes = co_await std::move(building);
        QCoro::Task<EmailAttachment> preparing = service.prepareAttachment(bytes, request.emailId, fileName);
        request.attachments.append(co_await std::move(preparing));
        QCoro::Task<QString> queueing = service.enqueue(request);
        // Awaited so that a failure to queue becomes the warning; the string it gives is not
        // needed.
        co_await std::move(queueing);
    } catch (const std::exception& e) {
        co_return Notice{failurePrefix + errorMessage(e), Notice::Tone::warning, 8000, share};
    }
    co_return Notice{sentPrefix + recipient};
}

// The notice quotes the path that the save handed back, and stays for 6000 ms instead of the
// default 4000.
QCoro::Task<Notice> share(std::shared_ptr<platform::DesktopLauncher> launcher, PdfBuilder pdf, QString fileName,
    QString savedPrefix, QString failurePrefix)
{
    try {
        const DocumentOutput output(launcher);
        QCoro::Task<QByteArray> building = pdf();
        const QByteArray bytes = co_await std::move(building);
        QCoro::Task<QString> saving = output.saveAndOpenPdf(bytes, fileName);
        const QString path = co_await std::move(saving);
        co_return Notice{savedPrefix + path + QStringLiteral("\nAttach it to your email."), Notice::Tone::normal, 6000};
    } catch (const std::exception& e) {
        co_return errorNotice(failurePrefix + errorMessage(e));
    }
}

// The closure owns the receipt, so the PDF can be built after the action that assembled it has
// returned. The coroutines above hold the builder as a parameter, which keeps it alive during the
// build.
PdfBuilder receiptPdf(PosReceipt receipt)
{
    return [receipt = std::move(receipt)]() { return buildPosReceiptPdf(receipt); };
}

PdfBuilder giftCardPdf(GiftCardDocument card)
{
    return [card = std::move(card)]() { return buildGiftCardPdf(card); };
}

} // namespace

// "#1001" gives "receipt_1001.pdf". Each "#" goes, other characters stay as they are, and the copy
// is there because remove() edits in place.
QString ReceiptActions::receiptFileName(const QString& orderName)
{
    return QStringLiteral("receipt_") + QString(orderName).remove(QLatin1Char('#')) + QStringLiteral(".pdf");
}

QString ReceiptActions::shopName() const { return container_.read(brandingProvider).shopName; }

std::optional<QString> ReceiptActions::staffName() const
{
    if (const std::optional<AppUser> user = container_.read(currentAppUserProvider))
        return user->name;
    return std::nullopt;
}

// The thermal flag belongs to this till and not to the sale, so it has to be set before the
// document is made from the figures.
PosReceipt ReceiptActions::receiptDocument(const PaidSale& sale) const
{
    PosLiveReceipt figures = PosLiveReceipt::of(sale);
    figures.thermal = container_.read(posThermalReceiptProvider);
    return tillReceiptDocument(container_, figures);
}

// Copies the sale's fields without checking that a card was issued; it is for the caller to ask
// only for a sale that has one.
GiftCardDocument ReceiptActions::giftCardDocument(const PaidSale& sale) const
{
    GiftCardDocument card;
    card.code = sale.giftCardCode;
    card.customerName = sale.customerName;
    card.shopName = shopName();
    card.valuePence = sale.giftCardIssuedPence;
    card.thermal = container_.read(posThermalReceiptProvider);
    return card;
}

// The part both e-mails share. The id, subject and body are left unset for receiptEmail and
// giftCardEmail to fill in.
EmailRequest ReceiptActions::saleEmail(const PaidSale& sale, const QString& to, EmailCategory category) const
{
    EmailRequest request;
    request.to = QStringList{to};
    request.category = category;
    request.relatedType = QStringLiteral("shopify_order");
    request.relatedId = sale.orderId;
    request.requestedByName = staffName();
    return request;
}

// The id is derived from the order id alone, so asking again for the same sale starts from the
// same id. That is what email() passes on to choose the final one.
EmailRequest ReceiptActions::receiptEmail(const PaidSale& sale, const QString& to) const
{
    const QString shop = shopName();
    EmailRequest request = saleEmail(sale, to, EmailCategory::posReceipt);
    request.emailId = EmailIds::posReceipt(sale.orderId);
    request.subject = QStringLiteral("Your receipt from ") + shop + QStringLiteral(" (") + sale.orderName + QStringLiteral(")");
    request.bodyText = QStringLiteral("Thank you for your purchase.\n\nYour receipt for order ") + sale.orderName
        + QStringLiteral(" is attached.\n\n") + shop;
    return request;
}

// The value is formatted once, so the subject and the body quote the same amount.
EmailRequest ReceiptActions::giftCardEmail(const PaidSale& sale, const QString& to) const
{
    const QString shop = shopName();
    const QString value = money::decimals(sale.giftCardIssuedPence);
    EmailRequest request = saleEmail(sale, to, EmailCategory::giftCard);
    request.emailId = EmailIds::giftCard(sale.orderId);
    request.subject = QStringLiteral("Your £") + value + QStringLiteral(" gift card for ") + shop;
    request.bodyText = QStringLiteral("Your gift card is attached.\n\nValue: £") + value
        + QStringLiteral("\n\nShow the attached card (or its QR code) in the shop to redeem it.\n\n") + shop;
    return request;
}

// The lambda takes its own copies of the printer and the sale, as it runs inside print(). The
// receipt's figures are gathered now in either case, so a setting changed during the wait does not
// alter them.
QCoro::Task<std::optional<ReceiptNotice>> ReceiptActions::printReceipt(PaidSale sale, PdfPrintDialog dialog) const
{
    const std::shared_ptr<ReceiptPrinter> printer = container_.read(receiptPrinterProvider);
    auto onPrinter = [printer, sale]() { return printer->printSale(sale); };
    return print(printer, onPrinter, receiptPdf(receiptDocument(sale)), receiptFileName(sale.orderName), std::move(dialog),
        QStringLiteral("Receipt printed."), QStringLiteral("Print failed: "));
}

// Works as printReceipt does, but under a fixed file name that does not tell one order's card from
// another's.
QCoro::Task<std::optional<ReceiptNotice>> ReceiptActions::printGiftCard(PaidSale sale, PdfPrintDialog dialog) const
{
    const std::shared_ptr<ReceiptPrinter> printer = container_.read(receiptPrinterProvider);
    auto onPrinter = [printer, sale]() { return printer->printGiftCard(sale); };
    return print(printer, onPrinter, giftCardPdf(giftCardDocument(sale)), kGiftCardFileName, std::move(dialog),
        QStringLiteral("Gift card printed."), QStringLiteral("Gift card print failed: "));
}

QCoro::Task<ReceiptNotice> ReceiptActions::emailReceipt(PaidSale sale, QString to, bool anotherAddress) const
{
    return email(container_, receiptEmail(sale, to), anotherAddress, receiptPdf(receiptDocument(sale)),
        receiptFileName(sale.orderName), QStringLiteral("Receipt emailed to "), QStringLiteral("Could not email it: "),
        Notice::Share::receipt);
}

// Passes false for another address, so a gift card goes through idFor and never through resendId.
QCoro::Task<ReceiptNotice> ReceiptActions::emailGiftCard(PaidSale sale, QString to) const
{
    return email(container_, giftCardEmail(sale, to), false, giftCardPdf(giftCardDocument(sale)), kGiftCardFileName,
        QStringLiteral("Gift card emailed to "), QStringLiteral("Could not email the gift card: "), Notice::Share::giftCard);
}

// The launcher and the document are taken from the container before the coroutine starts, which
// then has no need of it.
QCoro::Task<ReceiptNotice> ReceiptActions::shareReceipt(PaidSale sale) const
{
    return share(container_.read(desktopLauncherProvider), receiptPdf(receiptDocument(sale)),
        receiptFileName(sale.orderName), QStringLiteral("Receipt saved and opened:\n"), QStringLiteral("Email failed: "));
}

QCoro::Task<ReceiptNotice> ReceiptActions::shareGiftCard(PaidSale sale) const
{
    return share(container_.read(desktopLauncherProvider), giftCardPdf(giftCardDocument(sale)), kGiftCardFileName,
        QStringLiteral("Gift card saved and opened:\n"), QStringLiteral("Gift card email failed: "));
}

// The one instance holds a reference to the container and must not be used after the container is
// gone.
const state::Provider<std::shared_ptr<ReceiptActions>> receiptActionsProvider(
    QStringLiteral("receiptActionsProvider"), [](state::Ref& ref) { return std::make_shared<ReceiptActions>(ref.container()); });

} // namespace ravelin
