/*
 * Lists the saved sets and lays a builder over the list for the one being edited, as pages of a
 * single stacked widget. A change in the sets, the live figures or the settings makes showSets
 * throw the rows away and build them again from the container. Creating and deleting run the other
 * way: a dialog starts a detached task on the sets notifier, and the list redraws because it
 * follows that provider, not because the dialog touches it. After a new set is saved, the same
 * task opens it in the builder if the screen still exists.
 */
#include "screens/bar/advent_sets_screen.h"

#include "platform/detached_task.h"
#include "providers/accounts/staff_providers.h"
#include "providers/device_providers.h"
#include "providers/pricing/advent_config_notifier.h"
#include "providers/pricing/advent_costing_providers.h"
#include "providers/pricing/advent_sets_notifier.h"
#include "screens/bar/advent_builder_screen.h"
#include "screens/bar/advent_help.h"
#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::bar {

namespace {

// Plain text is forced because a QLabel otherwise guesses the format: a staff name or other text
// holding something like a tag would be drawn as markup. Wrapping lets the long hints fit narrow
// windows.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Goes through pence, so the rounding and the formatting are those of the shared helpers. Inside,
// money:: still finds the namespace, since a name before :: is looked up among namespaces and
// types and skips this function.
QString money(double pounds)
{
    return money::total(pence::fromPounds(pounds));
}

// Only the flight takes its size from the settings; the two calendars have fixed sizes. The
// dialog's explanation and the created set both use this, so the size promised is the size made.
qint64 presetSize(AdventPreset preset, const AdventConfig& config)
{
    switch (preset) {
    case AdventPreset::advent25:
        return 25;
    case AdventPreset::twelveDays:
        return 12;
    case AdventPreset::flight:
        return config.flightSize;
    }
    // Reached only by a value outside the cases above. With no default label, a compiler can warn
    // when a new preset is not handled.
    return AdventSet::kDefaultTargetSize;
}

// Both texts put in current settings: with 26 sets per bottle, the 25-door preset reads "25
// samples, drawn from shop bottles. One bottle of each fills 26 sets."
QString presetExplanation(AdventPreset preset, const AdventConfig& config)
{
    const qint64 size = presetSize(preset, config);
    if (preset == AdventPreset::flight)
        return QString::number(size) + QStringLiteral(" samples, drawn from Brindle's Bar shots. Bar stock is already "
                                                      "costed per shot, so a flight costs less to build than opening "
                                                      "new bottles.");
    return QString::number(size) + QStringLiteral(" samples, drawn from shop bottles. One bottle of each fills ")
        + QString::number(config.setsPerBottle) + QStringLiteral(" sets.");
}

// The set is taken by value because the coroutine outlives the click that started it; a reference
// to the caller's local would dangle after the first suspension. The container is only referenced
// and must outlive the task.
QCoro::Task<> saveAndOpen(QPointer<AdventSetsScreen> self, state::ProviderContainer& container, AdventSet set)
{
    QCoro::Task<> saving = container.notifier(adventSetsProvider).save(set);
    co_await std::move(saving);
    // The screen may have been destroyed during the save, in which case the QPointer is null and
    // the set is saved without being opened. Opening waits for the save because the builder is
    // given just the id; a save that throws never gets here.
    if (self)
        self->openSet(set.id);
}

// Takes the id by value so that it lives in the coroutine's frame. Nothing is done to the screen
// afterwards, so no pointer to it is needed.
QCoro::Task<> deleteSet(state::ProviderContainer& container, QString setId)
{
    QCoro::Task<> deleting = container.notifier(adventSetsProvider).remove(setId);
    co_await std::move(deleting);
}

} // namespace

AdventSetsScreen::AdventSetsScreen(state::ProviderContainer& container, QWidget* parent)
    : QStackedWidget(parent), container_(container)
{
    listPage_ = new QWidget(this);
    auto* column = new QVBoxLayout(listPage_);
    auto* bar = new QHBoxLayout;
    bar->addWidget(plainLabel(kAdventHelpTitle, listPage_), 1);
    auto* help = new QToolButton(listPage_);
    help->setText(QStringLiteral("Help"));
    help->setToolTip(QStringLiteral("Help"));
    connect(help, &QToolButton::clicked, this, [this] { showHelpDialog(this, kAdventHelpTitle, adventHelpSections()); });
    bar->addWidget(help);
    column->addLayout(bar);
    // The empty notice and the list sit in the same column with the same stretch. showSets keeps
    // exactly one of them visible, and that one fills the space.
    empty_ = new QWidget(listPage_);
    empty_->setObjectName(QStringLiteral("noSets"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    auto* gift = new QLabel(empty_);
    gift->setPixmap(ui::materialPixmap(QStringLiteral("card_giftcard"), 48, palette().color(QPalette::PlaceholderText),
        devicePixelRatioF()));
    emptyColumn->addWidget(gift, 0, Qt::AlignHCenter);
    QLabel* noSets = ui::boldPlainLabel(QStringLiteral("No sets yet"), empty_);
    QFont larger = noSets->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.25);
    noSets->setFont(larger);
    noSets->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(noSets);
    QLabel* hint = plainLabel(QStringLiteral("Build a 25-door advent calendar, a 12 days of Christmas box, or a small "
                                             "tasting flight from Brindle's Bar. Pick bottles in a price band and the "
                                             "cost per set is worked out for you."),
        empty_);
    hint->setAlignment(Qt::AlignCenter);
    hint->setForegroundRole(QPalette::PlaceholderText);
    emptyColumn->addWidget(hint);
    emptyColumn->addStretch(1);
    column->addWidget(empty_, 1);
    list_ = new QListWidget(listPage_);
    column->addWidget(list_, 1);
    auto* newSet = new QPushButton(QStringLiteral("New set"), listPage_);
    newSet->setIcon(ui::materialIcon(QStringLiteral("add"), palette().color(QPalette::ButtonText), 20));
    connect(newSet, &QPushButton::clicked, this, &AdventSetsScreen::newSet);
    column->addWidget(newSet, 0, Qt::AlignRight);
    // The first page added to a QStackedWidget becomes the current one, so the screen starts on
    // the list.
    addWidget(listPage_);

    // The figures on a tile depend on the live costs and the settings as well as on the sets, so
    // all three are followed. The call to showSets after them draws the first state.
    ui::follow(this, container_, adventSetsProvider, [this](const auto&) { showSets(); }, ui::Now::No);
    ui::follow(this, container_, adventLiveFiguresProvider, [this](const auto&) { showSets(); }, ui::Now::No);
    ui::follow(this, container_, adventConfigProvider, [this](const auto&) { showSets(); }, ui::Now::No);
    showSets();
}

// A set with 3 lines and a target of 25 starts "3 of 25" and its kind. A set without lines stops
// there, as there is nothing to cost yet.
QString AdventSetsScreen::tileText(const AdventSet& set, const AdventCosting& costing)
{
    QStringList first{QStringLiteral("%1 of %2").arg(set.lines.size()).arg(set.targetSize), adventPresetLabel(set.preset)};
    if (!set.lines.isEmpty()) {
        first.append(money(costing.setCostExVat) + QStringLiteral(" cost"));
        first.append(money(costing.suggestedSellIncVat) + QStringLiteral(" sell"));
        first.append(QString::number(costing.buildableSets) + QStringLiteral(" sets"));
    }
    return first.join(QStringLiteral("  ·  "));
}

// The empty result is a signal: tile adds no warning label for it. A count of 1 gives "1 cost
// estimated" and 3 gives "3 costs estimated".
QString AdventSetsScreen::estimatedText(const AdventCosting& costing)
{
    if (costing.estimatedLineCount <= 0)
        return {};
    return QString::number(costing.estimatedLineCount)
        + (costing.estimatedLineCount == 1 ? QStringLiteral(" cost") : QStringLiteral(" costs"))
        + QStringLiteral(" estimated — treat the figures as approximate");
}

QString AdventSetsScreen::createdText(const AdventSet& set)
{
    // The locale is fixed so that the month name stays English whatever the machine is set to; the
    // form is that of "5 Dec 2025".
    QString created = QStringLiteral("Created ")
        + QLocale(QLocale::English, QLocale::UnitedKingdom).toString(set.createdAt.date(), QStringLiteral("d MMM yyyy"));
    if (set.savedBy)
        created += QStringLiteral(" · ") + *set.savedBy;
    return created;
}

// A row is a snapshot: the costing is read once here, and a later change replaces the whole row
// through showSets. Icon and texts lie inside one flat button, so a click on any of them opens the
// set. The delete button is its neighbour, not its child, so deleting does not also open.
QWidget* AdventSetsScreen::tile(const AdventSet& set, QWidget* parent)
{
    const AdventCosting costing = container_.read(adventLiveCostingProvider(set));
    const bool committed = set.status == AdventSetStatus::committed;
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("setTile"));
    auto* layout = new QHBoxLayout(row);
    auto* open = new QPushButton(row);
    open->setFlat(true);
    auto* openLayout = new QHBoxLayout(open);
    auto* icon = new QLabel(open);
    icon->setObjectName(QStringLiteral("setIcon"));
    // The name is kept as a property because a pixmap cannot tell which icon it was drawn from;
    // the next statement reads it back, so the two cannot differ.
    icon->setProperty("iconName", committed ? QStringLiteral("inventory_2") : QStringLiteral("card_giftcard"));
    icon->setPixmap(ui::materialPixmap(icon->property("iconName").toString(), 24,
        committed ? palette().color(QPalette::Highlight) : palette().color(QPalette::PlaceholderText),
        devicePixelRatioF()));
    openLayout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* titleRow = new QHBoxLayout;
    QLabel* title = ui::boldPlainLabel(set.name, open);
    title->setObjectName(QStringLiteral("setName"));
    titleRow->addWidget(title);
    if (committed) {
        QLabel* chip = ui::plainLabel(QStringLiteral("Committed"), open);
        chip->setObjectName(QStringLiteral("statusChip"));
        const QColor primary = palette().color(QPalette::Highlight);
        // The chip's background is the palette's highlight colour at 15% opacity, so it follows
        // the theme.
        chip->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 0.15); border-radius: 8px; padding: 1px 8px;")
                                .arg(primary.red())
                                .arg(primary.green())
                                .arg(primary.blue()));
        titleRow->addWidget(chip);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    QLabel* figures = plainLabel(tileText(set, costing), open);
    figures->setObjectName(QStringLiteral("setFigures"));
    texts->addWidget(figures);
    if (const QString estimated = estimatedText(costing); !estimated.isEmpty()) {
        QLabel* note = plainLabel(estimated, open);
        note->setObjectName(QStringLiteral("setEstimated"));
        note->setStyleSheet(QStringLiteral("color: %1;").arg(statusForeground(StatusTheme{}, StatusTone::bad).name()));
        texts->addWidget(note);
    }
    QLabel* created = plainLabel(createdText(set), open);
    created->setObjectName(QStringLiteral("setCreated"));
    created->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(created);
    openLayout->addLayout(texts, 1);
    // A QPushButton takes its size hint from its own text and icon and ignores a layout inside it,
    // so without this height the lines would be squeezed together. It must come after all the
    // texts are added, or the hint would be too small.
    open->setMinimumHeight(openLayout->sizeHint().height() + 8);
    // The id is copied because set refers to an element of a list local to showSets, gone by the
    // time of a click.
    connect(open, &QPushButton::clicked, this, [this, id = set.id] { openSet(id); });
    layout->addWidget(open, 1);
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("deleteSet"));
    remove->setIcon(ui::materialIcon(QStringLiteral("delete"), palette().color(QPalette::WindowText), 20));
    remove->setToolTip(QStringLiteral("Delete set"));
    // Here the whole set is copied, since the dialog needs its name and status as well as its id.
    connect(remove, &QToolButton::clicked, this, [this, set] { confirmDelete(set); });
    layout->addWidget(remove);
    return row;
}

void AdventSetsScreen::showSets()
{
    const QList<AdventSet> sets = container_.read(adventSetsProvider);
    empty_->setVisible(sets.isEmpty());
    list_->setVisible(!sets.isEmpty());
    // Clearing drops the old items together with their row widgets, so no pointer to a row may be
    // kept across a redraw.
    list_->clear();
    for (const AdventSet& set : sets) {
        auto* item = new QListWidgetItem(list_);
        QWidget* row = tile(set, list_);
        // A list item does not measure the widget set on it. Without this hint it would get the
        // height of an empty text line and cut the row off.
        item->setSizeHint(row->sizeHint());
        list_->setItemWidget(item, row);
    }
}

// The dialog is opened without blocking, so this method returns while it is still showing.
// Everything the lambdas use is therefore captured by value, and the widgets belong to the dialog,
// which deletes itself on closing.
void AdventSetsScreen::newSet()
{
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("newSetDialog"));
    dialog->setWindowTitle(QStringLiteral("New set"));
    dialog->setFixedWidth(420);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(plainLabel(QStringLiteral("Name"), dialog));
    auto* name = new QLineEdit(dialog);
    name->setPlaceholderText(QStringLiteral("Whisky Advent 2026"));
    column->addWidget(name);
    column->addWidget(plainLabel(QStringLiteral("Size"), dialog));
    auto* kinds = new QButtonGroup(dialog);
    auto* chips = new QHBoxLayout;
    for (AdventPreset preset : {AdventPreset::advent25, AdventPreset::twelveDays, AdventPreset::flight}) {
        auto* chip = new QRadioButton(adventPresetLabel(preset), dialog);
        // The button's id is the preset's own value, which lets checkedId() be cast straight back
        // to a preset.
        kinds->addButton(chip, int(preset));
        chips->addWidget(chip);
    }
    // The group is exclusive, so once this one is checked some preset stays checked and the cast
    // of checkedId() has a real value to work on.
    kinds->button(int(AdventPreset::advent25))->setChecked(true);
    column->addLayout(chips);
    auto* explanation = plainLabel(QString(), dialog);
    column->addWidget(explanation);
    const auto explain = [this, kinds, explanation] {
        explanation->setText(
            presetExplanation(AdventPreset(kinds->checkedId()), container_.read(adventConfigProvider)));
    };
    connect(kinds, &QButtonGroup::idClicked, dialog, explain);
    // Checking a button in code does not emit idClicked, so the first explanation has to be set by
    // hand.
    explain();
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Create"), QDialogButtonBox::AcceptRole);
    column->addWidget(buttons);
    // The Create button leads here and not straight to accept(), so a name that is blank after
    // trimming leaves the dialog open.
    const auto create = [this, dialog, name, kinds] {
        const QString trimmed = name->text().trimmed();
        if (trimmed.isEmpty())
            return;
        const AdventPreset preset = AdventPreset(kinds->checkedId());
        const std::optional<AppUser> staff = container_.read(currentAppUserProvider);
        // With no signed-in user the set is made without a name for who saved it. The size comes
        // from the settings as they are at this moment, and the time from the clock provider.
        const AdventSet set = AdventSet::create(trimmed, preset, staff ? std::optional<QString>(staff->name) : std::nullopt,
            presetSize(preset, container_.read(adventConfigProvider)), container_.read(clockProvider)());
        // The dialog closes before the save begins. That is possible because the task has its own
        // copy of the set and needs none of the dialog's widgets.
        dialog->accept();
        platform::startDetached(saveAndOpen(QPointer(this), container_, set), QStringLiteral("advent-new-set"));
    };
    connect(buttons, &QDialogButtonBox::accepted, dialog, create);
    connect(name, &QLineEdit::returnPressed, dialog, create);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    dialog->open();
    name->setFocus();
}

// Any open builder is closed first, so the stack holds at most one. This matters when a save
// finishes after the user has already opened another set.
void AdventSetsScreen::openSet(const QString& setId)
{
    closeBuilder();
    builder_ = new AdventBuilderScreen(container_, setId, this);
    connect(builder_, &AdventBuilderScreen::backRequested, this, &AdventSetsScreen::closeBuilder);
    addWidget(builder_);
    setCurrentWidget(builder_);
}

// Also called by openSet when nothing is open, hence the early return. The builder is deleted
// later, not at once, because this runs from its own backRequested signal and it must survive
// until that returns. The pointer is cleared by hand since QPointer would clear itself only at the
// actual deletion, and a second call before then would find the old builder.
void AdventSetsScreen::closeBuilder()
{
    if (!builder_)
        return;
    setCurrentWidget(listPage_);
    removeWidget(builder_);
    builder_->deleteLater();
    builder_ = nullptr;
}

// The wording depends on the status because deleting a committed set leaves its stock movement in
// place.
void AdventSetsScreen::confirmDelete(const AdventSet& set)
{
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("deleteSetDialog"));
    dialog->setWindowTitle(QStringLiteral("Delete \"%1\"?").arg(set.name));
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(plainLabel(set.status == AdventSetStatus::committed
            ? QStringLiteral("This set has been committed. Deleting it removes the record but does NOT put the stock "
                             "back — correct that in Shopify if you need to.")
            : QStringLiteral("This removes the set and its selected bottles. No stock is affected."),
        dialog));
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Only acceptance deletes; Cancel or closing the window changes nothing. The id is copied
    // because the set passed in need not outlive this method, while the dialog does.
    connect(dialog, &QDialog::accepted, this, [this, id = set.id] {
        platform::startDetached(deleteSet(container_, id), QStringLiteral("advent-delete-set"));
    });
    column->addWidget(buttons);
    dialog->open();
}

} // namespace ravelin::bar
