#pragma once

#include "models/suppliers/company_record.h"

#include <QDateTime>
#include <QFrame>

#include <optional>
#include <utility>

class QLabel;
class QPushButton;

namespace ravelin::suppliers {

// What the company register holds of a company: its name, number, status and type, its
// incorporation date, registered office, industry codes and filing dates, with a warning
// when it is not active, its current officers, its accounts, and "Copy to supplier".
// A row without a value is left out. All of it is the register's text, shown as plain
// text.
class CompanyHousePanel : public QFrame {
    Q_OBJECT
public:
    explicit CompanyHousePanel(QWidget* parent = nullptr);

    // The recorded time is that of the stored record; none when the supplier has none.
    void showCompany(const CompanyLookupResult& company, std::optional<QDateTime> recorded);

    QPushButton* copyButton() const { return copy_; }
    // The texts shown outside the accounts table, top to bottom.
    QStringList lines() const;
    // The label rows shown, as caption and value.
    QList<std::pair<QString, QString>> rows() const;

signals:
    void copyRequested();

private:
    void buildBody(const CompanyLookupResult& company);

    // What is shown, so that an unchanged company is not laid out again.
    std::optional<std::pair<CompanyLookupResult, std::optional<QDateTime>>> shown_;
    QLabel* recorded_ = nullptr;
    QPushButton* copy_ = nullptr;
    QWidget* body_ = nullptr;
    QList<std::pair<QString, QString>> rows_;
};

} // namespace ravelin::suppliers
