/*
 * Runs the exports of one sales breakdown from a button's menu: saving it as CSV or PDF, printing
 * it or sending it by e-mail. A menu choice starts runExport as a detached coroutine, which builds
 * the document and passes it on by kind. For e-mail there is a second stage: a dialog asks for the
 * address, and its answer starts sendEmail as another detached coroutine. Each coroutine catches
 * its own errors and reports them in the window, because nothing waits for its result.
 */
#include "screens/finance/sales/sales_report_export.h"

#include "design/widgets/material_icon.h"
#include "models/documents/email_outbox_entry.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/accounts/staff_providers.h"
#include "providers/device_providers.h"
#include "providers/documents/email_provider.h"
#include "providers/platform_providers.h"
#include "providers/sales/sales_report_providers.h"
#include "services/documents/email_service.h"
#include "state/provider_container.h"
#include "utils/export_service/csv_text.h"
#include "utils/export_service/document_output.h"
#include "utils/sales/sales_report_documents.h"
#include "utils/sales/sales_report_texts.h"
#include "widgets/email_address_dialog.h"
#include "widgets/pdf_printing.h"
#include "widgets/transient_message.h"

#include <QMenu>
#include <QPointer>

namespace ravelin::sales {

namespace {

// The text is what the menu shows, read as UTF-8 because of the ellipsis; the kind is the key
// runExport compares against, so the two must change together.
struct ExportItem {
    const char* text;
    const char* kind;
};
constexpr ExportItem kExportItems[] = {
    {"Export CSV", "csv"}, {"Export PDF", "pdf"}, {"Print", "print"}, {"Email\u2026", "email"}};

} // namespace

SalesReportExportButton::SalesReportExportButton(state::ProviderContainer& container, QList<SalesGroup> groups,
    SalesReport report, SalesDimension dimension, DateRange range, QWidget* parent)
    : QToolButton(parent)
    , container_(container)
    , groups_(std::move(groups))
    , report_(std::move(report))
    , dimension_(dimension)
    , range_(range)
{
    setObjectName(QStringLiteral("salesReportExport"));
    setIcon(ui::materialIcon(QStringLiteral("download"), palette().color(QPalette::ButtonText)));
    setToolTip(QStringLiteral("Export this breakdown"));
    // A click opens the menu at once; the button has no action of its own.
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    for (const ExportItem& item : kExportItems) {
        const QString kind = QString::fromLatin1(item.kind);
        // The kind is captured by value because the action runs long after this loop has ended.
        menu->addAction(QString::fromUtf8(item.text), this, [this, kind] { startExport(kind); });
    }
    setMenu(menu);
}

void SalesReportExportButton::startExport(const QString& kind)
{
    platform::startDetached(runExport(kind), QStringLiteral("sales report export"));
}

// The kind is taken by value, so the coroutine keeps its own copy across suspensions. After the
// first co_await the button may be gone: from there on the code uses its locals and reaches the
// button through self, which turns null with it.
QCoro::Task<> SalesReportExportButton::runExport(QString kind)
{
    // The window's message area and what the export needs are taken first: the report
    // (and this button) may be rebuilt meanwhile.
    const QPointer<QWidget> messages(window());
    const QPointer<SalesReportExportButton> self(this);
    state::ProviderContainer& container = container_;
    const SalesDimension dimension = dimension_;
    const DateRange range = range_;
    const QString title = salesDimensionLabel(dimension);
    std::optional<QString> failure;
    try {
        const DocumentOutput output(container.read(desktopLauncherProvider));
        // CSV is finished here and returns early, so neither the filter summary nor the PDF is
        // made for it.
        if (kind == QLatin1String("csv")) {
            const QString csv = rowsToCsv(buildSalesReportCsv(groups_, title, dimension == SalesDimension::product));
            const QString fileName = salesReportFileName(dimension, range.first, range.last, QStringLiteral(".csv"));
            const QString path = co_await output.saveAndOpenCsv(csv, fileName);
            // When the window has closed meanwhile the file is still saved; just the message is
            // dropped.
            if (messages)
                ui::showTransientMessage(messages, QStringLiteral("Saved to ") + path);
            co_return;
        }
        const QString summary = summariseFilter(container.read(salesReportFilterProvider));
        // The provider holds a function, so it is read first and then called for the current time.
        const QDate today = container.read(clockProvider)().date();
        const QByteArray pdf = co_await buildSalesReportPdf(groups_, title, summary, range.first, range.last, report_, today);
        const QString fileName = salesReportFileName(dimension, range.first, range.last, QStringLiteral(".pdf"));
        if (kind == QLatin1String("print")) {
            co_await ui::printPdf(pdf, messages, fileName);
        } else if (kind == QLatin1String("email")) {
            // The tab may have been closed while the document was made.
            if (self)
                self->email(pdf);
        } else {
            // Reached by "pdf", and by any kind that none of the comparisons above matched.
            const QString path = co_await output.saveAndOpenPdf(pdf, fileName);
            if (messages)
                ui::showTransientMessage(messages, QStringLiteral("Saved to ") + path);
        }
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (failure && messages)
        ui::showTransientMessage(messages, QStringLiteral("Export failed: ") + *failure, ui::MessageTone::Error);
}

// The PDF is already made when the address is asked for, so cancelling the dialog simply discards
// it. Errors in sending are reported by sendEmail, not by runExport, which does not wait for it.
void SalesReportExportButton::email(QByteArray pdf)
{
    askSalesReportRecipient(window(), [this, pdf](QString address) {
        platform::startDetached(sendEmail(container_, pdf, dimension_, range_, report_, address, window()),
            QStringLiteral("sales report e-mail"));
    });
}

// Works from its parameters alone and reads no member of the button. Those passed by value live in
// the coroutine until it ends.
QCoro::Task<> SalesReportExportButton::sendEmail(state::ProviderContainer& container, QByteArray pdf,
    SalesDimension dimension, DateRange range, SalesReport report, QString address, QPointer<QWidget> messages)
{
    std::optional<QString> failure;
    try {
        const QString stem = salesReportFileName(dimension, range.first, range.last, QString());
        const EmailService service = co_await resolveEmailServiceFor(container);
        EmailRequest request;
        // The time in milliseconds goes in with the file stem, so sending the same report again
        // later does not repeat the same pair. The id must be set before prepareAttachment, which
        // is given it.
        request.emailId =
            EmailIds::internalReport(stem, QString::number(container.read(clockProvider)().toMSecsSinceEpoch()));
        const QString fileName = stem + QStringLiteral(".pdf");
        request.attachments.append(co_await service.prepareAttachment(pdf, request.emailId, fileName));
        request.to = {address};
        request.subject = salesReportEmailSubject(dimension, range);
        request.bodyText = salesReportEmailBody(dimension, range, report);
        request.category = EmailCategory::internalReport;
        request.relatedType = QStringLiteral("sales_report");
        // Cuts six characters off the front without looking at them: a stem "sales_x" gives "x".
        // This relies on salesReportFileName starting its names with that prefix.
        request.relatedId = stem.mid(QStringLiteral("sales_").size());
        // With no current user the request goes out with requestedByName left as it was.
        if (const std::optional<AppUser> user = container.read(currentAppUserProvider))
            request.requestedByName = user->name;
        co_await service.enqueue(std::move(request));
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    // By now the request has been enqueued or has failed; without a window there is nowhere to say
    // so.
    if (!messages)
        co_return;
    if (failure)
        ui::showTransientMessage(messages, QStringLiteral("Export failed: ") + *failure, ui::MessageTone::Error);
    else
        ui::showTransientMessage(messages, QStringLiteral("Report emailed to ") + address);
}

// Returns as soon as the dialog is open; the address arrives later through onAddress, which is not
// called when the dialog is cancelled.
void askSalesReportRecipient(QWidget* parent, std::function<void(QString)> onAddress)
{
    auto* ask = new ui::EmailAddressDialog(QString(), parent,
        {QStringLiteral("Email this report to"),
            QStringLiteral("This report contains sales and margin figures \u2014 only send it to someone who should see them."),
            nullptr});
    ask->setObjectName(QStringLiteral("salesReportEmailDialog"));
    // The dialog deletes itself once closed, so nobody needs to keep the pointer.
    ask->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(ask, &QDialog::accepted, ask, [ask, onAddress = std::move(onAddress)] {
        // An empty field is no address: nothing is sent.
        if (const QString address = ask->address(); !address.isEmpty())
            onAddress(address);
    });
    ask->open();
    ask->field()->setFocus();
}

} // namespace ravelin::sales
