#pragma once

#include <QString>

class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::purchasing {

// Opens the register's invoice of that id over the window: the payables' own detail
// sheet where the register gives one, else a read-only sheet of its number, date,
// amount and status with "Open PDF". Nothing opens for an invoice not listed.
void openInvoiceView(state::ProviderContainer& container, const QString& invoiceId, QWidget* parent);

} // namespace ravelin::purchasing
