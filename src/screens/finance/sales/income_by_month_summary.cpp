#include "screens/finance/sales/income_by_month_summary.h"

#include "design/widgets/material_icon.h"
#include "screens/finance/sales/history_month_tile.h"
#include "screens/finance/sales/history_panels.h"
#include "utils/money_text.h"
#include "widgets/discard_later.h"
#include "widgets/elided_label.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace ravelin::sales {

namespace {

struct IncomeColumn {
    QString title;
    int width;
    QString tip;
    std::optional<QColor> headerColour;
};

QLabel* incomeCell(const QString& text, QWidget* parent, int width, bool left = false)
{
    QLabel* l = historyLabel(text, parent);
    l->setFixedWidth(width);
    l->setAlignment((left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    return l;
}

} // namespace

IncomeByMonthSummary::IncomeByMonthSummary(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("incomeByMonth"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::AlternateBase));
    setPalette(p);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    build_.setSingleShot(true);
    build_.setInterval(0);
    connect(&build_, &QTimer::timeout, this, &IncomeByMonthSummary::rebuild);
    rebuild();
}

void IncomeByMonthSummary::present(const QList<MonthlyIncome>& months, bool loading)
{
    // The screen presents again whenever any of the providers behind the months moves;
    // the table is built again only when what it shows changed.
    if (body_ && loading == loading_ && months == months_)
        return;
    months_ = months;
    loading_ = loading;
    // The table is built in a turn of its own, so that the turn showing the screen does
    // not wait for it too; a later presenting before then is built in the same turn.
    build_.start();
}

void IncomeByMonthSummary::rebuild()
{
    ui::discardLater(body_);
    body_ = new QWidget(this);
    layout()->addWidget(body_);
    fill();
    // Made after the panel was shown, the new content shows only when told to.
    body_->show();
}

void IncomeByMonthSummary::fill()
{
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (loading_) {
        setVisible(true);
        auto* row = new QHBoxLayout;
        row->addWidget(new ui::ProgressRing(16, palette().color(QPalette::Highlight), body_));
        QLabel* working = historyMuted(QStringLiteral("Working out income by month…"), body_, false);
        working->setObjectName(QStringLiteral("incomeWorking"));
        row->addWidget(working, 1);
        column->addLayout(row);
        return;
    }
    if (months_.isEmpty()) {
        setVisible(false);
        return;
    }
    setVisible(true);
    const QList<MonthlyIncome> shown = months_.mid(0, kMonthsShown);
    bool otherShown = false;
    bool barShown = false;
    bool costShown = false;
    for (const MonthlyIncome& month : shown) {
        otherShown = otherShown || month.otherPence != 0;
        barShown = barShown || month.barPence > 0;
        costShown = costShown || month.costedUnits > 0;
    }

    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(body_);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("calendar_month"), 18, palette().color(QPalette::WindowText),
        devicePixelRatioF()));
    heading->addWidget(icon);
    heading->addWidget(ui::boldPlainLabel(QStringLiteral("Income by month"), body_));
    heading->addSpacing(8);
    auto* note = new ui::ElidedLabel(
        QStringLiteral("Net = sales less cost of goods, card fees and Capital — before wages, rent and other overheads"),
        body_);
    QPalette muted = note->palette();
    muted.setColor(QPalette::WindowText, historyMutedColour(this));
    note->setPalette(muted);
    heading->addWidget(note, 1);
    column->addLayout(heading);
    column->addSpacing(6);

    QList<IncomeColumn> columns{{QStringLiteral("Month"), 76, {}, {}}, {QStringLiteral("Online"), 90, {}, {}},
        {QStringLiteral("Shopify till"), 90, {}, {}}, {QStringLiteral("Terminal"), 90, {}, {}}};
    if (otherShown)
        columns.append({QStringLiteral("Other"), 80,
            QStringLiteral("App sales with no bar-tab/pos-sale tag, plus orders whose channel could not be determined. "
                           "Shown so the columns add up to Total."),
            {}});
    columns.append({QStringLiteral("Total"), 100, {}, {}});
    columns.append({QStringLiteral("On reader"), 74,
        QStringLiteral("Share of the month's sales taken on the shop's own Stripe reader, as a percentage of Total. Not "
                       "a discrepancy."),
        {}});
    if (barShown)
        columns.append({QStringLiteral("Bar"), 90,
            QStringLiteral("What the bar took: tabs settled on the reader plus hand-rung custom sales. Already counted "
                           "inside the columns to the left — not an extra amount."),
            {}});
    if (costShown) {
        columns.append({QStringLiteral("Cost of goods"), 90, QStringLiteral("What the stock sold that month cost, at cost price."), {}});
        columns.append({QStringLiteral("Gross"), 90, QStringLiteral("Sales less cost of goods."), kHistoryGreen});
        columns.append({QStringLiteral("Net"), 90,
            QStringLiteral("Gross profit less card fees and Shopify Capital repayments. Wages, rent and other overheads "
                           "are NOT deducted — see the Accounting screen for those."),
            kHistoryGreen});
    }

    auto* scroller = new QScrollArea(body_);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* table = new QWidget(scroller);
    table->setObjectName(QStringLiteral("incomeTable"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    for (int c = 0; c < columns.size(); ++c) {
        QLabel* header = incomeCell(columns[c].title, table, columns[c].width, c == 0);
        header->setObjectName(QStringLiteral("incomeHeader"));
        QFont f = header->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        f.setWeight(QFont::DemiBold);
        header->setFont(f);
        historyTint(header, columns[c].headerColour.value_or(historyMutedColour(this)));
        if (!columns[c].tip.isEmpty())
            header->setToolTip(ui::plainToolTip(columns[c].tip));
        grid->addWidget(header, 0, c);
    }
    static const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    const QColor primary = palette().color(QPalette::Highlight);
    for (int r = 0; r < shown.size(); ++r) {
        const MonthlyIncome& month = shown[r];
        QList<QLabel*> cells;
        auto cell = [&](const QString& text, std::optional<QColor> colour = std::nullopt, bool semiBold = false) {
            QLabel* l = incomeCell(text, table, columns[cells.size()].width, cells.isEmpty());
            l->setObjectName(QStringLiteral("incomeCell"));
            l->setProperty("column", columns[cells.size()].title);
            l->setProperty("month", month.monthKey);
            if (colour)
                historyTint(l, *colour);
            if (semiBold)
                historySemiBold(l);
            cells.append(l);
        };
        cell(locale.toString(month.month().date(), QStringLiteral("MMM yy")));
        cell(money::grouped(month.onlinePence));
        cell(money::grouped(month.shopifyPosPence));
        cell(money::grouped(month.terminalPence), month.terminalPence > 0 ? std::optional<QColor>(primary) : std::nullopt);
        if (otherShown)
            cell(month.otherPence != 0 ? money::grouped(month.otherPence) : QString(), kHistoryAmber);
        cell(money::grouped(month.totalPence()), std::nullopt, true);
        cell(QString::number(std::lround(month.stripeSharePercent())) + u'%', primary);
        if (barShown)
            cell(month.barPence > 0 ? money::grouped(month.barPence) : QString(), historyMutedColour(this));
        if (costShown) {
            cell(month.costedUnits < 1 ? QStringLiteral("—") : money::grouped(month.cogsPence), historyMutedColour(this));
            if (const std::optional<qint64> gross = month.grossProfitPence()) {
                QString text = money::grouped(*gross);
                if (const std::optional<double> margin = month.grossMarginPercent())
                    text += QStringLiteral("  ") + QString::number(std::lround(*margin)) + u'%';
                cell(text, *gross >= 0 ? kHistoryGreen : kHistoryRed);
            } else {
                cell(QStringLiteral("—"), historyMutedColour(this));
            }
            if (const std::optional<qint64> net = month.netProfitPence())
                cell(money::grouped(*net), *net >= 0 ? kHistoryGreen : kHistoryRed, true);
            else
                cell(QStringLiteral("—"), historyMutedColour(this));
        }
        for (int c = 0; c < cells.size(); ++c)
            grid->addWidget(cells[c], r + 1, c);
    }
    grid->setColumnStretch(columns.size(), 1);
    scroller->setWidget(table);
    scroller->setFixedHeight(table->sizeHint().height() + scroller->horizontalScrollBar()->sizeHint().height() + 4);
    column->addWidget(scroller);
    if (costShown)
        column->addWidget(new CostCaveat(shown, body_));
}

} // namespace ravelin::sales
