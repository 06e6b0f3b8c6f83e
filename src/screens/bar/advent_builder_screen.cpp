#include "screens/bar/advent_builder_screen.h"

#include "models/pricing/advent_edit.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/bar/advent_commit.h"
#include "providers/bar/advent_set_editor.h"
#include "providers/online_store/products_provider.h"
#include "providers/pricing/advent_config_notifier.h"
#include "providers/pricing/advent_costing_providers.h"
#include "screens/bar/advent_help.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "utils/pricing/advent_costing.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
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

namespace ravelin::bar {

namespace {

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

QString counted(qint64 count, const QString& one, const QString& many)
{
    return QString::number(count) + (count == 1 ? one : many);
}

std::optional<double> readBox(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The confirmation of a commit: accepted by "Commit".
QDialog* commitDialog(QWidget* parent, const AdventCommitPlan& plan)
{
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("commitDialog"));
    dialog->setWindowTitle(QStringLiteral("Commit to stock?"));
    auto* column = new QVBoxLayout(dialog);
    const qint64 built = plan.costing.buildableSets;
    if (plan.shopLines > 0)
        column->addWidget(plainLabel(counted(plan.shopLines, QStringLiteral(" whole bottle"), QStringLiteral(" whole bottles"))
                + QStringLiteral(" off SHOP stock, as a £0.00 order tagged \"advent\"."),
            dialog));
    if (plan.barLines > 0)
        column->addWidget(plainLabel(counted(built, QStringLiteral(" shot"), QStringLiteral(" shots")) + " of each of "
                + counted(plan.barLines, QStringLiteral(" bar line"), QStringLiteral(" bar lines"))
                + QStringLiteral(" off BRINDLE'S BAR, as a stock adjustment. No order is raised."),
            dialog));
    column->addWidget(plainLabel(
        QStringLiteral("No sale is recorded — this will not appear in your takings, VAT or sales reports."), dialog));
    if (built > 0)
        column->addWidget(plainLabel("This builds " + counted(built, QStringLiteral(" set"), QStringLiteral(" sets")) + ".", dialog));
    if (plan.anyEstimated())
        column->addWidget(plainLabel(
            QStringLiteral("Some costs are estimated, so the recorded cost of this set will be approximate."), dialog));
    if (!plan.alsoUsedElsewhere.isEmpty()) {
        column->addWidget(plainLabel(QStringLiteral("Also used elsewhere"), dialog));
        for (const auto& [title, names] : plan.alsoUsedElsewhere)
            column->addWidget(plainLabel(title + " is also in " + names.join(QStringLiteral(", "))
                    + QStringLiteral(" — committing both needs %1 bottles.").arg(names.size() + 1),
                dialog));
    }
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Commit"), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    return dialog;
}

} // namespace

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
    tune->setText(QStringLiteral("Cost & margin"));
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
    column->addWidget(gone_, 1);
    body_ = new QWidget(this);
    auto* inner = new QVBoxLayout(body_);
    inner->setContentsMargins(0, 0, 0, 0);
    banner_ = plainLabel(QStringLiteral("Committed — the stock for this set has already been taken off. Editing it will "
                                        "not change that."),
        body_);
    inner->addWidget(banner_);
    summary_ = plainLabel(QString(), body_);
    inner->addWidget(summary_);
    count_ = plainLabel(QString(), body_);
    inner->addWidget(count_);
    noLines_ = plainLabel(QStringLiteral("No bottles yet — tap \"Add bottles\"."), body_);
    noLines_->setAlignment(Qt::AlignCenter);
    inner->addWidget(noLines_, 1);
    lines_ = new QTableWidget(0, 7, body_);
    lines_->setHorizontalHeaderLabels({QStringLiteral("Bottle"), QStringLiteral("Stock"), QStringLiteral("Cost"),
        QStringLiteral("Retail"), QStringLiteral("Per sample"), QStringLiteral("Donated"), QString()});
    lines_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    lines_->verticalHeader()->hide();
    lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    inner->addWidget(lines_, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    commit_ = new QPushButton(QStringLiteral("Commit to stock"), body_);
    connect(commit_, &QPushButton::clicked, this, &AdventBuilderScreen::commit);
    actions->addWidget(commit_);
    add_ = new QPushButton(QStringLiteral("Add bottles"), body_);
    connect(add_, &QPushButton::clicked, this, &AdventBuilderScreen::openPicker);
    actions->addWidget(add_);
    inner->addLayout(actions);
    column->addWidget(body_, 1);

    connect(editor_, &AdventSetEditor::changed, this, &AdventBuilderScreen::redraw);
    connect(editor_, &AdventSetEditor::saveFailed, this,
        [this](const QString& message) { ui::showTransientMessage(this, message, ui::MessageTone::Error); });
    ui::follow(this, container_, adventLiveFiguresProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    ui::follow(this, container_, adventConfigProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    redraw();
}

AdventBuilderScreen::~AdventBuilderScreen()
{
    editor_->close();
}

void AdventBuilderScreen::redraw()
{
    const std::optional<AdventSet>& shown = editor_->shown();
    gone_->setVisible(!shown);
    body_->setVisible(shown.has_value());
    if (!shown) {
        title_->setText(QStringLiteral("Set"));
        return;
    }
    const AdventSet& set = *shown;
    const bool draft = set.status == AdventSetStatus::draft;
    title_->setText(set.name);
    banner_->setVisible(!draft);
    showSummary(set);
    count_->setText(QStringLiteral("%1 of %2 selected%3")
                        .arg(set.lines.size())
                        .arg(set.targetSize)
                        .arg(set.isFull() ? QStringLiteral("  full") : QString()));
    showLines(set);
    commit_->setVisible(draft && !set.lines.isEmpty());
    commit_->setEnabled(!committing_);
    add_->setVisible(draft);
    add_->setText(set.isFull() ? QStringLiteral("Full (%1)").arg(set.targetSize) : QStringLiteral("Add bottles"));
    add_->setEnabled(!set.isFull());
}

void AdventBuilderScreen::showSummary(const AdventSet& set)
{
    const AdventCosting costing = container_.read(adventLiveCostingProvider(set));
    const double margin = set.marginPct.value_or(container_.read(adventConfigProvider).marginPct);
    QStringList rows{QStringLiteral("Spirit per set\t") + money(costing.spiritCostExVat),
        QStringLiteral("Sample bottles + box\t") + money(costing.consumablesExVat),
        QStringLiteral("Cost per set (ex VAT)\t") + money(costing.setCostExVat),
        QStringLiteral("Suggested sell (inc VAT)\t") + money(costing.suggestedSellIncVat),
        QStringLiteral("Margin\t") + money::plainNumber(margin) + u'%',
        QStringLiteral("Sets you can build\t") + QString::number(costing.buildableSets)};
    if (costing.donatedLineCount > 0)
        rows.append(QStringLiteral("Donated bottles\t") + QString::number(costing.donatedLineCount));
    if (costing.estimatedLineCount > 0)
        rows.append(QStringLiteral("%1 of %2 costs are estimated from the selling price — these figures are "
                                   "approximate until the real costs are recorded.")
                        .arg(costing.estimatedLineCount)
                        .arg(set.lines.size()));
    summary_->setText(rows.join(u'\n'));
}

void AdventBuilderScreen::showLines(const AdventSet& set)
{
    noLines_->setVisible(set.lines.isEmpty());
    lines_->setVisible(!set.lines.isEmpty());
    const bool draft = set.status == AdventSetStatus::draft;
    const pricing::AdventLiveFigures& figures = *container_.read(adventLiveFiguresProvider);
    const AdventConfig config = container_.read(adventConfigProvider);
    lines_->setRowCount(int(set.lines.size()));
    for (int row = 0; row < set.lines.size(); ++row) {
        const AdventSetLine& line = set.lines[row];
        const pricing::AdventLineInput input = pricing::adventLineInput(line, figures);
        const pricing::AdventLineCost cost =
            pricing::adventLineCost(config, input.costExVat, input.donated, input.retailIncVat, input.sizeCl, input.source);
        QStringList detail{line.source == AdventSource::barShot ? QStringLiteral("Brindle's Bar") : QStringLiteral("Shop bottle")};
        if (line.sizeCl)
            detail.append(QString::number(*line.sizeCl) + QStringLiteral("cl"));
        if (line.source == AdventSource::shopBottle)
            detail.append(QString::number(cost.samplesPerBottle) + QStringLiteral(" samples"));
        const bool estimated = cost.basis == pricing::AdventCostBasis::estimated;
        const auto cell = [&](int column, const QString& text, bool red = false) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            if (red)
                item->setForeground(Qt::red);
            lines_->setItem(row, column, item);
        };
        cell(0, line.displayTitle() + u'\n' + detail.join(QStringLiteral(" · ")));
        cell(1, QString::number(input.stock), input.stock <= 0);
        cell(2,
            line.donated ? QStringLiteral("—")
                         : (input.costExVat && *input.costExVat > 0 ? money(*input.costExVat) : QStringLiteral("est.")),
            estimated);
        cell(3, input.retailIncVat ? money(*input.retailIncVat) : QStringLiteral("—"));
        cell(4, money(cost.costPerSample), estimated);
        auto* donated = new QCheckBox(lines_);
        donated->setChecked(line.donated);
        donated->setEnabled(draft);
        connect(donated, &QCheckBox::toggled, this,
            [this, variant = line.variantId](bool on) { editor_->edit(AdventEdit::donate(variant, on)); });
        lines_->setCellWidget(row, 5, donated);
        if (draft) {
            auto* remove = new QToolButton(lines_);
            remove->setText(QStringLiteral("×"));
            remove->setToolTip(QStringLiteral("Remove"));
            connect(remove, &QToolButton::clicked, this,
                [this, variant = line.variantId] { editor_->edit(AdventEdit::remove(variant)); });
            lines_->setCellWidget(row, 6, remove);
        } else {
            lines_->removeCellWidget(row, 6);
        }
    }
}

void AdventBuilderScreen::add(const pricing::AdventPickerCandidate& candidate)
{
    const std::optional<AdventSet>& shown = editor_->shown();
    if (!shown || shown->isFull())
        return;
    editor_->edit(AdventEdit::add(pricing::adventLineFor(candidate, adventPresetSource(shown->preset))));
}

void AdventBuilderScreen::openPicker()
{
    const std::optional<AdventSet>& shown = editor_->shown();
    if (!shown)
        return;
    const AdventSource source = adventPresetSource(shown->preset);
    auto* sheet = new QDialog(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(source == AdventSource::barShot ? QStringLiteral("Add from Brindle's Bar")
                                                          : QStringLiteral("Add shop bottles"));
    auto* column = new QVBoxLayout(sheet);
    auto* search = new QLineEdit(sheet);
    search->setPlaceholderText(QStringLiteral("Search bottles…"));
    column->addWidget(search);
    auto* band = new ui::PriceRangeFilter(band_, sheet);
    column->addWidget(band);
    auto* count = plainLabel(QString(), sheet);
    column->addWidget(count);
    auto* list = new QListWidget(sheet);
    column->addWidget(list, 1);
    // The index is made once per opening; each keystroke only filters it.
    const Catalogue products =
        container_.read(source == AdventSource::barShot ? barProductsProvider : allProductsUnfilteredProvider).valueOr({});
    auto index = std::make_shared<const pricing::AdventPickerIndex>(products, source);
    const auto draw = [this, search, count, list, index, source] {
        const std::optional<AdventSet>& set = editor_->shown();
        list->clear();
        if (!set)
            return;
        const QList<pricing::AdventPickerCandidate> found = index->candidates(search->text(),
            band_.basis == ui::PriceBasis::Cost ? pricing::AdventPriceBasis::cost : pricing::AdventPriceBasis::selling,
            band_.min, band_.max);
        count->setText(counted(found.size(), QStringLiteral(" match"), QStringLiteral(" matches"))
            + QStringLiteral("  ·  %1 of %2 selected").arg(set->lines.size()).arg(set->targetSize));
        if (found.isEmpty())
            list->addItem(source == AdventSource::barShot
                    ? QStringLiteral("No Brindle's Bar products match. Bar stock has to be transferred from a bottle "
                                     "before it can be used in a flight.")
                    : QStringLiteral("No bottles match that price band."));
        for (const pricing::AdventPickerCandidate& candidate : found) {
            const ProductVariant& variant = *candidate.variant;
            QString title = candidate.product->title;
            if (variant.title != ProductVariant::kDefaultTitle)
                title += QStringLiteral(" — ") + variant.title;
            QStringList subtitle{QString::number(candidate.stock) + QStringLiteral(" in stock")};
            if (const std::optional<double> price = pricing::priceFromText(variant.price))
                subtitle.append(money(*price) + QStringLiteral(" retail"));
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
            if (set->holdsVariant(variant.id)) {
                pick->setText(QStringLiteral("✓"));
                pick->setEnabled(false);
            } else {
                pick->setText(QStringLiteral("+"));
                pick->setToolTip(set->isFull() ? QStringLiteral("Set is full") : QStringLiteral("Add"));
                pick->setEnabled(!set->isFull());
                connect(pick, &QToolButton::clicked, this, [this, candidate] { add(candidate); });
            }
            layout->addWidget(pick);
            item->setSizeHint(row->sizeHint());
            list->setItemWidget(item, row);
        }
    };
    connect(search, &QLineEdit::textChanged, sheet, draw);
    connect(band, &ui::PriceRangeFilter::changed, sheet, [this, draw](const ui::PriceRange& range) {
        band_ = range;
        draw();
    });
    connect(editor_, &AdventSetEditor::changed, sheet, draw);
    draw();
    sheet->open();
}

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
        editor_->edit(AdventEdit::overrides(readBox(consumables->text()), readBox(margin->text())));
        dialog->accept();
    });
    column->addWidget(buttons);
    dialog->open();
}

QCoro::Task<> AdventBuilderScreen::runCommit(
    QPointer<AdventBuilderScreen> self, state::ProviderContainer& container, AdventSet set, AdventCosting costing)
{
    QString message;
    ui::MessageTone tone = ui::MessageTone::Success;
    try {
        // The lines committed are those the store holds: what is pending goes first.
        if (self) {
            QCoro::Task<> flushing = self->editor_->flush();
            co_await std::move(flushing);
        }
        QCoro::Task<QString> committing = commitAdventSetToStock(container, set, costing);
        message = co_await std::move(committing);
    } catch (const std::exception& e) {
        message = QStringLiteral("Commit failed: ") + errorMessage(e);
        tone = ui::MessageTone::Error;
    }
    if (!self)
        co_return;
    self->committing_ = false;
    self->redraw();
    if (!message.isEmpty())
        ui::showTransientMessage(self, message, tone);
}

void AdventBuilderScreen::commit()
{
    const std::optional<AdventSet> shown = editor_->shown();
    if (!shown || shown->status == AdventSetStatus::committed || shown->lines.isEmpty() || committing_)
        return;
    const AdventCommitPlan plan = planAdventCommit(container_, *shown);
    QDialog* dialog = commitDialog(this, plan);
    connect(dialog, &QDialog::accepted, this, [this, set = *shown, costing = plan.costing] {
        if (committing_)
            return;
        committing_ = true;
        redraw();
        platform::startDetached(runCommit(QPointer(this), container_, set, costing), QStringLiteral("advent-commit"));
    });
    dialog->open();
}

} // namespace ravelin::bar
