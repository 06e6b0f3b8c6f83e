#include "screens/finance/sales/income_by_month_summary.h"

#include "design/widgets/material_icon.h"
#include "screens/finance/sales/history_month_tile.h"
#include "screens/finance/sales/history_panels.h"
#include "screens/finance/sales/income_by_month_model.h"
#include "widgets/discard_later.h"
#include "widgets/elided_label.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"

#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace ravelin::sales {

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
    bool costShown = false;
    for (const MonthlyIncome& month : shown)
        costShown = costShown || month.costedUnits > 0;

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

    // One view over the months' figures, as tall as its rows: it scrolls sideways alone.
    auto* view = new QTableView(body_);
    view->setObjectName(QStringLiteral("incomeTable"));
    auto* model = new IncomeByMonthModel(shown, {historyMutedColour(this), palette().color(QPalette::Highlight)}, view);
    view->setModel(model);
    view->setFrameShape(QFrame::NoFrame);
    view->setShowGrid(false);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::NoFocus);
    view->setWordWrap(false);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < model->columnCount(); ++c)
        view->setColumnWidth(c, model->columnWidth(c));
    view->setFixedHeight(view->horizontalHeader()->sizeHint().height()
        + model->rowCount() * view->verticalHeader()->defaultSectionSize() + view->horizontalScrollBar()->sizeHint().height()
        + 4);
    column->addWidget(view);
    if (costShown)
        column->addWidget(new CostCaveat(shown, body_));
}

} // namespace ravelin::sales
