/*
 * Lets the user name a bank category and put it in a group, then saves it. The fields feed
 * submit(), which builds the category, keeps it in saved_ and starts the write; ask() wraps the
 * dialog for coroutines and reads saved_ once the dialog has finished. saved_ is filled before the
 * write is known to succeed, so it counts only together with an accepted result.
 */
#include "screens/finance/bank/add_custom_category_dialog.h"

#include "providers/payables/bank_providers.h"
#include "state/provider_container.h"
#include "utils/payables/category_sections.h"
#include "widgets/await_dialog.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_title.h"
#include "widgets/sheet_write.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::payables {

namespace {
// The groups offered, in the order of the drop-down.
constexpr CustomCategoryGroup kGroups[] = {CustomCategoryGroup::income, CustomCategoryGroup::expense, CustomCategoryGroup::both};
}

// With an existing category the fields start from its name and group; without one the name is
// empty and the group is expense. The title and the button read the same in both cases.
AddCustomCategoryDialog::AddCustomCategoryDialog(
    state::ProviderContainer& container, std::optional<BankCustomCategory> existing, QWidget* parent)
    : QDialog(parent), container_(container), existing_(std::move(existing))
{
    setObjectName(QStringLiteral("addCustomCategoryDialog"));
    const QString title = QStringLiteral("Add category");
    setWindowTitle(title);
    setMinimumWidth(380);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(title, this));
    auto* form = new QFormLayout;
    name_ = new QLineEdit(this);
    name_->setText(existing_ ? existing_->name : QString());
    form->addRow(QStringLiteral("Name"), name_);
    group_ = new QComboBox(this);
    for (CustomCategoryGroup group : kGroups)
        group_->addItem(customCategoryGroupLabel(group), int(group));
    // Chosen by the stored enum value and not by position, so kGroups can be reordered without
    // changing the default.
    group_->setCurrentIndex(group_->findData(int(existing_ ? existing_->group : CustomCategoryGroup::expense)));
    form->addRow(QStringLiteral("Group"), group_);
    column->addLayout(form);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Neither button is an auto-default one, so Enter in the name field reaches submit() only
    // through returnPressed and does not press a button as well.
    cancel->setAutoDefault(false);
    add_ = new ui::BusyButton(QStringLiteral("Add"), this);
    add_->setAutoDefault(false);
    actions->addWidget(cancel);
    actions->addWidget(add_);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add_, &QPushButton::clicked, this, &AddCustomCategoryDialog::submit);
    connect(name_, &QLineEdit::returnPressed, this, &AddCustomCategoryDialog::submit);
    connect(name_, &QLineEdit::textChanged, this, &AddCustomCategoryDialog::redrawAdd);
    name_->setFocus();
    // The text was set before textChanged was connected, so the first state of "Add" has to be
    // worked out here.
    redrawAdd();
}

// A name of spaces only counts as empty, and a running write keeps the button off whatever is
// typed.
void AddCustomCategoryDialog::redrawAdd() { add_->setEnabled(!name_->text().trimmed().isEmpty() && !add_->isBusy()); }

void AddCustomCategoryDialog::submit()
{
    const QString name = name_->text().trimmed();
    // Enter calls this even while "Add" is disabled, so the button's conditions are tested again.
    if (name.isEmpty() || add_->isBusy())
        return;
    const auto group = CustomCategoryGroup(group_->currentData().toInt());
    // An existing category is copied with the new group and name; otherwise a new one is created
    // from the two.
    const BankCustomCategory category = existing_ ? existing_->copyWith(group, name) : BankCustomCategory::create(group, name);
    saved_ = category;
    add_->setBusy(true);
    // The failure handler may run after the dialog has been destroyed; the guarded pointer is then
    // null and the handler leaves the members alone.
    QPointer self(this);
    ui::startSheetWrite(this, add_, container_.notifier(bankCustomCategoriesProvider).save(category),
        QStringLiteral("Save failed"), QStringLiteral("custom-category-save"), [self](const std::exception_ptr&) {
            // The failure goes on to be shown over the window; the dialog answers nothing.
            if (self) {
                // Drops the category that was not saved, so saved() does not report it while the
                // dialog stays open.
                self->saved_.reset();
                self->redrawAdd();
            }
            return false;
        });
}

QCoro::Task<std::optional<BankCustomCategory>> AddCustomCategoryDialog::ask(
    state::ProviderContainer& container, std::optional<BankCustomCategory> existing, QWidget* parent)
{
    auto* dialog = new AddCustomCategoryDialog(container, std::move(existing), parent);
    std::optional<BankCustomCategory> saved;
    // The result is copied out while the dialog still exists. The local it writes to lives in the
    // coroutine's frame, which is kept while the wait below is suspended.
    connect(dialog, &QDialog::finished, dialog, [dialog, &saved](int result) {
        if (result == QDialog::Accepted)
            saved = dialog->saved();
    });
    co_await ui::awaitDialog(dialog);
    co_return saved;
}

} // namespace ravelin::payables
