#pragma once

#include "models/accounting/accounting_period.h"
#include "models/sales/sales_group.h"

#include <QList>
#include <QToolButton>

#include <qcoro/qcorotask.h>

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
    QCoro::Task<> email(QByteArray pdf);

    state::ProviderContainer& container_;
    QList<SalesGroup> groups_;
    SalesReport report_;
    SalesDimension dimension_;
    DateRange range_;
};

// Asks for the one address the report goes to: the field's text trimmed, or none on
// Cancel or an empty field.
QCoro::Task<std::optional<QString>> askSalesReportRecipient(QWidget* parent);

} // namespace ravelin::sales
