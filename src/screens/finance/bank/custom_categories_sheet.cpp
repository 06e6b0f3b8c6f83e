/*
 * Lists the custom categories as tiles, each with its group as a badge, and starts their adding,
 * editing and deleting. A tile keeps its own category and hands it to the sheet by signal; the
 * sheet opens the dialog, or asks first and then starts the delete. These handlers leave the tiles
 * alone: redraw() makes them all anew when the provider's list changes, so what is shown follows
 * that list.
 */
#include "screens/finance/bank/custom_categories_sheet.h"

#include "platform/detached_task.h"
#include "providers/background_failures.h"
#include "providers/payables/bank_providers.h"
#include "screens/finance/bank/add_custom_category_dialog.h"
#include "state/provider_container.h"
#include "utils/payables/category_sections.h"
#include "widgets/confirm_delete.h"
#include "widgets/dialog_title.h"
#include "widgets/provider_follow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::payables {

CustomCategoryTile::CustomCategoryTile(BankCustomCategory category, QWidget* parent)
    : QFrame(parent), category_(std::move(category))
{
    setObjectName(QStringLiteral("customCategoryTile"));
    setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(this);
    auto* name = new QLabel(category_.name, this);
    // The name is free text, and QLabel's default format would render markup in it instead of
    // showing it as typed.
    name->setTextFormat(Qt::PlainText);
    row->addWidget(name, 1);
    auto* badge = new QLabel(ravelin::customCategoryGroupLabel(category_.group), this);
    badge->setObjectName(QStringLiteral("groupBadge"));
    badge->setStyleSheet(QStringLiteral("border: 1px solid palette(mid); border-radius: 6px; padding: 1px 6px;"));
    row->addWidget(badge);
    edit_ = new QToolButton(this);
    edit_->setText(QStringLiteral("Edit"));
    edit_->setToolTip(QStringLiteral("Edit"));
    delete_ = new QToolButton(this);
    delete_->setText(QStringLiteral("Delete"));
    delete_->setToolTip(QStringLiteral("Delete"));
    row->addWidget(edit_);
    row->addWidget(delete_);
    connect(edit_, &QToolButton::clicked, this, [this] { emit editRequested(category_); });
    connect(delete_, &QToolButton::clicked, this, [this] { emit deleteRequested(category_); });
}

CustomCategoriesSheet::CustomCategoriesSheet(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container)
{
    setObjectName(QStringLiteral("customCategoriesSheet"));
    const QString title = QStringLiteral("Custom Categories");
    setWindowTitle(title);
    setMinimumSize(480, 360);
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(ui::dialogTitle(title, this), 1);
    add_ = new QToolButton(this);
    add_->setText(QStringLiteral("+ Add"));
    add_->setObjectName(QStringLiteral("addCustomCategory"));
    header->addWidget(add_);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    // Keeps Enter from pressing Close, which as an auto-default push button QDialog would
    // otherwise take for its default.
    close->setAutoDefault(false);
    header->addWidget(close);
    column->addLayout(header);
    auto* intro = new QLabel(QStringLiteral("Custom categories appear alongside the built-in ones in the category picker. "
                                            "Assign each a group (Income, Expense, or Both) to control where it appears."),
        this);
    intro->setWordWrap(true);
    column->addWidget(intro);
    empty_ = new QLabel(QStringLiteral("No custom categories yet.\nTap \"Add\" to create one."), this);
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    body_ = new QWidget(scroll_);
    tilesLayout_ = new QVBoxLayout(body_);
    scroll_->setWidget(body_);
    column->addWidget(scroll_, 1);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(add_, &QToolButton::clicked, this, [this] { openEditor(std::nullopt); });
    ui::follow(this, container_, bankCustomCategoriesProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    // Loading may go on after the constructor, and a list that arrives later is drawn through the
    // follow above; the redraw() below draws what is there now, which may be nothing.
    platform::startDetached(container_.notifier(bankCustomCategoriesProvider).ensureLoaded(), QStringLiteral("custom categories"));
    redraw();
}

void CustomCategoriesSheet::redraw()
{
    // Qt takes a deleted widget out of its layout by itself, so after this the loop below meets
    // only the stretch of the last redraw. Without that loop each redraw would leave one more
    // stretch above the new tiles.
    qDeleteAll(tiles_);
    tiles_.clear();
    while (QLayoutItem* item = tilesLayout_->takeAt(0))
        delete item;
    const QList<BankCustomCategory> categories = container_.read(bankCustomCategoriesProvider);
    for (const BankCustomCategory& category : categories) {
        auto* tile = new CustomCategoryTile(category, body_);
        connect(tile, &CustomCategoryTile::editRequested, this, [this](const BankCustomCategory& c) { openEditor(c); });
        connect(tile, &CustomCategoryTile::deleteRequested, this, &CustomCategoriesSheet::askToDelete);
        tilesLayout_->addWidget(tile);
        tiles_.append(tile);
    }
    tilesLayout_->addStretch(1);
    // Just one of the two is visible at a time: both have stretch 1 in the column and would split
    // its height if shown together.
    empty_->setVisible(categories.isEmpty());
    scroll_->setVisible(!categories.isEmpty());
}

void CustomCategoriesSheet::openEditor(std::optional<BankCustomCategory> existing)
{
    // The coroutine can outlive this call, so it gets what it needs as parameters, which its frame
    // keeps; captures would be lost with the temporary lambda. existing is moved along by value,
    // and none means a new category.
    platform::startDetached(
        [](state::ProviderContainer* container, std::optional<BankCustomCategory> existing, QWidget* sheet) -> QCoro::Task<> {
            co_await AddCustomCategoryDialog::ask(*container, std::move(existing), sheet);
        }(&container_, std::move(existing), this),
        QStringLiteral("custom category editor"));
}

void CustomCategoriesSheet::askToDelete(const BankCustomCategory& category)
{
    const QString question =
        u'"' + category.name + QStringLiteral("\" will be removed. Transactions already assigned this category will retain it.");
    // Copies the id, because the category passed in belongs to a tile, which redraw() may delete
    // before the answer comes. The tile itself goes only when the provider's list changes.
    ui::confirmDelete(this, QStringLiteral("Delete category?"), question, [this, id = category.id] {
        startReportedWrite(container_, container_.notifier(bankCustomCategoriesProvider).remove(id),
            QStringLiteral("Delete failed"), QStringLiteral("custom-category-delete"));
    });
}

} // namespace ravelin::payables
