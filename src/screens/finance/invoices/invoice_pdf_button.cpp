/*
 * Shows one button that either uploads a picked PDF to an invoice or opens the one already stored,
 * depending on whether a stored path was given at construction. A picked file goes through
 * uploadFile(), which reads it in the background, and then upload(), which hands the bytes to the
 * invoices notifier; open() asks for an address and passes it to the desktop launcher. The work
 * runs as coroutines that can outlast the widget, so each checks a QPointer after waiting and
 * before it touches a member.
 */
#include "screens/finance/invoices/invoice_pdf_button.h"

#include "platform/background.h"
#include "platform/desktop_launcher.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/payables/invoice_pdf_storage.h"
#include "providers/payables/invoices_provider.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"
#include "widgets/transient_message.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace ravelin::payables {

namespace {

// The bytes of a picked PDF, read away from the window's thread; none when unreadable.
std::optional<QByteArray> pickedPdfBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

InvoicePdfButton::InvoicePdfButton(
    state::ProviderContainer& container, QString invoiceId, std::optional<QString> storedPath, QWidget* parent)
    : QWidget(parent), container_(container), invoiceId_(std::move(invoiceId)), storedPath_(std::move(storedPath))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The label is set once, from the path given here. upload() changes neither the label nor
    // storedPath_, so a button showing "View PDF" after an upload has to be a new one.
    button_ = new QPushButton(storedPath_ ? QStringLiteral("View PDF") : QStringLiteral("Upload PDF"), this);
    button_->setObjectName(QStringLiteral("invoicePdfButton"));
    // Keeps Enter in a surrounding dialog from pressing this button.
    button_->setAutoDefault(false);
    row->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, [this] {
        if (storedPath_) {
            platform::startDetached(open(), QStringLiteral("invoice PDF open"));
            return;
        }
        auto* dialog = new QFileDialog(this, QStringLiteral("Upload invoice PDF"));
        // open() returns at once and the dialog lives on by itself, so it has to delete itself
        // when closed.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(QStringLiteral("PDF (*.pdf)"));
        connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString& path) { platform::startDetached(uploadFile(path), QStringLiteral("invoice PDF upload")); });
        dialog->open();
    });
}

void InvoicePdfButton::fail(const QString& text) { ui::showTransientMessage(this, text, ui::MessageTone::Error); }

QCoro::Task<> InvoicePdfButton::uploadFile(QString path)
{
    QPointer self(this);
    // The path is captured by value because the read runs on another thread, where the widget's
    // own state must not be used.
    const std::optional<QByteArray> pdf = co_await platform::runInBackground([path] { return pickedPdfBytes(path); });
    if (!self)
        co_return;
    if (!pdf) {
        fail(QStringLiteral("Upload failed: the file could not be read."));
        co_return;
    }
    co_await upload(*pdf);
}

QCoro::Task<> InvoicePdfButton::upload(QByteArray pdf)
{
    QPointer self(this);
    button_->setEnabled(false);
    // The error is kept and not shown in the handler, so that success and failure both pass the
    // same check that the widget still exists before the button is enabled again.
    std::exception_ptr failed;
    try {
        co_await container_.notifier(invoicesProvider).attachPdf(invoiceId_, std::move(pdf));
    } catch (...) {
        failed = std::current_exception();
    }
    if (!self)
        co_return;
    button_->setEnabled(true);
    if (failed)
        fail(isStorageAuthError(failed) ? kSaveExpired : QStringLiteral("Upload failed: ") + errorMessage(failed));
}

QCoro::Task<> InvoicePdfButton::open()
{
    // Without a stored path there is nothing to open, and the call ends with no message.
    if (!storedPath_)
        co_return;
    QPointer self(this);
    std::exception_ptr failed;
    QUrl address;
    try {
        address = co_await invoicePdfAddress(container_, *storedPath_);
    } catch (...) {
        failed = std::current_exception();
    }
    if (!self)
        co_return;
    if (failed) {
        fail(isStorageAuthError(failed) ? kOpenExpired : QStringLiteral("Could not open PDF: ") + errorMessage(failed));
        co_return;
    }
    // Getting an address does not mean a viewer started; the launcher reports that separately
    // through its result.
    if (!container_.read(desktopLauncherProvider)->openUrl(address))
        fail(QStringLiteral("Could not open PDF: no program opened it."));
}

} // namespace ravelin::payables
