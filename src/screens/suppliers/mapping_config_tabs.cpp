#include "screens/suppliers/mapping_config_tabs.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/suppliers/mapping_config_provider.h"
#include "screens/suppliers/removable_chip.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::suppliers {

namespace {

// Waits for one vocabulary edit; a refused or failed save is shown over the context.
QCoro::Task<> awaitMappingConfigEdit(QPointer<QWidget> context, QCoro::Task<> edit)
{
    try {
        co_await std::move(edit);
    } catch (...) {
        const QString message = errorMessage(std::current_exception());
        if (context)
            ui::showTransientMessage(context, message, ui::MessageTone::Error);
    }
}

void startMappingConfigEdit(QWidget* context, QCoro::Task<> edit)
{
    platform::startDetached(awaitMappingConfigEdit(QPointer(context), std::move(edit)), QStringLiteral("mapping-config edit"));
}

QString quotedMappingText(const QString& text) { return u'"' + text + u'"'; }

QLineEdit* mappingFilterField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(QStringLiteral("Filter…"));
    field->addAction(ui::materialIcon(QStringLiteral("search"), parent->palette().color(QPalette::PlaceholderText), 18),
        QLineEdit::LeadingPosition);
    field->setClearButtonEnabled(true);
    return field;
}

QString mappingFilterOf(const QLineEdit* field) { return field->text().trimmed().toLower(); }

// A vertical list of rows that scrolls, with the message shown in its place when empty.
QVBoxLayout* mappingRowsArea(QWidget* parent, QVBoxLayout* into, QLabel* empty)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll);
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    rows->addWidget(empty);
    rows->addStretch(1);
    scroll->setWidget(inner);
    into->addWidget(scroll, 1);
    return rows;
}

QLabel* mappingEmptyLabel(QWidget* parent)
{
    QLabel* empty = ui::plainLabel(QString(), parent);
    empty->setAlignment(Qt::AlignCenter);
    empty->setForegroundRole(QPalette::PlaceholderText);
    empty->setMinimumHeight(64);
    return empty;
}

} // namespace

VocabularyList knownDistilleriesList()
{
    return {[](const MappingConfig& config) { return config.knownDistilleries; },
        QStringLiteral("Add distillery or brand name…"), QString(), &MappingConfigNotifier::addKnownDistillery,
        &MappingConfigNotifier::removeKnownDistillery};
}

VocabularyList independentBottlersList()
{
    return {[](const MappingConfig& config) { return config.independentBottlers; },
        QStringLiteral("Add independent bottler name…"),
        QStringLiteral("Names are stripped from the start of a product name before matching. Example: ")
            + quotedMappingText(QStringLiteral("Blind Summit Caol Ila 10yr"))
            + QStringLiteral(" → bottler = Blind Summit, distillery = Caol Ila."),
        &MappingConfigNotifier::addIndependentBottler, &MappingConfigNotifier::removeIndependentBottler};
}

SimpleListTab::SimpleListTab(state::ProviderContainer& container, VocabularyList list, QWidget* parent)
    : QWidget(parent), container_(container), list_(std::move(list))
{
    auto* layout = new QVBoxLayout(this);
    if (!list_.information.isEmpty()) {
        auto* box = new QFrame(this);
        box->setObjectName(QStringLiteral("mappingInformation"));
        box->setStyleSheet(QStringLiteral("#mappingInformation{border:1px solid palette(mid);border-radius:8px;}"));
        auto* row = new QHBoxLayout(box);
        auto* icon = new QLabel(box);
        icon->setPixmap(ui::materialIcon(QStringLiteral("info_outline"), palette().color(QPalette::Text), 18).pixmap(18, 18));
        row->addWidget(icon, 0, Qt::AlignTop);
        information_ = ui::plainLabel(list_.information, box);
        row->addWidget(information_, 1);
        layout->addWidget(box);
    }
    auto* addRow = new QHBoxLayout;
    addField_ = new QLineEdit(this);
    addField_->setPlaceholderText(list_.addHint);
    addButton_ = new QPushButton(QStringLiteral("Add"), this);
    addRow->addWidget(addField_, 1);
    addRow->addWidget(addButton_);
    layout->addLayout(addRow);
    filterField_ = mappingFilterField(this);
    layout->addWidget(filterField_);
    count_ = ui::plainLabel(QString(), this);
    count_->setAlignment(Qt::AlignRight);
    QFont small = count_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    count_->setFont(small);
    count_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(count_);
    empty_ = mappingEmptyLabel(this);
    rows_ = mappingRowsArea(this, layout, empty_);

    connect(addButton_, &QPushButton::clicked, this, &SimpleListTab::addEntry);
    connect(addField_, &QLineEdit::returnPressed, this, &SimpleListTab::addEntry);
    connect(filterField_, &QLineEdit::textChanged, this, &SimpleListTab::redraw);
    ui::follow(this, container_, mappingConfigProvider, [this](const MappingConfig&) { redraw(); });
}

QStringList SimpleListTab::shownEntries() const
{
    QStringList shown;
    for (const auto& [entry, row] : rowOf_)
        shown.append(entry);
    return shown;
}

QToolButton* SimpleListTab::removeButton(const QString& entry) const
{
    for (const auto& [held, row] : rowOf_) {
        if (held == entry)
            return row->findChild<QToolButton*>();
    }
    return nullptr;
}

void SimpleListTab::redraw()
{
    // A row's own delete control may be what changed the vocabulary: its row goes once
    // that click is over.
    for (const auto& [entry, row] : rowOf_) {
        row->hide();
        row->deleteLater();
    }
    rowOf_.clear();
    QStringList all = list_.entries(container_.read(mappingConfigProvider));
    std::sort(all.begin(), all.end());
    const QString filter = mappingFilterOf(filterField_);
    QStringList shown;
    for (const QString& entry : all) {
        if (filter.isEmpty() || entry.toLower().contains(filter))
            shown.append(entry);
    }
    count_->setText(QString::number(shown.size()) + QStringLiteral(" of ") + QString::number(all.size()));
    empty_->setText(filter.isEmpty() ? QStringLiteral("No entries yet.") : QStringLiteral("No matches."));
    empty_->setVisible(shown.isEmpty());
    for (const QString& entry : shown) {
        auto* row = new QWidget(rows_->parentWidget());
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 0, 0, 0);
        line->addWidget(ui::plainLabel(entry, row), 1);
        auto* remove = new QToolButton(row);
        remove->setIcon(ui::materialIcon(QStringLiteral("delete_outline"), palette().color(QPalette::ButtonText), 18));
        remove->setToolTip(QStringLiteral("Remove"));
        remove->setAutoRaise(true);
        line->addWidget(remove);
        connect(remove, &QToolButton::clicked, this, [this, entry] {
            startMappingConfigEdit(this, (container_.notifier(mappingConfigProvider).*list_.remove)(entry));
        });
        rows_->insertWidget(rows_->count() - 1, row);
        rowOf_.append({entry, row});
    }
}

void SimpleListTab::addEntry()
{
    const QString text = addField_->text().trimmed();
    if (text.isEmpty())
        return;
    const QStringList entries = list_.entries(container_.read(mappingConfigProvider));
    if (entries.contains(text, Qt::CaseInsensitive)) {
        ui::showTransientMessage(this, quotedMappingText(text) + QStringLiteral(" is already in the list"));
        return;
    }
    startMappingConfigEdit(this, (container_.notifier(mappingConfigProvider).*list_.add)(text));
    addField_->clear();
}

CanonicalTile::CanonicalTile(state::ProviderContainer& container, QString canonical, QWidget* parent)
    : QFrame(parent), container_(container), canonical_(std::move(canonical))
{
    setObjectName(QStringLiteral("canonicalTile"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    title_ = ui::plainLabel(canonical_, this);
    QFont semiBold = title_->font();
    semiBold.setWeight(QFont::DemiBold);
    title_->setFont(semiBold);
    subtitle_ = ui::plainLabel(QString(), this);
    subtitle_->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    head->addLayout(texts, 1);
    badge_ = ui::plainLabel(QString(), this);
    QFont small = badge_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    badge_->setFont(small);
    badge_->setForegroundRole(QPalette::PlaceholderText);
    head->addWidget(badge_);
    remove_ = new QToolButton(this);
    remove_->setIcon(ui::materialIcon(QStringLiteral("delete_outline"), palette().color(QPalette::ButtonText), 18));
    remove_->setToolTip(QStringLiteral("Remove canonical and all its aliases"));
    remove_->setAutoRaise(true);
    head->addWidget(remove_);
    expand_ = new QToolButton(this);
    expand_->setAutoRaise(true);
    expand_->setCheckable(true);
    expand_->setArrowType(Qt::DownArrow);
    head->addWidget(expand_);
    layout->addLayout(head);

    body_ = new QWidget(this);
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    chips_ = new QWidget(body_);
    new ui::FlowLayout(chips_, 6);
    body->addWidget(chips_);
    auto* addRow = new QHBoxLayout;
    aliasField_ = new QLineEdit(body_);
    aliasField_->setPlaceholderText(QStringLiteral("Add alias…"));
    addAlias_ = new QPushButton(QStringLiteral("Add"), body_);
    addRow->addWidget(aliasField_, 1);
    addRow->addWidget(addAlias_);
    body->addLayout(addRow);
    layout->addWidget(body_);
    body_->hide();

    connect(expand_, &QToolButton::toggled, this, &CanonicalTile::setExpanded);
    connect(remove_, &QToolButton::clicked, this, [this] {
        startMappingConfigEdit(this, container_.notifier(mappingConfigProvider).removeCanonical(canonical_));
    });
    connect(addAlias_, &QPushButton::clicked, this, &CanonicalTile::addAlias);
    connect(aliasField_, &QLineEdit::returnPressed, this, &CanonicalTile::addAlias);
}

bool CanonicalTile::isExpanded() const { return expand_->isChecked(); }

void CanonicalTile::setExpanded(bool expanded)
{
    expand_->setChecked(expanded);
    expand_->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
    body_->setVisible(expanded);
}

void CanonicalTile::setAliases(const QStringList& aliases)
{
    if (aliases == aliases_ && !chipOf_.isEmpty())
        return;
    aliases_ = aliases;
    const qsizetype n = aliases_.size();
    subtitle_->setText(n == 0 ? QStringLiteral("No aliases")
                              : QString::number(n) + (n == 1 ? QStringLiteral(" alias") : QStringLiteral(" aliases")));
    badge_->setText(QString::number(n));
    badge_->setVisible(n > 0);
    for (const auto& [alias, chip] : chipOf_) {
        chip->hide();
        chip->deleteLater();
    }
    chipOf_.clear();
    for (const QString& alias : aliases_) {
        auto* chip = new RemovableChip(alias, chips_);
        connect(chip, &RemovableChip::removeClicked, this, [this, alias] {
            startMappingConfigEdit(this, container_.notifier(mappingConfigProvider).removeDistilleryAlias(canonical_, alias));
        });
        chips_->layout()->addWidget(chip);
        chipOf_.append({alias, chip});
    }
    chips_->setVisible(!chipOf_.isEmpty());
}

QStringList CanonicalTile::chipTexts() const
{
    QStringList texts;
    for (const auto& [alias, chip] : chipOf_)
        texts.append(chip->text());
    return texts;
}

QToolButton* CanonicalTile::chipRemoveButton(const QString& alias) const
{
    for (const auto& [held, chip] : chipOf_) {
        if (held == alias)
            return chip->removeButton();
    }
    return nullptr;
}

void CanonicalTile::addAlias()
{
    const QString text = aliasField_->text().trimmed();
    if (text.isEmpty())
        return;
    if (aliases_.contains(text, Qt::CaseInsensitive)) {
        ui::showTransientMessage(this, quotedMappingText(text) + QStringLiteral(" is already an alias"));
        return;
    }
    startMappingConfigEdit(this, container_.notifier(mappingConfigProvider).addDistilleryAlias(canonical_, text));
    aliasField_->clear();
}

AliasesTab::AliasesTab(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    auto* layout = new QVBoxLayout(this);
    auto* addRow = new QHBoxLayout;
    canonicalField_ = new QLineEdit(this);
    canonicalField_->setPlaceholderText(QStringLiteral("New canonical name…"));
    addCanonical_ = new QPushButton(QStringLiteral("Add Canonical"), this);
    addRow->addWidget(canonicalField_, 1);
    addRow->addWidget(addCanonical_);
    layout->addLayout(addRow);
    filterField_ = mappingFilterField(this);
    layout->addWidget(filterField_);
    empty_ = mappingEmptyLabel(this);
    tiles_ = mappingRowsArea(this, layout, empty_);

    connect(addCanonical_, &QPushButton::clicked, this, &AliasesTab::addCanonical);
    connect(canonicalField_, &QLineEdit::returnPressed, this, &AliasesTab::addCanonical);
    connect(filterField_, &QLineEdit::textChanged, this, &AliasesTab::redraw);
    ui::follow(this, container_, mappingConfigProvider, [this](const MappingConfig&) { redraw(); });
}

QStringList AliasesTab::shownCanonicals() const { return shown_; }

CanonicalTile* AliasesTab::tile(const QString& canonical) const
{
    return shown_.contains(canonical) ? tileOf_.value(canonical) : nullptr;
}

void AliasesTab::redraw()
{
    const QMap<QString, QStringList> aliases = container_.read(mappingConfigProvider).distilleryAliases;
    const QString filter = mappingFilterOf(filterField_);
    // A tile lives as long as its canonical name, so its expansion and its field's
    // text outlast a change of its aliases or of the filter.
    for (auto it = tileOf_.begin(); it != tileOf_.end();) {
        if (aliases.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->deleteLater();
        it = tileOf_.erase(it);
    }
    shown_.clear();
    // QMap keeps its keys in code-unit order.
    for (const auto& [canonical, names] : aliases.asKeyValueRange()) {
        CanonicalTile*& tile = tileOf_[canonical];
        if (!tile)
            tile = new CanonicalTile(container_, canonical, tiles_->parentWidget());
        tile->setAliases(names);
        const bool kept = filter.isEmpty() || canonical.toLower().contains(filter)
            || std::any_of(names.begin(), names.end(), [&](const QString& alias) { return alias.toLower().contains(filter); });
        tiles_->removeWidget(tile);
        if (kept) {
            tiles_->insertWidget(tiles_->count() - 1, tile);
            shown_.append(canonical);
        }
        tile->setVisible(kept);
    }
    empty_->setText(filter.isEmpty() ? QStringLiteral("No aliases configured yet.") : QStringLiteral("No matches."));
    empty_->setVisible(shown_.isEmpty());
}

void AliasesTab::addCanonical()
{
    const QString text = canonicalField_->text().trimmed();
    if (text.isEmpty())
        return;
    if (container_.read(mappingConfigProvider).distilleryAliases.contains(text)) {
        ui::showTransientMessage(this, quotedMappingText(text) + QStringLiteral(" is already a canonical name"));
        return;
    }
    startMappingConfigEdit(this, container_.notifier(mappingConfigProvider).addCanonical(text));
    canonicalField_->clear();
}

} // namespace ravelin::suppliers
