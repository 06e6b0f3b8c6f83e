/*
 * Lists the auto-assign rules as tiles and starts their adding, editing and deleting. rebuild()
 * makes the tiles when the rule or supplier list changes; redraw() picks, orders and shows them
 * when the search or sort changes. tileOf_ holds the tiles by rule id and tiles_ just those on
 * show, so typing in the search makes no new widgets. A tile changes nothing itself: it signals
 * its rule to the sheet, which opens the editor or asks before deleting.
 */
#include "screens/finance/bank/category_rules_sheet.h"

#include "platform/detached_task.h"
#include "providers/background_failures.h"
#include "providers/payables/bank_providers.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/finance/bank/category_chip.h"
#include "screens/finance/bank/rule_edit_dialog.h"
#include "state/provider_container.h"
#include "widgets/await_dialog.h"
#include "widgets/confirm_delete.h"
#include "widgets/dialog_title.h"
#include "widgets/provider_follow.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::payables {

RuleTile::RuleTile(state::ProviderContainer& container, BankCategoryRule rule, QWidget* parent)
    : QFrame(parent), rule_(std::move(rule))
{
    setObjectName(QStringLiteral("ruleTile"));
    setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(this);
    auto* texts = new QVBoxLayout;
    auto* pattern = new QLabel(rule_.pattern, this);
    pattern->setTextFormat(Qt::PlainText);
    pattern->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    texts->addWidget(pattern);
    QString subtitle = ruleMatchTypeLabel(rule_.matchType) + QStringLiteral(" \u2014 case insensitive");
    // A supplier found by id puts its name in place of the "case insensitive" ending; an id the
    // supplier list lacks leaves that ending as it is. The text is made only here, which is why
    // the sheet makes new tiles when the suppliers change.
    if (rule_.supplierId) {
        for (const Supplier& supplier : container.read(suppliersProvider)) {
            if (supplier.id == *rule_.supplierId)
                subtitle = ruleMatchTypeLabel(rule_.matchType) + QStringLiteral(" \u2014 ") + supplier.name;
        }
    }
    subtitle_ = new QLabel(subtitle, this);
    subtitle_->setTextFormat(Qt::PlainText);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    row->addWidget(new CategoryChip(container, rule_.categoryId, rule_.customCategoryId, this));
    edit_ = new QToolButton(this);
    edit_->setText(QStringLiteral("Edit"));
    edit_->setToolTip(QStringLiteral("Edit rule"));
    delete_ = new QToolButton(this);
    delete_->setText(QStringLiteral("Delete"));
    delete_->setToolTip(QStringLiteral("Delete rule"));
    row->addWidget(edit_);
    row->addWidget(delete_);
    connect(edit_, &QToolButton::clicked, this, [this] { emit editRequested(rule_); });
    connect(delete_, &QToolButton::clicked, this, [this] { emit deleteRequested(rule_); });
}

CategoryRulesSheet::CategoryRulesSheet(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container)
{
    setObjectName(QStringLiteral("categoryRulesSheet"));
    const QString title = QStringLiteral("Auto-assign Rules");
    setWindowTitle(title);
    setMinimumSize(560, 480);
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(ui::dialogTitle(title, this), 1);
    add_ = new QToolButton(this);
    add_->setText(QStringLiteral("+ Add Rule"));
    header->addWidget(add_);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter in the
    // search field could press Close and shut the sheet.
    close->setAutoDefault(false);
    header->addWidget(close);
    column->addLayout(header);
    auto* intro = new QLabel(QStringLiteral("Rules match transaction descriptions and assign a category automatically. Saved "
                                            "rules are applied immediately to any uncategorised transactions."),
        this);
    intro->setWordWrap(true);
    column->addWidget(intro);
    auto* tools = new QHBoxLayout;
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search patterns\u2026"));
    search_->setClearButtonEnabled(true);
    tools->addWidget(search_, 1);
    sort_ = new QComboBox(this);
    for (RulesSort sort : kRulesSorts)
        sort_->addItem(rulesSortLabel(sort), int(sort));
    tools->addWidget(sort_);
    column->addLayout(tools);
    empty_ = new QLabel(this);
    empty_->setTextFormat(Qt::PlainText);
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    body_ = new QWidget(scroll);
    tilesLayout_ = new QVBoxLayout(body_);
    scroll->setWidget(body_);
    column->addWidget(scroll, 1);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(add_, &QToolButton::clicked, this, [this] { openEditor(std::nullopt); });
    connect(search_, &QLineEdit::textChanged, this, &CategoryRulesSheet::redraw);
    // Connected after the sort items are in and tilesLayout_ exists: the first addItem() moves the
    // current index from -1 to 0, and redraw() run at that point would use a null tilesLayout_.
    connect(sort_, &QComboBox::currentIndexChanged, this, &CategoryRulesSheet::redraw);
    const auto changed = [this](const auto&) { rebuild(); };
    ui::follow(this, container_, bankCategoryRulesProvider, changed, ui::Now::No);
    ui::follow(this, container_, suppliersProvider, changed, ui::Now::No);
    platform::startDetached(container_.notifier(bankCategoryRulesProvider).ensureLoaded(), QStringLiteral("category rules"));
    rebuild();
}

void CategoryRulesSheet::rebuild()
{
    // Deletes through tileOf_, which holds the hidden tiles too. tiles_ points into the same set,
    // so it is cleared before anything can read it. Qt takes a deleted widget out of its layout by
    // itself.
    qDeleteAll(tileOf_);
    tileOf_.clear();
    tiles_.clear();
    for (const BankCategoryRule& rule : container_.read(bankCategoryRulesProvider)) {
        auto* tile = new RuleTile(container_, rule, body_);
        // Hidden explicitly, so that showing body_ does not bring up a tile the search leaves out;
        // redraw() shows the ones it lists.
        tile->hide();
        connect(tile, &RuleTile::editRequested, this, [this](const BankCategoryRule& r) { openEditor(r); });
        connect(tile, &RuleTile::deleteRequested, this, &CategoryRulesSheet::askToDelete);
        tileOf_.insert(rule.id, tile);
    }
    redraw();
}

void CategoryRulesSheet::redraw()
{
    // takeAt() hands over the layout item but not its widget, so deleting the item keeps the tile,
    // a child of body_, for the next search. Three tiles and the stretch make four items: three
    // tiles are hidden and four items deleted.
    while (QLayoutItem* item = tilesLayout_->takeAt(0)) {
        if (QWidget* tile = item->widget())
            tile->hide();
        delete item;
    }
    tiles_.clear();
    const QList<BankCategoryRule>& rules = container_.read(bankCategoryRulesProvider);
    const QString search = search_->text();
    for (const BankCategoryRule& rule : listedRules(rules, search, RulesSort(sort_->currentData().toInt()))) {
        // A rule whose id has no tile gives null here and is passed over; redraw() makes none for
        // it.
        RuleTile* tile = tileOf_.value(rule.id);
        if (!tile)
            continue;
        tilesLayout_->addWidget(tile);
        tile->show();
        tiles_.append(tile);
    }
    tilesLayout_->addStretch(1);
    // The whole rule list picks the message, not the filtered one: with 5 rules and none kept for
    // "zzz" it says that no rules match "zzz". With 2 kept that text is set too, but stays hidden.
    if (rules.isEmpty())
        empty_->setText(QStringLiteral("No rules yet.\nTap \"Add Rule\" or categorise a transaction\nwith \"Auto-assign\" ticked."));
    else
        empty_->setText(QStringLiteral("No rules match \"") + search + QStringLiteral("\"."));
    empty_->setVisible(tiles_.isEmpty());
    body_->setVisible(!tiles_.isEmpty());
}

QStringList CategoryRulesSheet::shownPatterns() const
{
    QStringList patterns;
    for (const RuleTile* tile : tiles_)
        patterns << tile->rule().pattern;
    return patterns;
}

// "Add Rule" passes no rule, a tile's edit passes its own. The lambda captures nothing and takes
// the dialog as a parameter, because a coroutine keeps its parameters in its frame, while captures
// would go with the temporary lambda.
void CategoryRulesSheet::openEditor(std::optional<BankCategoryRule> existing)
{
    platform::startDetached(
        [](QDialog* editor) -> QCoro::Task<> { co_await ui::awaitDialog(editor); }(
            new RuleEditDialog(container_, std::move(existing), this)),
        QStringLiteral("category rule editor"));
}

void CategoryRulesSheet::askToDelete(const BankCategoryRule& rule)
{
    const QString question = QStringLiteral("Remove the auto-assign rule for \"") + rule.pattern
        + QStringLiteral("\"? Existing categorised transactions will not change.");
    // Copies the id, because the rule passed in lives in the tile, which a rebuild() may delete
    // before the answer comes. The tile is not removed here; it goes when the rule list changes.
    ui::confirmDelete(this, QStringLiteral("Delete rule?"), question, [this, id = rule.id] {
        startReportedWrite(container_, container_.notifier(bankCategoryRulesProvider).remove(id),
            QStringLiteral("Delete failed"), QStringLiteral("category-rule-delete"));
    });
}

} // namespace ravelin::payables
