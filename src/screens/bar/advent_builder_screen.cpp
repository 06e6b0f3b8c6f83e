/*
 * Shows one advent set for editing: its cost summary, its bottle lines and the actions that add
 * bottles, set overrides and commit the set to stock. The set comes from the AdventSetEditor; user
 * changes go to it as AdventEdit values, and its changed signal leads back to redraw(), which
 * refreshes the widgets from the set and the live figures. Widgets therefore hold no state of
 * their own that must be saved. Committing and abandoning run as detached coroutines that can
 * outlive the screen, so they reach it through a QPointer and check that before each use.
 */
#include "screens/bar/advent_builder_screen.h"

#include "models/pricing/advent_edit.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "providers/bar/advent_commit.h"
#include "providers/bar/advent_set_editor.h"
#include "providers/online_store/products_provider.h"
#include "providers/pricing/advent_config_notifier.h"
#include "providers/pricing/advent_costing_providers.h"
#include "providers/pricing/advent_sets_notifier.h"
#include "screens/bar/advent_commit_dialog.h"
#include "screens/bar/advent_help.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "utils/pricing/advent_costing.h"
#include "widgets/clamped_label.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"
#include "widgets/literal_text.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::bar {

namespace {

// Amounts are held in pounds as doubles; they are converted to pence before formatting.
QString money(double pounds)
{
    return money::total(pence::fromPounds(pounds));
}

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The unit texts bring their own leading space: 1 gives "1 match", and 0 or 3 use the plural form.
QString counted(qint64 count, const QString& one, const QString& many)
{
    return QString::number(count) + (count == 1 ? one : many);
}

// Reads an override box. " 35 " gives 35, while blank text or text such as "35%" gives no value,
// which means no override. The finite check keeps infinity and NaN out of the costing.
std::optional<double> readBox(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QString colourStyle(const QColor& colour)
{
    return QStringLiteral("color: %1;").arg(colour.name());
}

} // namespace

// Creates the editor, then all widgets, then the connections, and ends with the first redraw. That
// order matters, since redraw() uses nearly every widget made here.
AdventBuilderScreen::AdventBuilderScreen(state::ProviderContainer& container, QString setId, QWidget* parent)
    : QWidget(parent), container_(container), editor_(new AdventSetEditor(container, std::move(setId), this))
{
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* back = new QToolButton(this);
    back->setText(QStringLiteral("Back"));
    connect(back, &QToolButton::clicked, this, &AdventBuilderScreen::backRequested);
    bar->addWidget(back);
    title_ = plainLabel(QStringLiteral("Set"), this);
    bar->addWidget(title_, 1);
    auto* tune = new QToolButton(this);
    // Qt reads an "&" in a button's text as the mark of a shortcut letter, so this label goes
    // through literalText; the tooltip needs no such step.
    tune->setText(ui::literalText(QStringLiteral("Cost & margin")));
    tune->setToolTip(QStringLiteral("Cost & margin for this set"));
    connect(tune, &QToolButton::clicked, this, &AdventBuilderScreen::openOverrides);
    bar->addWidget(tune);
    auto* help = new QToolButton(this);
    help->setText(QStringLiteral("Help"));
    help->setToolTip(QStringLiteral("Help"));
    connect(help, &QToolButton::clicked, this, [this] { showHelpDialog(this, kAdventHelpTitle, adventHelpSections()); });
    bar->addWidget(help);
    column->addLayout(bar);

    gone_ = plainLabel(QStringLiteral("This set no longer exists."), this);
    gone_->setAlignment(Qt::AlignCenter);
    // The notice and the body both stretch over the page, but redraw() shows just one of them at a
    // time.
    column->addWidget(gone_, 1);
    body_ = new QWidget(this);
    auto* inner = new QVBoxLayout(body_);
    inner->setContentsMargins(0, 0, 0, 0);
    banner_ = plainLabel(QStringLiteral("Committed — the stock for this set has already been taken off. Editing it will "
                                        "not change that."),
        body_);
    inner->addWidget(banner_);
    summary_ = new QFrame(body_);
    summary_->setObjectName(QStringLiteral("summaryCard"));
    summary_->setFrameShape(QFrame::StyledPanel);
    auto* card = new QVBoxLayout(summary_);
    summaryRows_ = new QGridLayout;
    // The label column takes the spare width, which pushes the values to the right edge.
    summaryRows_->setColumnStretch(0, 1);
    card->addLayout(summaryRows_);
    estimated_ = plainLabel(QString(), summary_);
    estimated_->setWordWrap(true);
    estimated_->setStyleSheet(colourStyle(statusForeground(StatusTheme{}, StatusTone::bad)));
    card->addWidget(estimated_);
    inner->addWidget(summary_);
    auto* countRow = new QHBoxLayout;
    count_ = plainLabel(QString(), body_);
    countRow->addWidget(count_);
    full_ = plainLabel(QStringLiteral("full"), body_);
    full_->setObjectName(QStringLiteral("fullMark"));
    full_->setStyleSheet(colourStyle(palette().color(QPalette::Highlight)));
    countRow->addWidget(full_);
    countRow->addStretch(1);
    inner->addLayout(countRow);
    noLines_ = plainLabel(QStringLiteral("No bottles yet — tap \"Add bottles\"."), body_);
    noLines_->setAlignment(Qt::AlignCenter);
    inner->addWidget(noLines_, 1);
    // The seventh column has no heading and holds the remove buttons.
    lines_ = new QTableWidget(0, 7, body_);
    lines_->setHorizontalHeaderLabels({QStringLiteral("Bottle"), QStringLiteral("Stock"), QStringLiteral("Cost"),
        QStringLiteral("Retail"), QStringLiteral("Per sample"), QStringLiteral("Donated"), QString()});
    lines_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    lines_->verticalHeader()->hide();
    // The cells only display values. Changes are made through the check boxes and buttons placed
    // in the table.
    lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    inner->addWidget(lines_, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    commit_ = new QPushButton(QStringLiteral("Commit to stock"), body_);
    commit_->setIcon(ui::materialIcon(QStringLiteral("inventory"), palette().color(QPalette::ButtonText), 20));
    connect(commit_, &QPushButton::clicked, this, &AdventBuilderScreen::commit);
    actions->addWidget(commit_);
    abandon_ = new QPushButton(QStringLiteral("Abandon commit"), body_);
    abandon_->setObjectName(QStringLiteral("abandonCommit"));
    connect(abandon_, &QPushButton::clicked, this,
        [this] {
            // The set is looked up at the time of the click, because the editor may show a
            // different state, or no set, by then.
            if (const std::optional<AdventSet>& shown = editor_->shown())
                platform::startDetached(abandonCommit(QPointer(this), container_, shown->id), QStringLiteral("advent-abandon"));
        });
    actions->addWidget(abandon_);
    add_ = new QPushButton(QStringLiteral("Add bottles"), body_);
    add_->setIcon(ui::materialIcon(QStringLiteral("add"), palette().color(QPalette::ButtonText), 20));
    connect(add_, &QPushButton::clicked, this, &AdventBuilderScreen::openPicker);
    actions->addWidget(add_);
    inner->addLayout(actions);
    column->addWidget(body_, 1);

    // An edit made here comes back through this signal, so the handlers that send edits do not
    // redraw anything themselves.
    connect(editor_, &AdventSetEditor::changed, this, &AdventBuilderScreen::redraw);
    connect(editor_, &AdventSetEditor::saveFailed, this,
        [this](const QString& message) { ui::showTransientMessage(this, message, ui::MessageTone::Error); });
    // The figures and the shop's defaults can change without an edit of the set, yet both affect
    // the costs shown, so they trigger a redraw as well.
    ui::follow(this, container_, adventLiveFiguresProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    ui::follow(this, container_, adventConfigProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    redraw();
}

AdventBuilderScreen::~AdventBuilderScreen()
{
    // Called while the screen's own members still exist. The editor is a child object and is
    // deleted later, by the base class destructor.
    editor_->close();
}

// Brings the whole page in line with the editor's set, the live figures and committing_. It may
// run at any time and as often as needed, as it works from the current state and not from what
// changed.
void AdventBuilderScreen::redraw()
{
    const std::optional<AdventSet>& shown = editor_->shown();
    gone_->setVisible(!shown);
    body_->setVisible(shown.has_value());
    // The body is hidden here, so its old content can stay; the next redraw with a set replaces
    // it.
    if (!shown) {
        title_->setText(QStringLiteral("Set"));
        return;
    }
    const AdventSet& set = *shown;
    const bool draft = set.status == AdventSetStatus::draft;
    title_->setText(set.name);
    banner_->setVisible(!draft);
    showSummary(set);
    count_->setText(QStringLiteral("%1 of %2 selected").arg(set.lines.size()).arg(set.targetSize));
    full_->setVisible(set.isFull());
    showLines(set);
    commit_->setVisible(draft && !set.lines.isEmpty());
    // The button stays visible but disabled while a commit runs, so a second one cannot be started
    // from it.
    commit_->setEnabled(!committing_);
    // A commit claimed (here before a restart, or on another device) that moved nothing
    // yet can be let go, so the set is never locked by a commit that stopped.
    abandon_->setVisible(draft && set.commitProgress && set.commitProgress->nothingMoved() && !committing_);
    add_->setVisible(draft);
    // A full set with a target of 24 reads "Full (24)" on the disabled button, which tells the
    // user why it cannot be pressed.
    add_->setText(set.isFull() ? QStringLiteral("Full (%1)").arg(set.targetSize) : QStringLiteral("Add bottles"));
    add_->setEnabled(!set.isFull());
}

// Rebuilds the summary grid from the live costing of this set. The rows are made anew each time
// because their number varies.
void AdventBuilderScreen::showSummary(const AdventSet& set)
{
    const AdventCosting costing = container_.read(adventLiveCostingProvider(set));
    // The set's own margin wins over the shop's. An override of 0 is still an override, because
    // only a missing value falls back.
    const double margin = set.marginPct.value_or(container_.read(adventConfigProvider).marginPct);
    struct Row {
        QString label;
        QString value;
        bool bold = false;
    };
    QList<Row> rows{{QStringLiteral("Spirit per set"), money(costing.spiritCostExVat)},
        {QStringLiteral("Sample bottles + box"), money(costing.consumablesExVat)},
        {QStringLiteral("Cost per set (ex VAT)"), money(costing.setCostExVat), true},
        {QStringLiteral("Suggested sell (inc VAT)"), money(costing.suggestedSellIncVat), true},
        {QStringLiteral("Margin"), money::plainNumber(margin) + u'%'},
        {QStringLiteral("Sets you can build"), QString::number(costing.buildableSets)}};
    // This row exists only when something is donated, so summaryValue() finds no such label
    // otherwise.
    if (costing.donatedLineCount > 0)
        rows.append({QStringLiteral("Donated bottles"), QString::number(costing.donatedLineCount)});
    // Removing an item from the grid does not delete its label, so each label is deleted with its
    // item before new ones go in.
    while (QLayoutItem* item = summaryRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int r = 0; r < rows.size(); ++r) {
        QLabel* label = plainLabel(rows[r].label, summary_);
        QLabel* value = plainLabel(rows[r].value, summary_);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (rows[r].bold) {
            QFont bold = value->font();
            bold.setBold(true);
            value->setFont(bold);
        }
        summaryRows_->addWidget(label, r, 0);
        summaryRows_->addWidget(value, r, 1);
    }
    estimated_->setVisible(costing.estimatedLineCount > 0);
    // With 3 estimated lines in a set of 24 the text begins "3 of 24 costs". It is set even when
    // hidden, so its content matches the costing either way.
    estimated_->setText(QStringLiteral("%1 of %2 costs are estimated from the selling price — these figures are "
                                       "approximate until the real costs are recorded.")
                            .arg(costing.estimatedLineCount)
                            .arg(set.lines.size()));
}

// Returns the value text shown beside a label, or an empty string when no row has that label.
QString AdventBuilderScreen::summaryValue(const QString& label) const
{
    // A grid layout keeps its row count when items are removed, so rows past the current summary
    // can be empty and both cells are tested for null. The casts rely on showSummary() putting
    // nothing but labels in this grid.
    for (int r = 0; r < summaryRows_->rowCount(); ++r) {
        QLayoutItem* name = summaryRows_->itemAtPosition(r, 0);
        QLayoutItem* value = summaryRows_->itemAtPosition(r, 1);
        if (name && value && static_cast<QLabel*>(name->widget())->text() == label)
            return static_cast<QLabel*>(value->widget())->text();
    }
    return {};
}

// Fills one table row per line of the set. Existing rows are reused: items and cell widgets set
// again replace the old ones, and only surplus rows are dropped by setRowCount.
void AdventBuilderScreen::showLines(const AdventSet& set)
{
    noLines_->setVisible(set.lines.isEmpty());
    lines_->setVisible(!set.lines.isEmpty());
    const bool draft = set.status == AdventSetStatus::draft;
    const pricing::AdventLiveFigures& figures = adventFiguresIn(container_.read(adventLiveFiguresProvider));
    const AdventConfig config = container_.read(adventConfigProvider);
    lines_->setRowCount(int(set.lines.size()));
    for (int row = 0; row < set.lines.size(); ++row) {
        const AdventSetLine& line = set.lines[row];
        // Combines the stored line with the live figures, then works out the cost per sample from
        // the result and the shop's configuration. The columns below take stock, cost and retail
        // from the input and the sample cost from the second step.
        const pricing::AdventLineInput input = pricing::adventLineInput(line, figures);
        const pricing::AdventLineCost cost =
            pricing::adventLineCost(config, input.costExVat, input.donated, input.retailIncVat, input.sizeCl, input.source);
        // The small text under the title. A 70 cl shop bottle reads "Shop bottle · 70cl" followed
        // by its number of samples; a bar shot has no sample count, and an unknown size is left
        // out.
        QStringList detail{line.source == AdventSource::barShot ? QStringLiteral("Brindle's Bar") : QStringLiteral("Shop bottle")};
        if (line.sizeCl)
            detail.append(QString::number(*line.sizeCl) + QStringLiteral("cl"));
        if (line.source == AdventSource::shopBottle)
            detail.append(QString::number(cost.samplesPerBottle) + QStringLiteral(" samples"));
        const bool estimated = cost.basis == pricing::AdventCostBasis::estimated;
        // Adds a right-aligned text item to the current row. The table takes ownership of it and
        // deletes the item it replaces.
        const auto cell = [&](int column, const QString& text, bool red = false) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (red)
                item->setForeground(Qt::red);
            lines_->setItem(row, column, item);
        };
        // Title and details need two text styles in one cell, so the first column uses a widget in
        // place of a table item.
        auto* bottle = new QWidget(lines_);
        bottle->setObjectName(QStringLiteral("bottleCell"));
        auto* stack = new QVBoxLayout(bottle);
        stack->setContentsMargins(4, 2, 4, 2);
        stack->setSpacing(0);
        stack->addWidget(new ui::ClampedLabel(line.displayTitle(), 1, bottle));
        QLabel* about = plainLabel(detail.join(QStringLiteral(" · ")), bottle);
        QFont small = about->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        about->setFont(small);
        about->setForegroundRole(QPalette::PlaceholderText);
        stack->addWidget(about);
        lines_->setCellWidget(row, 0, bottle);
        // Stock of zero or less is shown in red, as there is nothing to take the sample from.
        cell(1, QString::number(input.stock), input.stock <= 0);
        // A donated bottle shows a dash even if a cost is recorded. Otherwise a cost above zero is
        // shown as money, and a missing or zero cost as "est.". The red colour follows the basis
        // the costing used, not this text.
        cell(2,
            line.donated ? QStringLiteral("—")
                         : (input.costExVat && *input.costExVat > 0 ? money(*input.costExVat) : QStringLiteral("est.")),
            estimated);
        cell(3, input.retailIncVat ? money(*input.retailIncVat) : QStringLiteral("—"));
        cell(4, money(cost.costPerSample), estimated);
        auto* centred = new QWidget(lines_);
        auto* centring = new QHBoxLayout(centred);
        centring->setContentsMargins(0, 0, 0, 0);
        auto* donated = new QCheckBox(centred);
        // Set before the signal is connected; the other way round, drawing a donated line would
        // send an edit to the editor.
        donated->setChecked(line.donated);
        donated->setEnabled(draft);
        // The handler keeps the variant id and not the row number, because rows shift when a line
        // is removed.
        connect(donated, &QCheckBox::toggled, this,
            [this, variant = line.variantId](bool on) { editor_->edit(AdventEdit::donate(variant, on)); });
        centring->addWidget(donated, 0, Qt::AlignCenter);
        lines_->setCellWidget(row, 5, centred);
        if (draft) {
            auto* remove = new QToolButton(lines_);
            remove->setText(QStringLiteral("×"));
            remove->setToolTip(QStringLiteral("Remove"));
            connect(remove, &QToolButton::clicked, this,
                [this, variant = line.variantId] { editor_->edit(AdventEdit::remove(variant)); });
            lines_->setCellWidget(row, 6, remove);
        } else {
            // Rows are reused, so a row drawn while the set was a draft may still hold its remove
            // button. It has to be taken out once the set is committed.
            lines_->removeCellWidget(row, 6);
        }
    }
    // Run last, when the cell widgets are in place, so the row heights allow for the two-line
    // bottle cells.
    lines_->resizeRowsToContents();
}

// Adds a picked bottle as a new line. Whether the set is full is tested against the current set,
// as the picker's button shows only the state at its last draw.
void AdventBuilderScreen::add(const pricing::AdventPickerCandidate& candidate)
{
    const std::optional<AdventSet>& shown = editor_->shown();
    if (!shown || shown->isFull())
        return;
    // The set's preset decides whether the line is a bar shot or a shop bottle; the candidate does
    // not carry that choice here.
    editor_->edit(AdventEdit::add(pricing::adventLineFor(candidate, adventPresetSource(shown->preset))));
}

// Opens the sheet for choosing bottles. The sheet stays open after a pick, so several bottles can
// be added in a row, and it follows the editor and the index for as long as it exists.
void AdventBuilderScreen::openPicker()
{
    const std::optional<AdventSet>& shown = editor_->shown();
    if (!shown)
        return;
    const AdventSource source = adventPresetSource(shown->preset);
    // A sheet over the whole height of the window, closed by its own button.
    auto* sheet = new QDialog(this);
    // Each opening builds a new sheet, so a closed one is deleted; its connections go with it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setObjectName(QStringLiteral("pickerSheet"));
    const QString heading = source == AdventSource::barShot ? QStringLiteral("Add from Brindle's Bar")
                                                            : QStringLiteral("Add shop bottles");
    sheet->setWindowTitle(heading);
    auto* column = new QVBoxLayout(sheet);
    auto* handle = new QFrame(sheet);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: palette(mid); border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto* top = new QHBoxLayout;
    top->addWidget(ui::boldPlainLabel(heading, sheet), 1);
    auto* close = new QToolButton(sheet);
    close->setObjectName(QStringLiteral("closeSheet"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), palette().color(QPalette::WindowText), 20));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, sheet, &QDialog::close);
    top->addWidget(close);
    column->addLayout(top);
    auto* search = new QLineEdit(sheet);
    search->setPlaceholderText(QStringLiteral("Search bottles…"));
    search->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 20),
        QLineEdit::LeadingPosition);
    column->addWidget(search);
    // The price range lives in the screen, so it is kept from one opening of the sheet to the
    // next, while the search text starts empty.
    auto* band = new ui::PriceRangeFilter(band_, sheet);
    column->addWidget(band);
    auto* count = plainLabel(QString(), sheet);
    count->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(count);
    auto* list = new QListWidget(sheet);
    column->addWidget(list, 1);
    auto* none = plainLabel(QString(), sheet);
    none->setObjectName(QStringLiteral("noCandidates"));
    none->setWordWrap(true);
    none->setAlignment(Qt::AlignCenter);
    none->setForegroundRole(QPalette::PlaceholderText);
    none->hide();
    column->addWidget(none, 1);
    // The index is made on the thread pool; each keystroke only filters it.
    auto index = std::make_shared<std::shared_ptr<const pricing::AdventPickerIndex>>();
    // Redraws the list from the search text, the price range, the set and the index. The lambda is
    // copied into several connections; the index sits behind an outer shared pointer, so all the
    // copies see it once the provider's callback stores it. The inner pointer is null until then.
    const auto draw = [this, search, count, list, none, index, source] {
        const std::optional<AdventSet>& set = editor_->shown();
        list->clear();
        // The set can disappear while the sheet is open; the list then stays empty.
        if (!set)
            return;
        if (!*index) {
            none->hide();
            count->setText(QStringLiteral("Loading bottles…"));
            return;
        }
        const QList<pricing::AdventPickerCandidate> found = (*index)->candidates(search->text(),
            band_.basis == ui::PriceBasis::Cost ? pricing::AdventPriceBasis::cost : pricing::AdventPriceBasis::selling,
            band_.min, band_.max);
        // Reads for example "3 matches  ·  5 of 24 selected".
        count->setText(counted(found.size(), QStringLiteral(" match"), QStringLiteral(" matches"))
            + QStringLiteral("  ·  %1 of %2 selected").arg(set->lines.size()).arg(set->targetSize));
        // The list and the notice share the same space, and exactly one of them is shown once the
        // index is there.
        list->setVisible(!found.isEmpty());
        none->setVisible(found.isEmpty());
        none->setText(source == AdventSource::barShot
                ? QStringLiteral("No Brindle's Bar products match. Bar stock has to be transferred from a bottle "
                                 "before it can be used in a flight.")
                : QStringLiteral("No bottles match that price band."));
        for (const pricing::AdventPickerCandidate& candidate : found) {
            const ProductVariant& variant = *candidate.variant;
            QString title = candidate.product->title;
            // A product without real variants carries the default variant title, which would tell
            // the user nothing, so only other titles are appended.
            if (variant.title != ProductVariant::kDefaultTitle)
                title += QStringLiteral(" — ") + variant.title;
            QStringList subtitle{QString::number(candidate.stock) + QStringLiteral(" in stock")};
            // The price is stored as text; if no number can be read from it, the retail part is
            // left out.
            if (const std::optional<double> price = pricing::priceFromText(variant.price))
                subtitle.append(money(*price) + QStringLiteral(" retail"));
            // A cost of zero or below counts as not recorded, and the row's text turns red to warn
            // that its costing would be an estimate.
            const bool noCost = !variant.unitCost || *variant.unitCost <= 0;
            subtitle.append(noCost ? QStringLiteral("no cost recorded") : money(*variant.unitCost) + QStringLiteral(" cost"));
            if (candidate.sizeCl)
                subtitle.append(QString::number(*candidate.sizeCl) + QStringLiteral("cl"));
            auto* item = new QListWidgetItem(list);
            auto* row = new QWidget(list);
            auto* layout = new QHBoxLayout(row);
            auto* text = plainLabel(title + u'\n' + subtitle.join(QStringLiteral("  ·  ")), row);
            if (noCost)
                text->setStyleSheet(QStringLiteral("color: #c62828;"));
            layout->addWidget(text, 1);
            auto* pick = new QToolButton(row);
            // A variant already in the set gets a disabled tick, so the picker does not offer it
            // twice. For the others the button is enabled only while the set has room.
            if (set->holdsVariant(variant.id)) {
                pick->setText(QStringLiteral("✓"));
                pick->setEnabled(false);
            } else {
                pick->setText(QStringLiteral("+"));
                pick->setToolTip(set->isFull() ? QStringLiteral("Set is full") : QStringLiteral("Add"));
                pick->setEnabled(!set->isFull());
                // The candidate is copied into the handler, since the list of results ends with
                // this draw.
                connect(pick, &QToolButton::clicked, this, [this, candidate] { add(candidate); });
            }
            layout->addWidget(pick);
            // A list widget does not size an item from the widget placed in it, so the height has
            // to be passed on explicitly.
            item->setSizeHint(row->sizeHint());
            list->setItemWidget(item, row);
        }
    };
    connect(search, &QLineEdit::textChanged, sheet, draw);
    // The new range is stored first, because draw() reads it from band_ and not from the signal.
    connect(band, &ui::PriceRangeFilter::changed, sheet, [this, draw](const ui::PriceRange& range) {
        band_ = range;
        draw();
    });
    // A pick changes the set, which redraws the list, so its "+" becomes a tick and the count goes
    // up.
    connect(editor_, &AdventSetEditor::changed, sheet, draw);
    ui::follow(sheet, container_, adventPickerIndexProvider(source),
        [index, draw, count](const state::AsyncValue<std::shared_ptr<const pricing::AdventPickerIndex>>& made) {
            // The failure is shown only while there is no index. An index received earlier stays
            // in use, and the list built from it remains.
            if (made.hasError() && !*index)
                count->setText(QStringLiteral("Could not list the bottles: ") + made.error());
            const std::shared_ptr<const pricing::AdventPickerIndex>* ready = made.valueOrNull();
            // Compares the pointers, so the list is redrawn for a new index but not when the same
            // one is reported again.
            if (ready && *ready && *ready != *index) {
                *index = *ready;
                draw();
            }
        });
    draw();
    const QWidget* over = window();
    // Half the window's width but at least 560 pixels: a window 1000 wide gives 560, one 1600 wide
    // gives 800.
    sheet->resize(std::max(560, over->width() / 2), over->height());
    sheet->open();
}

// Edits the set's own consumables cost and margin. Nothing reaches the editor until "Apply" is
// pressed.
void AdventBuilderScreen::openOverrides()
{
    const std::optional<AdventSet>& shown = editor_->shown();
    if (!shown)
        return;
    const AdventConfig config = container_.read(adventConfigProvider);
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Cost & margin for this set"));
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(plainLabel(QStringLiteral("Leave a box EMPTY to use the shop default. A premium calendar can "
                                                "carry its own margin without changing the others."),
        dialog));
    auto* consumables = new QLineEdit(dialog);
    consumables->setObjectName(QStringLiteral("consumablesOverride"));
    consumables->setAccessibleName(QStringLiteral("Sample bottles + box (ex VAT)"));
    // The shop's default appears as the placeholder, so an empty box shows the figure that will
    // apply. The box holds text only if the set has an override of its own.
    consumables->setPlaceholderText(money::fixed(config.consumablesExVat, 2));
    if (shown->consumablesExVat)
        consumables->setText(money::fixed(*shown->consumablesExVat, 2));
    auto* margin = new QLineEdit(dialog);
    margin->setObjectName(QStringLiteral("marginOverride"));
    margin->setAccessibleName(QStringLiteral("Margin"));
    margin->setPlaceholderText(money::plainNumber(config.marginPct));
    // The stored margin in its shortest form, so "Apply" unchanged keeps it as it is.
    if (shown->marginPct)
        margin->setText(money::plainNumber(*shown->marginPct));
    column->addWidget(plainLabel(consumables->accessibleName() + QStringLiteral(" (£)"), dialog));
    column->addWidget(consumables);
    column->addWidget(plainLabel(QStringLiteral("Margin (%)"), dialog));
    column->addWidget(margin);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, dialog, [this, dialog, consumables, margin] {
        // Both boxes are sent in one edit, and a box without a readable number sends no value,
        // which clears that override.
        editor_->edit(AdventEdit::overrides(readBox(consumables->text()), readBox(margin->text())));
        dialog->accept();
    });
    column->addWidget(buttons);
    dialog->open();
}

// Saves pending edits, commits the set and reports the outcome. The set and its costing are taken
// by value, since the coroutine can run on after the dialog and the screen are gone. The container
// is held by reference and must outlive it.
QCoro::Task<> AdventBuilderScreen::runCommit(
    QPointer<AdventBuilderScreen> self, state::ProviderContainer& container, AdventSet set, AdventCosting costing)
{
    QString message;
    ui::MessageTone tone = ui::MessageTone::Success;
    try {
        // The lines committed are those the store holds: what is pending goes first.
        if (self) {
            // If saving throws, control goes to the handler below and the commit is not attempted.
            QCoro::Task<> saving = self->editor_->saveAll();
            co_await std::move(saving);
        }
        QCoro::Task<QString> committing = commitAdventSetToStock(container, set, costing);
        message = co_await std::move(committing);
    } catch (const std::exception& e) {
        message = QStringLiteral("Commit failed: ") + errorMessage(e);
        tone = ui::MessageTone::Error;
    }
    // The screen may have been closed during the waits. The commit has run its course by then, so
    // only the report is skipped.
    if (!self)
        co_return;
    // Cleared after success and failure alike, and before redraw(), which reads it to enable the
    // commit button again.
    self->committing_ = false;
    self->redraw();
    // An empty message from the commit shows nothing.
    if (!message.isEmpty())
        ui::showTransientMessage(self, message, tone);
}

// Lets go of a claimed commit and reports the outcome. It needs only the set's id and, like
// runCommit(), can finish without the screen.
QCoro::Task<> AdventBuilderScreen::abandonCommit(
    QPointer<AdventBuilderScreen> self, state::ProviderContainer& container, QString setId)
{
    QString failure;
    try {
        QCoro::Task<> abandoning = container.notifier(adventSetsProvider).abandonCommit(setId);
        co_await std::move(abandoning);
    } catch (const std::exception& e) {
        // An empty failure text stands for success in the message below, so it is filled only
        // here.
        failure = errorMessage(e);
    }
    if (self)
        ui::showTransientMessage(self, failure.isEmpty() ? QStringLiteral("Commit abandoned: nothing was taken off stock.")
                                                         : QStringLiteral("Could not abandon the commit: ") + failure,
            failure.isEmpty() ? ui::MessageTone::Success : ui::MessageTone::Error);
}

// Checks that the set can be committed, shows the plan and starts the commit if the user accepts.
void AdventBuilderScreen::commit()
{
    // A copy, not a reference, so the plan and the commit use the same set even if the editor's
    // set changes while the dialog is open.
    const std::optional<AdventSet> shown = editor_->shown();
    if (!shown || shown->status == AdventSetStatus::committed || shown->lines.isEmpty() || committing_)
        return;
    const AdventCommitPlan plan = planAdventCommit(container_, *shown);
    QDialog* dialog = adventCommitDialog(this, plan);
    // The costing is taken from the plan the dialog displayed, so the commit is given the figures
    // the user agreed to and not ones worked out later.
    connect(dialog, &QDialog::accepted, this, [this, set = *shown, costing = plan.costing] {
        // Tested again because the check above was made when the dialog opened, not when it was
        // accepted.
        if (committing_)
            return;
        // Set before the redraw and the start of the task, so the commit button is disabled and
        // the abandon button hidden before the coroutine runs.
        committing_ = true;
        redraw();
        platform::startDetached(runCommit(QPointer(this), container_, set, costing), QStringLiteral("advent-commit"));
    });
    dialog->open();
}

} // namespace ravelin::bar
