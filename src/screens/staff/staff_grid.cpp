/*
 * Gives the staff week grids their common view settings, cell fonts and page switching. The fonts
 * and their metrics are worked out once from a base font and then only read. The body stacks three
 * pages and shows one at a time; its show methods may be called in any order, since each one just
 * makes its own page current.
 */
#include "screens/staff/staff_grid.h"

#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"

#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace ravelin::staff {

namespace {

QFont weighted(QFont font, bool bold)
{
    font.setBold(bold);
    return font;
}

QWidget* centredPage(QWidget* content, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    // Centred by stretches rather than by the layout's alignment: an aligned widget gets
    // no height for its width, so a wrapped text would show only its first line.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(content);
    row->addStretch(1);
    column->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    return page;
}

} // namespace

// Scales the point size, so a 10 pt font becomes 8.5 pt.
QFont smallerCellFont(QFont font)
{
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

// Members are initialised in the order the class declares them, so the fonts must stay declared
// ahead of the metrics that measure them. The base is kept unaltered beside the derived fonts.
CellFonts::CellFonts(const QFont& base)
    : base_(base),
      plain_(weighted(base, false)),
      bold_(weighted(base, true)),
      small_(smallerCellFont(base)),
      plainMetrics_(plain_),
      boldMetrics_(bold_),
      smallMetrics_(small_)
{
}

void setUpStaffGrid(QTableView* view)
{
    view->setShowGrid(false);
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::NoFocus);
    view->setWordWrap(false);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->hide();
    QHeaderView* header = view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
}

StaffGridBody::StaffGridBody(QWidget* grid, const QString& textName, QWidget* parent) : QStackedWidget(parent), grid_(grid)
{
    loading_ = centredPage(new ui::ProgressRing(28, palette().color(QPalette::Highlight)), this);
    text_ = ui::plainLabel({}, this);
    text_->setObjectName(textName);
    text_->setAlignment(Qt::AlignCenter);
    text_->setMaximumWidth(520);
    textPage_ = centredPage(text_, this);
    grid_->setParent(this);
    // A stacked widget starts on the first page added to it, so a new body shows the ring until
    // another page is asked for.
    addWidget(loading_);
    addWidget(textPage_);
    addWidget(grid_);
}

void StaffGridBody::showLoading() { setCurrentWidget(loading_); }

void StaffGridBody::showText(const QString& text)
{
    text_->setText(text);
    setCurrentWidget(textPage_);
}

void StaffGridBody::showGrid() { setCurrentWidget(grid_); }

} // namespace ravelin::staff
