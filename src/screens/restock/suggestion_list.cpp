/*
 * Lays out the filter bar, the column titles and the list of tiles, and keeps them in step with
 * settings owned elsewhere. Data comes in through show, which sets the controls, works out the
 * rows and hands them to the model. Actions on the bar go out through the callbacks, and the list
 * follows once the owner calls show with the new filters. Taps on a tile come from the delegate to
 * tapped, which edits the owner's line in place or passes it to the reorder buttons. The lines
 * given to show must therefore outlive their use here.
 */
#include "screens/restock/suggestion_list.h"

#include "screens/restock/reorder_button.h"
#include "state/provider_container.h"
#include "widgets/plain_label.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::restock {

namespace {

// These texts are both the labels on the chips and their keys in chips_, so each must differ from
// the others and from the size chips.
const QString kAllTypes = QStringLiteral("All types");
const QString kGroupByType = QStringLiteral("Group by type");
const QString kAz = QStringLiteral("A-Z");
const QString kZa = QStringLiteral("Z-A");
const QString kLargest = QStringLiteral("Largest");
const QString kSmallest = QStringLiteral("Smallest");
const QString kMinMax = QStringLiteral("Min/Max");
const QString kOutOfStock = QStringLiteral("Out of Stock");
const QString kRecentlySold = QStringLiteral("Recently Sold");
const QString kBelowMin = QStringLiteral("Below Min Stock");
const QString kSelectAll = QStringLiteral("Select all");
const QString kDeselectAll = QStringLiteral("Deselect all");

// Sets a chip from the filters without sending toggled. The chips report through clicked, which a
// change made by code does not emit, so show cannot set off a callback here.
void setChecked(QAbstractButton* button, bool checked)
{
    const QSignalBlocker block(button);
    button->setChecked(checked);
}

} // namespace

GridHeader::GridHeader(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("gridHeader"));
    setFixedHeight(40);
}

void GridHeader::setShowMinMax(bool show)
{
    showMinMax_ = show;
    update();
}

// The order must match the cells in paintEvent, which pairs titles with columns by counting: eight
// titles with the Min/Max columns, five without.
QStringList GridHeader::titles() const
{
    QStringList titles{QStringLiteral("Storage"), QStringLiteral("Shop"), QStringLiteral("Sold")};
    if (showMinMax_)
        titles << QStringLiteral("Min\nStock") << QStringLiteral("Max\nNormal") << QStringLiteral("Max\nChristmas");
    titles << QStringLiteral("Transfer") << QStringLiteral("Reorder");
    return titles;
}

void GridHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 0.9);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::WindowText));
    const TileColumns columns = TileColumns::lay(width(), showMinMax_);
    const QStringList names = titles();
    const std::array<TileColumns::Cell, 8> cells{TileColumns::storage, TileColumns::shop, TileColumns::sold,
        TileColumns::minStock, TileColumns::maxNormal, TileColumns::maxChristmas, TileColumns::transfer,
        TileColumns::reorder};
    // Counts the titles used, not the cells passed. With the three Min/Max cells hidden, Transfer
    // is cell 6 but title 3.
    int n = 0;
    for (const TileColumns::Cell cell : cells) {
        if (!columns.shown(cell))
            continue;
        // A title wider than its column is drawn smaller, whole, rather than cut.
        const QRect room = columns.cell(cell, rect());
        const QString title = names.value(n++);
        QFont fitted = bold;
        // The line breaks in a title are kept when measuring, so this is the width of its widest
        // line.
        const int needed = QFontMetrics(bold).boundingRect(room, Qt::AlignCenter, title).width();
        // A title needing 90 pixels in a 60 pixel column is drawn at two thirds of the size. A
        // column without width is left out of this, as it would give a font size of zero or less.
        if (needed > room.width() && room.width() > 0)
            fitted.setPointSizeF(bold.pointSizeF() * room.width() / needed);
        painter.setFont(fitted);
        painter.drawText(room, Qt::AlignCenter, title);
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}

// The callbacks are called without a check, so the owner must set each one: calling an empty
// std::function throws.
SuggestionList::SuggestionList(state::ProviderContainer& container, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), container_(container), callbacks_(std::move(callbacks))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* first = new QHBoxLayout;
    categories_ = new QComboBox(this);
    categories_->setObjectName(QStringLiteral("categoryFilter"));
    connect(categories_, &QComboBox::activated, this, [this](int index) {
        if (filling_)
            return;
        // Entry 0 is "All types" and is reported as no category; the others are reported by their
        // text.
        callbacks_.categoryChosen(index <= 0 ? std::nullopt : std::optional<QString>(categories_->itemText(index)));
    });
    first->addWidget(categories_);
    clearFilters_ = new QPushButton(QStringLiteral("Clear filters"), this);
    connect(clearFilters_, &QPushButton::clicked, this, [this] { callbacks_.filtersCleared(); });
    first->addWidget(clearFilters_);
    first->addStretch(1);
    connect(addChip(kGroupByType, this), &QAbstractButton::clicked, this,
        [this](bool on) { callbacks_.groupByType(on); });
    // The flag is the chip's state after the click, so a second click on a checked chip reports no
    // sort. A-Z and Z-A do not uncheck each other; show does that, as the filters hold one name
    // sort at a time. Largest and Smallest work the same way.
    connect(addChip(kAz, this), &QAbstractButton::clicked, this,
        [this](bool on) { callbacks_.nameSortChosen(on ? std::optional(NameSort::az) : std::nullopt); });
    connect(addChip(kZa, this), &QAbstractButton::clicked, this,
        [this](bool on) { callbacks_.nameSortChosen(on ? std::optional(NameSort::za) : std::nullopt); });
    connect(addChip(kLargest, this), &QAbstractButton::clicked, this,
        [this](bool on) { callbacks_.sizeSortChosen(on ? std::optional(SizeSort::desc) : std::nullopt); });
    connect(addChip(kSmallest, this), &QAbstractButton::clicked, this,
        [this](bool on) { callbacks_.sizeSortChosen(on ? std::optional(SizeSort::asc) : std::nullopt); });
    QAbstractButton* minMax = addChip(kMinMax, this);
    minMax->setToolTip(QStringLiteral("Show or hide the Min Stock, Max Normal and Max Christmas columns"));
    connect(minMax, &QAbstractButton::clicked, this, [this](bool on) { callbacks_.showMinMax(on); });
    for (const QString& text : {kGroupByType, kAz, kZa, kLargest, kSmallest, kMinMax})
        first->addWidget(chips_.value(text));
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    connect(addChip(kOutOfStock, this), &QAbstractButton::clicked, this, [this](bool on) { callbacks_.showOutOfStock(on); });
    connect(addChip(kRecentlySold, this), &QAbstractButton::clicked, this,
        [this](bool on) { callbacks_.showRecentlySold(on); });
    connect(addChip(kBelowMin, this), &QAbstractButton::clicked, this, [this](bool on) { callbacks_.showBelowMinStock(on); });
    // Select all and Deselect all are plain actions with no state to keep, so they are not
    // checkable and show does not set them.
    connect(addChip(kSelectAll, this, false), &QAbstractButton::clicked, this, [this] { callbacks_.selectAll(); });
    connect(addChip(kDeselectAll, this, false), &QAbstractButton::clicked, this, [this] { callbacks_.deselectAll(); });
    for (const QString& text : {kOutOfStock, kRecentlySold, kBelowMin})
        second->addWidget(chips_.value(text));
    second->addStretch(1);
    second->addWidget(chips_.value(kSelectAll));
    second->addWidget(chips_.value(kDeselectAll));
    column->addLayout(second);

    // The sizes stay on one line of fixed height and scroll sideways when the window is too narrow
    // for them.
    auto* sizes = new QScrollArea(this);
    sizes->setWidgetResizable(true);
    sizes->setFrameShape(QFrame::NoFrame);
    sizes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sizes->setFixedHeight(44);
    auto* sizeRow = new QWidget(sizes);
    auto* sizeLayout = new QHBoxLayout(sizeRow);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    for (const QString& size : restockSizeChips()) {
        // The size is captured by copy, because the loop's reference is gone by the time the chip
        // is clicked.
        connect(addChip(size, sizeRow), &QAbstractButton::clicked, this,
            [this, size](bool on) { callbacks_.sizeToggled(size, on); });
        sizeLayout->addWidget(chips_.value(size));
    }
    sizeLayout->addStretch(1);
    sizes->setWidget(sizeRow);
    column->addWidget(sizes);

    header_ = new GridHeader(this);
    column->addWidget(header_);

    body_ = new QStackedWidget(this);
    view_ = new QListView(body_);
    view_->setObjectName(QStringLiteral("suggestionView"));
    // The view measures one row and lays out the rest by it, so the delegate must give every row,
    // section titles included, the same size.
    view_->setUniformItemSizes(true);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setMouseTracking(true);
    // The model and the reorder buttons come first because the delegate is built from both.
    model_ = new SuggestionListModel(this);
    reorder_ = new ReorderButtons(container_, this);
    delegate_ = new SuggestionTileDelegate(model_, reorder_, this);
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    connect(delegate_, &SuggestionTileDelegate::partTapped, this, &SuggestionList::tapped);
    // Repaints all visible tiles, as the signal is not used here to find a single line.
    connect(reorder_, &ReorderButtons::changed, view_->viewport(), qOverload<>(&QWidget::update));
    body_->addWidget(view_);
    empty_ = ui::plainLabel(QStringLiteral("No items match the current filters"), body_);
    empty_->setAlignment(Qt::AlignCenter);
    body_->addWidget(empty_);
    column->addWidget(body_, 1);
}

// Makes a chip and files it under its text; the caller places it in a layout. The parent owns the
// chip, and a second one with the same text would take over the entry in chips_.
QAbstractButton* SuggestionList::addChip(const QString& text, QWidget* parent, bool checkable)
{
    auto* chip = new QToolButton(parent);
    chip->setText(text);
    chip->setCheckable(checkable);
    chip->setAutoRaise(false);
    chip->setObjectName(QStringLiteral("chip"));
    chips_.insert(text, chip);
    return chip;
}

// Refreshes everything from the owner's data. The pointer to the lines is kept for later taps, so
// the owner must call this again before using the list with another set of lines.
void SuggestionList::show(QList<SuggestedItem>* lines, const SuggestionIndex* index, const ShopifyLocation& from,
    const ShopifyLocation& to, const std::optional<QDateTime>& lastRestock, const std::optional<QDateTime>& sinceDate,
    const SuggestionFilters& filters)
{
    lines_ = lines;
    filters_ = filters;
    // Silences the category handler while the box is emptied and refilled.
    filling_ = true;
    const QStringList& types = index->automaticTypes();
    categories_->clear();
    categories_->addItem(kAllTypes);
    categories_->addItems(types);
    // The types start at entry 1, after "All types". With Gin and Rum as types, a filter on Rum is
    // found at 1 and selects entry 2; a type no longer present gives -1 and falls back to entry 0.
    categories_->setCurrentIndex(filters.categoryFilter ? std::max<int>(0, int(types.indexOf(*filters.categoryFilter)) + 1) : 0);
    categories_->setVisible(!types.isEmpty());
    filling_ = false;
    // Offered for a category or size filter; sorting, grouping and the section chips do not bring
    // it up.
    clearFilters_->setVisible(filters.categoryFilter.has_value() || !filters.selectedSizes.isEmpty());
    setChecked(chips_.value(kGroupByType), filters.groupByType);
    setChecked(chips_.value(kAz), filters.nameSort == NameSort::az);
    setChecked(chips_.value(kZa), filters.nameSort == NameSort::za);
    setChecked(chips_.value(kLargest), filters.sizeSort == SizeSort::desc);
    setChecked(chips_.value(kSmallest), filters.sizeSort == SizeSort::asc);
    setChecked(chips_.value(kMinMax), filters.showMinMax);
    setChecked(chips_.value(kOutOfStock), filters.showOutOfStock);
    setChecked(chips_.value(kRecentlySold), filters.showRecentlySold);
    setChecked(chips_.value(kBelowMin), filters.showBelowMinStock);
    for (const QString& size : restockSizeChips())
        setChecked(chips_.value(size), filters.selectedSizes.contains(size));
    header_->setShowMinMax(filters.showMinMax);

    QList<SuggestionRow> rows = suggestionRows(*lines, *index, filters);
    // Indexed by the section's enum value, so the titles and subtitles below must keep the enum's
    // order. A section without a title row keeps a count of 0.
    std::array<int, 4> counts{};
    for (const SuggestionRow& row : rows) {
        if (row.kind == SuggestionRow::Kind::section)
            counts[size_t(row.section)] = row.count;
    }
    // A date chosen by hand wins over the last restock; with neither, the title says "last 30
    // days".
    const std::optional<QDateTime> soldSince = sinceDate ? sinceDate : lastRestock;
    const QString available = QStringLiteral(" \u00b7 available in ") + from.name;
    const std::array<QString, 4> titles{QStringLiteral("Out of stock at ") + to.name,
        QStringLiteral("Sold since ")
            + (soldSince ? soldSince->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("last 30 days")),
        QStringLiteral("Below minimum stock level"), QStringLiteral("Manually added")};
    const std::array<QString, 4> subtitles{itemCount(counts[0]) + available, itemCount(counts[1]) + available,
        itemCount(counts[2]) + QStringLiteral(" \u00b7 shop stock at or below MinStock"), itemCount(counts[3])};
    // Read before the rows are moved into the model, after which the local list can no longer be
    // relied on.
    const bool empty = rows.isEmpty();
    model_->show(lines, index, std::move(rows), titles, subtitles, filters.showMinMax);
    body_->setCurrentWidget(empty ? static_cast<QWidget*>(empty_) : view_);
}

// Goes to the model alone and does not call the lineChanged callback, so an owner may use it from
// that callback without a loop. The sections are not worked out again; that takes a call to show.
void SuggestionList::lineUpdated(int line) { model_->lineChanged(line); }

void SuggestionList::allLinesUpdated() { model_->allLinesChanged(); }

// The line is an index into the owner's list, not a row of the view. A reorder tap goes to its own
// handler and reports no changed line; for other parts, a tap that applyTilePart turns down ends
// without a redraw or a callback.
void SuggestionList::tapped(int line, TilePart part)
{
    if (!lines_ || line < 0 || line >= lines_->size())
        return;
    SuggestedItem& item = (*lines_)[line];
    if (part == TilePart::reorder) {
        reorder_->tap(item);
        return;
    }
    if (!applyTilePart(item, part))
        return;
    model_->lineChanged(line);
    // Comes last because the owner may replace its lines from here, which would leave the item
    // reference dangling.
    callbacks_.lineChanged(line);
}

// Sends a real press and release to the viewport, so the tap takes the same path through the
// delegate as a user's click. True means the events were sent, not that the line changed.
bool SuggestionList::tap(int line, TilePart part)
{
    const int row = model_->rowOfLine(line);
    if (row < 0 || !lines_)
        return false;
    const QModelIndex index = model_->index(row);
    // Must come before visualRect, whose result is in viewport coordinates and shifts with
    // scrolling.
    view_->scrollTo(index);
    const QRect rowRect = view_->visualRect(index);
    // Uses the Min/Max setting of the last show, so the columns are laid out as the tiles were
    // given them.
    const QRect target = tilePartRect(TileColumns::lay(rowRect.width(), filters_.showMinMax), rowRect, (*lines_)[line], part);
    if (target.isEmpty())
        return false;
    const QPointF at = target.center();
    QMouseEvent press(QEvent::MouseButtonPress, at, view_->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    // The held buttons of a release describe the state after it, hence none, while the press lists
    // the left one.
    QMouseEvent release(QEvent::MouseButtonRelease, at, view_->viewport()->mapToGlobal(at), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view_->viewport(), &press);
    QApplication::sendEvent(view_->viewport(), &release);
    return true;
}

} // namespace ravelin::restock
