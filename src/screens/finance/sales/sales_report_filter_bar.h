#pragma once

#include "models/accounting/accounting_period.h"
#include "models/sales/sales_report_filter.h"

#include <QDialog>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::sales {

// A tick-list's dialog: the options as check boxes in the order given, the working
// selection starting as the current one. "None" empties it, "Cancel" changes nothing,
// "Apply" accepts it (empty clears that filter).
class SalesMultiSelectDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 380;

    SalesMultiSelectDialog(const QString& title, const QStringList& options, const QStringList& selected, QWidget* parent);

    // The working selection, in the options' order.
    QStringList selection() const;
    const QList<QCheckBox*>& boxes() const { return boxes_; }
    QPushButton* noneButton() const { return none_; }
    QPushButton* applyButton() const { return apply_; }

private:
    QList<QCheckBox*> boxes_;
    QPushButton* none_ = nullptr;
    QPushButton* apply_ = nullptr;
};

// One tick-list filter: "Salesperson", or "Salesperson (2)" with two chosen; disabled
// while it has no options. Pressing it opens the dialog; what it applies goes to
// onChange.
class SalesMultiSelectChip : public QPushButton {
    Q_OBJECT
public:
    SalesMultiSelectChip(const QString& icon, const QString& title, QWidget* parent);

    void setValues(const QStringList& options, const QStringList& selected);
    std::function<void(QStringList)> onChange;

private:
    QString title_;
    QStringList options_;
    QStringList selected_;
};

// Picks the report's own range: a first and a last day from 1 January 2020 to today.
class SalesRangeDialog : public QDialog {
    Q_OBJECT
public:
    SalesRangeDialog(const DateRange& shown, const QDate& today, QWidget* parent);

    DateRange range() const;
    QDateEdit* firstEdit() const { return first_; }
    QDateEdit* lastEdit() const { return last_; }

private:
    QDateEdit* first_ = nullptr;
    QDateEdit* last_ = nullptr;
};

// The report's range, grouping, filters and search, following and setting the shared
// range and filter.
class SalesFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit SalesFilterBar(state::ProviderContainer& container, QWidget* parent = nullptr);

    QPushButton* rangeChip() const { return rangeChip_; }
    QToolButton* backToPeriod() const { return backToPeriod_; }
    // Daily, Weekly, Monthly.
    const QList<QPushButton*>& groupingButtons() const { return grouping_; }
    QPushButton* clearButton() const { return clear_; }
    QLineEdit* searchField() const { return search_; }
    // Shop, Bar, Online.
    const QList<QPushButton*>& streamChips() const { return streams_; }
    SalesMultiSelectChip* salespeopleChip() const { return people_; }
    SalesMultiSelectChip* categoryChip() const { return categories_; }
    SalesMultiSelectChip* vendorChip() const { return vendors_; }
    QPushButton* fulfilledChip() const { return fulfilled_; }
    QPushButton* excludeRefundedChip() const { return refunded_; }

private:
    void showFilter(const SalesReportFilter& filter);
    void change(const SalesReportFilterChange& change);
    void pickRange();

    state::ProviderContainer& container_;
    QPushButton* rangeChip_ = nullptr;
    QToolButton* backToPeriod_ = nullptr;
    QList<QPushButton*> grouping_;
    QPushButton* clear_ = nullptr;
    QLineEdit* search_ = nullptr;
    QList<QPushButton*> streams_;
    SalesMultiSelectChip* people_ = nullptr;
    SalesMultiSelectChip* categories_ = nullptr;
    SalesMultiSelectChip* vendors_ = nullptr;
    QPushButton* fulfilled_ = nullptr;
    QPushButton* refunded_ = nullptr;
};

} // namespace ravelin::sales
