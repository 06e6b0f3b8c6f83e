#pragma once

#include "models/accounting/accounting_period.h"
#include "models/sales/sales_group.h"

#include <QList>
#include <QPointer>
#include <QToolButton>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::sales {

// The export menu of the breakdown shown: "Export CSV", "Export PDF", "Print" and
// "Email…". Each export runs on its own, saying how it went in a short message on the
// window ("Saved to …", "Report emailed to …", "Export failed: …"); printing says
// nothing when it goes well, nor does an e-mail given no address.
class SalesReportExportButton : public QToolButton {
    Q_OBJECT
public:
    SalesReportExportButton(state::ProviderContainer& container, QList<SalesGroup> groups, SalesReport report,
        SalesDimension dimension, DateRange range, QWidget* parent = nullptr);

    // "csv", "pdf", "print" or "email", as the menu's items.
    void startExport(const QString& kind);

private:
    QCoro::Task<> runExport(QString kind);
    // Asks for the address, then sends the PDF to it.
    void email(QByteArray pdf);
    static QCoro::Task<> sendEmail(state::ProviderContainer& container, QByteArray pdf, SalesDimension dimension,
        DateRange range, SalesReport report, QString address, QPointer<QWidget> messages);

    state::ProviderContainer& container_;
    QList<SalesGroup> groups_;
    SalesReport report_;
    SalesDimension dimension_;
    DateRange range_;
};

// Asks for the one address the report goes to and gives onAddress the field's text
// trimmed; nothing on Cancel or an empty field.
void askSalesReportRecipient(QWidget* parent, std::function<void(QString)> onAddress);

} // namespace ravelin::sales
