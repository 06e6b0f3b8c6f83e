#pragma once

#include "models/suppliers/company_record.h"

#include <QDateTime>
#include <QFrame>

#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ravelin::suppliers {

// What the company register holds of a company: its name, number, status and type, its
// incorporation date, registered office, industry codes, filing dates, officers and
// accounts, with a warning when it is not active and "Copy to supplier". All of it is
// the register's text, shown as plain text.
class CompanyHousePanel : public QFrame {
    Q_OBJECT
public:
    explicit CompanyHousePanel(QWidget* parent = nullptr);

    // The recorded time is that of the stored record; none for a lookup not stored.
    void showCompany(const CompanyLookupResult& company, std::optional<QDateTime> recorded);

    QPushButton* copyButton() const { return copy_; }
    // The panel's lines, top to bottom.
    QStringList lines() const;

signals:
    void copyRequested();

private:
    void addLine(const QString& text, bool bold = false);

    // What is shown, so that an unchanged company is not laid out again.
    std::optional<std::pair<CompanyLookupResult, std::optional<QDateTime>>> shown_;
    QLabel* recorded_ = nullptr;
    QLabel* warning_ = nullptr;
    QPushButton* copy_ = nullptr;
    QWidget* details_ = nullptr;
    QVBoxLayout* detailLines_ = nullptr;
};

} // namespace ravelin::suppliers
