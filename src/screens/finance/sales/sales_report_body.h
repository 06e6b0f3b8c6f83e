#pragma once

#include "models/accounting/accounting_period.h"
#include "models/sales/sales_group.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::sales {

// The breakdown the report shows; the products at each start, kept while the program
// runs.
class SalesReportDimensionNotifier : public state::Notifier<SalesDimension> {
    Q_OBJECT
public:
    SalesDimension build(state::Ref&) override { return SalesDimension::product; }
    void set(SalesDimension dimension) { setState(dimension); }
};
extern const state::NotifierProvider<SalesReportDimensionNotifier> salesReportDimensionProvider;

class SalesBreakdownTable;
class SalesReportExportButton;
class SalesTrendChart;

// One figure of the totals: its icon, its label in small type and its value in large
// bold type, 176 wide; the highlighted one in the primary container's colours.
class SalesStatTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 176;

    SalesStatTile(const QString& label, const QString& value, const QString& icon, bool highlighted, QWidget* parent = nullptr);

    QString label() const;
    QString value() const;

private:
    QLabel* label_ = nullptr;
    QLabel* value_ = nullptr;
};

// The report's totals as tiles, and under them the gift cards sold and the refunds when
// there were any.
class SalesTotalsBand : public QWidget {
    Q_OBJECT
public:
    explicit SalesTotalsBand(const SalesReport& report, QWidget* parent = nullptr);

    const QList<SalesStatTile*>& tiles() const { return tiles_; }
    // The gift-card and refund line; none when there was neither.
    QLabel* note() const { return note_; }

private:
    QList<SalesStatTile*> tiles_;
    QLabel* note_ = nullptr;
};

// The report of a range: the totals, the breakdown chips with the export menu, the
// notice on unattributed sales (salesperson breakdown only), the trend chart (time
// breakdown only) and the breakdown's table, in one scroll.
class SalesReportBody : public QWidget {
    Q_OBJECT
public:
    SalesReportBody(state::ProviderContainer& container, const SalesReport& report, SalesDimension dimension,
        SalesGrouping grouping, const DateRange& range, QWidget* parent = nullptr);

    SalesTotalsBand* totals() const { return totals_; }
    // The breakdown chips in the order of the dimensions.
    const QList<QAbstractButton*>& dimensionChips() const { return chips_; }
    SalesReportExportButton* exportButton() const { return export_; }
    // None unless shown.
    QWidget* unattributedNotice() const { return notice_; }
    SalesTrendChart* trendChart() const { return chart_; }
    SalesBreakdownTable* table() const { return table_; }

private:
    SalesTotalsBand* totals_ = nullptr;
    QList<QAbstractButton*> chips_;
    SalesReportExportButton* export_ = nullptr;
    QWidget* notice_ = nullptr;
    SalesTrendChart* chart_ = nullptr;
    SalesBreakdownTable* table_ = nullptr;
};

// "No sales match this period and filter" with the range.
QWidget* salesReportEmptyState(const DateRange& range, QWidget* parent);
// "Could not load sales", the error and a Retry button that runs retry.
QWidget* salesReportErrorState(const QString& error, std::function<void()> retry, QWidget* parent);

} // namespace ravelin::sales
