#pragma once

#include "models/suppliers/company_lookup.h"

#include <QWidget>

class QLabel;

namespace ravelin::suppliers {

// The figures of a company's filed accounts: six rows (turnover, profit or loss, net
// assets, cash at bank, shareholders' funds, average employees) against a column per
// period with figures, newest first, scrolling sideways, with a note on how complete
// they are and, for figures read from scanned filings, that they are estimates. With
// no period to show, one line saying why. Display only.
class CompanyAccountsTable : public QWidget {
    Q_OBJECT
public:
    explicit CompanyAccountsTable(const CompanyAccounts& accounts, QWidget* parent = nullptr);

    // The texts shown, top to bottom and column by column, for reading back.
    QStringList texts() const;
};

} // namespace ravelin::suppliers
