/*
 * Edits one categorising rule, or builds a new one, and hands it to the rule list to be saved. The
 * pattern and match type live in their fields, while the category and supplier are kept in
 * selection_ and supplierId_, which the picker and the dropdown update through callbacks. Every
 * change to the pattern, match type or category ends in redrawSave(), the one place that decides
 * whether saving is possible, and submit() asks it again before writing.
 */
#include "screens/finance/bank/rule_edit_dialog.h"

#include "providers/payables/bank_providers.h"
#include "screens/finance/bank/grouped_category_picker.h"
#include "screens/finance/bank/supplier_dropdown.h"
#include "state/provider_container.h"
#include "utils/payables/rules_listing.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_title.h"
#include "widgets/sheet_write.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin::payables {

namespace {
// The order here is the order of the choices in the match type box.
constexpr RuleMatchType kMatchTypes[] = {RuleMatchType::contains, RuleMatchType::startsWith, RuleMatchType::regex};
}

RuleEditDialog::RuleEditDialog(state::ProviderContainer& container, std::optional<BankCategoryRule> existing, QWidget* parent)
    : QDialog(parent), container_(container), existing_(std::move(existing))
{
    setObjectName(QStringLiteral("ruleEditDialog"));
    const QString title = existing_ ? QStringLiteral("Edit Rule") : QStringLiteral("Add Rule");
    setWindowTitle(title);
    setMinimumSize(460, 560);
    // Read from existing_, since the parameter has already been moved from. A new rule starts with
    // no category, which keeps "Save" off until one is chosen.
    selection_ = existing_ ? existing_->categorySelection() : CategorySelection{};
    supplierId_ = existing_ ? existing_->supplierId : std::nullopt;
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(title, this));
    column->addWidget(new QLabel(QStringLiteral("Pattern"), this));
    pattern_ = new QLineEdit(existing_ ? existing_->pattern : QString(), this);
    pattern_->setPlaceholderText(QStringLiteral("e.g. stripe or ^SHOPIFY"));
    column->addWidget(pattern_);
    auto* help = new QLabel(QStringLiteral("Matching is always case-insensitive"), this);
    help->setStyleSheet(QStringLiteral("color: palette(dark);"));
    column->addWidget(help);
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("patternProblem"));
    problem_->setTextFormat(Qt::PlainText);
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #c62828;"));
    column->addWidget(problem_);
    column->addWidget(new QLabel(QStringLiteral("Match type"), this));
    matchType_ = new QComboBox(this);
    for (RuleMatchType type : kMatchTypes)
        matchType_->addItem(ruleMatchTypeLabel(type), int(type));
    // Found by the stored enum value and not by position, so reordering kMatchTypes cannot select
    // the wrong type. It is set before the signals are connected, because redrawSave() needs
    // save_, which is created further down.
    matchType_->setCurrentIndex(matchType_->findData(int(existing_ ? existing_->matchType : RuleMatchType::contains)));
    column->addWidget(matchType_);
    auto* heading = new QLabel(QStringLiteral("Category"), this);
    heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(heading);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // choose() uses supplier_ and save_, both created below, so the callback may run only once
    // they exist.
    picker_ = new GroupedCategoryPicker(container_, selection_, std::nullopt,
        [this](const CategorySelection& selection) { choose(selection); }, scroll);
    scroll->setWidget(picker_);
    column->addWidget(scroll, 1);
    supplier_ = new SupplierDropdown(container_, supplierId_, [this](const std::optional<QString>& id) { supplierId_ = id; }, this);
    column->addWidget(supplier_);
    supplier_->setVisible(takesSupplier());
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    save_ = new ui::BusyButton(QStringLiteral("Save"), this);
    save_->setAutoDefault(false);
    actions->addWidget(cancel);
    actions->addWidget(save_);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &RuleEditDialog::submit);
    connect(pattern_, &QLineEdit::textChanged, this, &RuleEditDialog::redrawSave);
    connect(matchType_, &QComboBox::currentIndexChanged, this, &RuleEditDialog::redrawSave);
    pattern_->setFocus();
    redrawSave();
}

// Takes over the picker's choice. selection_ has to be set first because takesSupplier() reads it.
void RuleEditDialog::choose(const CategorySelection& selection)
{
    selection_ = selection;
    // Only a supplier payment names a supplier.
    if (!takesSupplier()) {
        // The stored id and the dropdown are cleared together; otherwise a hidden supplier would
        // still be saved, or would reappear on return to a supplier payment.
        supplierId_.reset();
        supplier_->setSupplierId(std::nullopt);
    }
    supplier_->setVisible(takesSupplier());
    picker_->setSelection(selection_);
    redrawSave();
}

// Works on the trimmed pattern, as submit() does: "  stripe " is judged as "stripe", and spaces
// alone count as empty. The problem text takes up room only while there is one.
void RuleEditDialog::redrawSave()
{
    const auto type = RuleMatchType(matchType_->currentData().toInt());
    const std::optional<QString> problem = BankRuleMatcher::patternProblem(type, pattern_->text().trimmed());
    problem_->setText(problem.value_or(QString()));
    problem_->setVisible(problem.has_value());
    // The busy test keeps "Save" off when a field is edited during a running save.
    save_->setEnabled(!pattern_->text().trimmed().isEmpty() && !selection_.isNone() && !problem && !save_->isBusy());
}

// Can also be called directly, not just by the button, so it brings the button's state up to date
// and uses it as the test.
void RuleEditDialog::submit()
{
    redrawSave();
    if (!save_->isEnabled())
        return;
    const QString pattern = pattern_->text().trimmed();
    const auto type = RuleMatchType(matchType_->currentData().toInt());
    // An edit starts from the existing rule. An empty supplierId_ also sets clearSupplierId, so a
    // removed supplier is passed on as an explicit clearing.
    const BankCategoryRule rule = existing_
        ? existing_->copyWith({.pattern = pattern, .selection = selection_, .supplierId = supplierId_, .matchType = type,
              .clearSupplierId = !supplierId_})
        : BankCategoryRule::create(pattern, selection_, supplierId_, type);
    // Set before the write starts, so that another submit() meanwhile stops at the check above.
    save_->setBusy(true);
    ui::startSheetWrite(this, save_, container_.notifier(bankCategoryRulesProvider).save(rule), QStringLiteral("Save failed"),
        QStringLiteral("category-rule-save"));
}

} // namespace ravelin::payables
