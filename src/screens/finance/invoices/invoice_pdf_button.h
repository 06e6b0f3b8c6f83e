#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

// The PDF button of an invoice: "Upload PDF" picks a PDF and stores it on the invoice;
// once one is stored, "View PDF" opens it in the system viewer. A refused sign-in says
// to sign in again; any other failure shows "Upload failed: " or "Could not open PDF: "
// and the error.
class InvoicePdfButton : public QWidget {
    Q_OBJECT
public:
    static inline const QString kSaveExpired =
        QStringLiteral("Your sign-in has expired \u2014 please sign out and sign in again to save PDFs.");
    static inline const QString kOpenExpired =
        QStringLiteral("Your sign-in has expired \u2014 please sign out and sign in again to open PDFs.");

    InvoicePdfButton(state::ProviderContainer& container, QString invoiceId, std::optional<QString> storedPath,
        QWidget* parent = nullptr);

    QPushButton* button() const { return button_; }
    // Stores the PDF on the invoice.
    QCoro::Task<> upload(QByteArray pdf);
    QCoro::Task<> uploadFile(QString path);
    // Opens the stored PDF.
    QCoro::Task<> open();

private:
    void fail(const QString& text);

    state::ProviderContainer& container_;
    QString invoiceId_;
    std::optional<QString> storedPath_;
    QPushButton* button_ = nullptr;
};

} // namespace ravelin::payables
