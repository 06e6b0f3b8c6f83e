#include "screens/suppliers/service_invoice_upload.h"

#include "platform/background.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/config_provider.h"
#include "providers/suppliers/invoice_reader_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "state/provider_container.h"
#include "utils/export_service/file_read_limits.h"
#include "utils/suppliers/price_sheet_parser.h"
#include "utils/suppliers/supplier_form.h"
#include "widgets/await_dialog.h"
#include "widgets/dialog_title.h"
#include "widgets/plain_label.h"
#include "widgets/transient_message.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ravelin::suppliers {

namespace {

const QString kReadFailure = QStringLiteral("Couldn't read the PDF automatically \u2014 enter the details below.");

QString dateText(const QDateTime& date)
{
    return QStringLiteral("Invoice date: ") + QLocale(QLocale::English, QLocale::UnitedKingdom).toString(date.date(), QStringLiteral("d MMM yyyy"));
}

// The PDF's bytes and page texts, away from the window's thread.
struct ReadPdf {
    QByteArray bytes;
    QStringList pages;
    std::optional<QString> textFailure;
};

ReadPdf readPdf(const QString& path)
{
    ReadPdf read;
    read.bytes = readOutsideFile(path, kMaxServiceInvoicePdfBytes, QStringLiteral("The PDF is larger than 25 MB."));
    try {
        read.pages = extractPdfText(read.bytes, kMaxServiceInvoicePdfBytes);
    } catch (...) {
        read.textFailure = errorMessage(std::current_exception());
    }
    return read;
}

} // namespace

ServiceInvoiceConfirmDialog::ServiceInvoiceConfirmDialog(
    const Supplier& supplier, const InvoiceExtractResult& result, QWidget* parent)
    : QDialog(parent), supplier_(supplier)
{
    setObjectName(QStringLiteral("confirmServiceInvoice"));
    setWindowTitle(QStringLiteral("Confirm invoice"));
    if (result.dueDate)
        dueDate_ = result.dueDate->startOfDay();
    date_ = result.invoiceDate ? result.invoiceDate->startOfDay() : QDateTime::currentDateTime();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui::dialogTitle(QStringLiteral("Confirm invoice"), this));
    failure_ = ui::plainLabel(kReadFailure, this);
    failure_->setForegroundRole(QPalette::BrightText);
    failure_->setVisible(result.extractionFailed);
    layout->addWidget(failure_);
    diagnostic_ = ui::plainLabel(result.diagnostic.value_or(QString()), this);
    diagnostic_->setObjectName(QStringLiteral("readerDiagnostic"));
    diagnostic_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    diagnostic_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    diagnostic_->setForegroundRole(QPalette::PlaceholderText);
    diagnostic_->setVisible(result.extractionFailed && result.diagnostic.has_value());
    layout->addWidget(diagnostic_);
    auto* form = new QFormLayout;
    number_ = new QLineEdit(result.invoiceNumber.value_or(QString()), this);
    number_->setObjectName(QStringLiteral("invoiceNumber"));
    form->addRow(QStringLiteral("Invoice number"), number_);
    dateButton_ = new QPushButton(dateText(date_), this);
    connect(dateButton_, &QPushButton::clicked, this, [this] {
        auto* picker = new QDialog(this);
        picker->setAttribute(Qt::WA_DeleteOnClose);
        auto* column = new QVBoxLayout(picker);
        auto* calendar = new QCalendarWidget(picker);
        calendar->setDateRange(QDate(2020, 1, 1), QDate(2100, 1, 1));
        calendar->setSelectedDate(date_.date());
        column->addWidget(calendar);
        connect(calendar, &QCalendarWidget::activated, picker, [this, picker](const QDate& day) {
            setInvoiceDate(day.startOfDay());
            picker->accept();
        });
        picker->open();
    });
    form->addRow(QString(), dateButton_);
    amount_ = new QLineEdit(result.totalGross ? QString::number(*result.totalGross, 'f', 2) : QString(), this);
    amount_->setObjectName(QStringLiteral("invoiceTotal"));
    amount_->setPlaceholderText(QStringLiteral("\u00a3"));
    amount_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(\d*\.?\d{0,2})")), amount_));
    connect(amount_, &QLineEdit::textChanged, this, [this] { error_->hide(); });
    form->addRow(QStringLiteral("Invoice total (gross) \u00a3"), amount_);
    category_ = new QComboBox(this);
    category_->setObjectName(QStringLiteral("expenseType"));
    for (BankCategory category : supplierExpenseCategories())
        category_->addItem(bankCategoryLabel(category));
    category_->setCurrentIndex(supplierExpenseCategories().indexOf(supplier.expenseType.value_or(BankCategory::other)));
    form->addRow(QStringLiteral("Expense type"), category_);
    layout->addLayout(form);
    error_ = ui::plainLabel(QStringLiteral("Enter the invoice total (gross)."), this);
    error_->setObjectName(QStringLiteral("invoiceError"));
    error_->hide();
    layout->addWidget(error_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    save_ = buttons->addButton(QStringLiteral("Save invoice"), QDialogButtonBox::ActionRole);
    connect(save_, &QPushButton::clicked, this, &ServiceInvoiceConfirmDialog::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void ServiceInvoiceConfirmDialog::setInvoiceDate(const QDateTime& date)
{
    date_ = date;
    dateButton_->setText(dateText(date_));
}

QString ServiceInvoiceConfirmDialog::errorText() const { return error_->isVisibleTo(this) ? error_->text() : QString(); }

bool ServiceInvoiceConfirmDialog::showsReadFailure() const { return failure_->isVisibleTo(this); }

QString ServiceInvoiceConfirmDialog::diagnosticText() const
{
    return diagnostic_->isVisibleTo(this) ? diagnostic_->text() : QString();
}

void ServiceInvoiceConfirmDialog::confirm()
{
    bool ok = false;
    const double amount = amount_->text().trimmed().toDouble(&ok);
    if (!ok || amount <= 0) {
        error_->show();
        return;
    }
    ServiceInvoice invoice;
    invoice.supplierId = supplier_.id;
    invoice.supplierName = supplier_.name;
    if (const QString number = number_->text().trimmed(); !number.isEmpty())
        invoice.invoiceNumber = number;
    invoice.invoiceDate = date_;
    invoice.dueDate = dueDate_;
    invoice.amount = amount;
    invoice.category = supplierExpenseCategories().value(category_->currentIndex(), BankCategory::other);
    confirmed_ = invoice;
    accept();
}

ServiceInvoiceUploadButton::ServiceInvoiceUploadButton(state::ProviderContainer& container, QString supplierId, QWidget* parent)
    : QWidget(parent), container_(container), supplierId_(std::move(supplierId))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    button_ = new QPushButton(QStringLiteral("Upload invoice (PDF)"), this);
    button_->setObjectName(QStringLiteral("uploadServiceInvoice"));
    connect(button_, &QPushButton::clicked, this, [this] {
        auto* dialog = new QFileDialog(this, QStringLiteral("Upload invoice"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(QStringLiteral("Invoices (*.pdf)"));
        connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString& path) { platform::startDetached(uploadFile(path), QStringLiteral("service invoice upload")); });
        dialog->open();
    });
    row->addWidget(button_);
    row->addStretch();
}

void ServiceInvoiceUploadButton::setBusy(bool busy)
{
    busy_ = busy;
    button_->setEnabled(!busy);
    button_->setText(busy ? QStringLiteral("Reading invoice\u2026") : QStringLiteral("Upload invoice (PDF)"));
}

void ServiceInvoiceUploadButton::say(const QString& text) { ui::showTransientMessage(this, text, ui::MessageTone::Normal, 4000); }

QCoro::Task<> ServiceInvoiceUploadButton::uploadFile(QString path)
{
    QPointer self(this);
    std::optional<Supplier> supplier;
    for (const Supplier& s : container_.read(suppliersProvider)) {
        if (s.id == supplierId_)
            supplier = s;
    }
    if (!supplier)
        co_return;
    setBusy(true);
    ReadPdf read;
    InvoiceExtractResult result = InvoiceExtractResult::failed();
    std::optional<QString> refused;
    try {
        auto reading = [path] { return readPdf(path); };
        read = co_await platform::runInBackground(std::move(reading));
        if (!self)
            co_return;
        const auto config = container_.read(configProvider);
        const std::optional<AppCredentials>* credentials = config.valueOrNull();
        const QString key = credentials && credentials->has_value() ? (*credentials)->anthropicKey : QString();
        if (read.textFailure) {
            result = InvoiceExtractResult::failed().withDiagnostic(*read.textFailure);
        } else {
            QCoro::Task<InvoiceExtractResult> extracting = extractInvoiceLlm(container_.read(invoiceReaderTransportProvider),
                key, QStringLiteral("Supplier: ") + supplier->name, read.pages);
            result = co_await std::move(extracting);
        }
    } catch (...) {
        // The reader gives its failures as its result: what fails here is the file.
        if (read.bytes.isEmpty())
            refused = errorMessage(std::current_exception());
        else
            result = InvoiceExtractResult::failed().withDiagnostic(errorMessage(std::current_exception()));
    }
    if (!self)
        co_return;
    setBusy(false);
    if (refused) {
        say(QStringLiteral("Could not read the invoice: ") + *refused);
        co_return;
    }
    if (read.bytes.isEmpty())
        co_return;
    auto* dialog = new ServiceInvoiceConfirmDialog(*supplier, result, this);
    std::optional<ServiceInvoice> confirmed;
    connect(dialog, &QDialog::finished, this, [dialog, &confirmed] { confirmed = dialog->confirmed(); });
    co_await ui::awaitDialog(dialog);
    if (!self || !confirmed)
        co_return;
    setBusy(true);
    QString message;
    const std::shared_ptr<const SupplierPayables> payables =
        container_.read(areaRegistryProvider)->services().find<SupplierPayables>();
    try {
        if (!payables)
            throw Error(QStringLiteral("Invoices cannot be saved: the accounts are not part of this program."));
        QCoro::Task<ServiceInvoiceAdded> adding = payables->addServiceInvoice(container_, *confirmed, read.bytes);
        const ServiceInvoiceAdded added = co_await std::move(adding);
        message = added.pdfFailure
            ? QStringLiteral("Invoice added to the register, but its PDF could not be stored: ") + *added.pdfFailure
            : QStringLiteral("Invoice added to the register.");
    } catch (...) {
        message = QStringLiteral("Could not save the invoice: ") + errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    setBusy(false);
    say(message);
}

} // namespace ravelin::suppliers
