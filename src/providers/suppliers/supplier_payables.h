#pragma once

#include "models/bank_category.h"
#include "models/suppliers/supplier_bank_rule.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace ravelin::state {
class ProviderContainer;
class Ref;
}

namespace ravelin {

// Declared with its colours in the design layer (design/status_tone.h).
enum class StatusTone;

// The largest service invoice PDF taken.
inline constexpr qsizetype kMaxServiceInvoicePdfBytes = 25 * 1024 * 1024;

// A service supplier's invoice as confirmed from its PDF.
struct ServiceInvoice {
    QString supplierId;
    QString supplierName;
    std::optional<QString> invoiceNumber;
    QDateTime invoiceDate;
    std::optional<QDateTime> dueDate;
    double amount = 0;
    BankCategory category = BankCategory::other;
};

// How adding a service invoice went: added, and whether its PDF was stored (else why).
struct ServiceInvoiceAdded {
    std::optional<QString> pdfFailure;
};

// An invoice of the register that names a supplier, as the supplier screens show it.
struct SupplierInvoice {
    QString id;
    QString supplierId;
    std::optional<QString> invoiceNumber;
    QDateTime invoiceDate;
    qint64 amountPence = 0;
    // The register's status as its pill shows it.
    QString statusLabel;
    StatusTone statusTone{};
    bool paid = false;
    // When it counts as overdue: its due date while nothing has been paid; none once
    // part paid or paid, or without a due date.
    std::optional<QDateTime> overdueFrom;
    bool hasPdf = false;

    bool isOverdue(const QDateTime& now) const { return overdueFrom && *overdueFrom < now; }
    bool operator==(const SupplierInvoice&) const = default;
};

// The supplier invoice of a received purchase order, as one is prepared from it: dated
// when the order was received, for the order's total in pounds.
struct OrderInvoiceRequest {
    QString orderId;
    QString supplierId;
    QString supplierName;
    QDateTime invoiceDate;
    double amount = 0;
};

// A supplier's stock invoice as an invoice import records it, under the id it is made
// with (so that a try sent again lands on the same invoice).
struct StockInvoice {
    QString id;
    QString supplierId;
    QString supplierName;
    std::optional<QString> invoiceNumber;
    QDateTime invoiceDate;
    std::optional<QDateTime> dueDate;
    double amount = 0;
    std::optional<QString> notes;
};

// The invoice a stock invoice landed on: the new one, or the one of the same supplier
// and number that was there already, and whether it holds a PDF.
struct StockInvoiceAdded {
    QString id;
    bool created = false;
    bool hasPdf = false;
};

// What the payables side does for the supplier screens: the invoices that name a
// supplier, the bank rules of service suppliers, the invoice numbers and payment lines
// that suggest a reference pattern, and service invoices. Given by the payables area.
class SupplierPayables {
public:
    virtual ~SupplierPayables() = default;

    // Writes the rule under its id, replacing one of that id. Failures reach the caller.
    virtual QCoro::Task<> saveBankRule(state::ProviderContainer& container, SupplierBankRule rule) const = 0;
    // The active bank rules that name the supplier, as stored. Failures reach the caller.
    virtual QCoro::Task<QList<SupplierBankRule>> storedBankRules(
        state::ProviderContainer& container, QString supplierId) const = 0;
    // Deletes the rule of that id. Failures reach the caller.
    virtual QCoro::Task<> deleteBankRule(state::ProviderContainer& container, QString ruleId) const = 0;
    // Every invoice of the register that names a supplier, in the register's order,
    // watched through the reference, so that what is built with them is built again
    // when they change.
    virtual QList<SupplierInvoice> watchInvoices(state::Ref& ref) const = 0;
    // Where the invoice's stored PDF can be opened. Failures reach the caller.
    virtual QCoro::Task<QUrl> invoicePdfUrl(state::ProviderContainer& container, QString invoiceId) const = 0;
    // The numbers of the supplier's invoices, in list order.
    virtual QStringList invoiceNumbers(state::ProviderContainer& container, const QString& supplierId) const = 0;
    // The descriptions of the bank lines booked as supplier payments.
    virtual QStringList supplierPaymentDescriptions(state::ProviderContainer& container) const = 0;
    // Adds the invoice to the register with its PDF. A duplicate (same supplier and
    // number) is refused before anything is stored; a PDF that cannot be stored leaves
    // the invoice added without it. Failures to add reach the caller.
    virtual QCoro::Task<ServiceInvoiceAdded> addServiceInvoice(
        state::ProviderContainer& container, ServiceInvoice invoice, QByteArray pdf) const = 0;
    // The id of the first invoice of the register that names the purchase order.
    virtual std::optional<QString> invoiceOfOrder(state::ProviderContainer& container, const QString& orderId) const = 0;
    // What opens the invoice editor over a screen on the order's invoice (the first that
    // names it, else one prepared from the request and stored only when saved there);
    // none while the register has no editor, so the order's screen offers nothing.
    virtual std::function<void(QWidget* parent)> orderInvoiceEditor(
        state::ProviderContainer& container, OrderInvoiceRequest request) const = 0;
    // What opens the invoice editor over a screen on the register's invoice of that id;
    // none while the register has no editor.
    virtual std::function<void(QWidget* parent)> invoiceEditor(state::ProviderContainer& container, QString invoiceId) const = 0;
    // What opens the invoice editor over a screen on a new supplier invoice prepared from
    // the stock invoice given (its id unused), stored only when saved there; none while
    // the register has no editor.
    virtual std::function<void(QWidget* parent)> newInvoiceEditor(
        state::ProviderContainer& container, StockInvoice prepared) const = 0;
    // Adds the stock invoice to the register; one of the same supplier and number gives
    // that one, adding nothing; one of the same id stored already is taken as added.
    // Failures reach the caller.
    virtual QCoro::Task<StockInvoiceAdded> addStockInvoice(state::ProviderContainer& container, StockInvoice invoice) const = 0;
    // Stores the PDF as the invoice's. Failures (a storage refusal) reach the caller.
    virtual QCoro::Task<> attachInvoicePdf(state::ProviderContainer& container, QString invoiceId, QByteArray pdf) const = 0;
    // Deletes the invoice with its PDF; false, deleting nothing, while payments are
    // recorded on it (deleting it would clear their bank matches). An invoice already
    // gone counts as deleted.
    virtual QCoro::Task<bool> deleteStockInvoice(state::ProviderContainer& container, QString invoiceId) const = 0;
    // The register's invoice of that id as the supplier screens show it, if listed.
    virtual std::optional<SupplierInvoice> invoiceOf(state::ProviderContainer& container, const QString& invoiceId) const = 0;
};

} // namespace ravelin
