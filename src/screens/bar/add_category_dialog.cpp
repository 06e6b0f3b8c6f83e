/*
 * Builds a small form for a new menu section and turns its input into a NewCategory. The menus
 * passed to the constructor fill a picker, and add() reads the picker and both text fields. The
 * result is stored before the dialog is accepted, so a caller reads category() after acceptance;
 * cancelling stores nothing.
 */
#include "screens/bar/add_category_dialog.h"

#include "widgets/dialog_title.h"

#include <QComboBox>
#include <QLabel>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::bar {

AddCategoryDialog::AddCategoryDialog(const QList<BarMenuDef>& menus, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("addCategoryDialog"));
    setWindowTitle(QStringLiteral("New category"));
    resize(420, height());
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("New category"), this));
    auto* form = new QFormLayout;
    menu_ = new QComboBox(this);
    // Shows the title but keeps the id as item data, which add() reads back; two menus with the
    // same title stay distinct.
    for (const BarMenuDef& menu : menus)
        menu_->addItem(menu.title, menu.id);
    form->addRow(QStringLiteral("Menu"), menu_);
    heading_ = new QLineEdit(this);
    heading_->setAccessibleName(QStringLiteral("Section heading (e.g. Islay)"));
    form->addRow(QStringLiteral("Section heading (e.g. Islay)"), heading_);
    group_ = new QLineEdit(this);
    group_->setAccessibleName(QStringLiteral("Group heading (optional, e.g. Scottish Whisky)"));
    form->addRow(QStringLiteral("Group heading (optional, e.g. Scottish Whisky)"), group_);
    column->addLayout(form);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    auto* add = new QPushButton(QStringLiteral("Add"), this);
    // Makes Enter in a text field press "Add".
    add->setDefault(true);
    connect(add, &QPushButton::clicked, this, &AddCategoryDialog::add);
    actions->addWidget(add);
    column->addLayout(actions);
    heading_->setFocus();
}

// Runs for the "Add" button and can also be called directly.
void AddCategoryDialog::add()
{
    const QString heading = heading_->text().trimmed();
    // The index is -1 when the dialog was given no menus. In that case, or with a heading of
    // blanks only, the dialog stays open and category_ is unchanged.
    if (heading.isEmpty() || menu_->currentIndex() < 0)
        return;
    const QString group = group_->text().trimmed();
    // Set before accept(), because accept() emits the accepted signal and its handlers may read
    // category() at once. A blank group becomes no group rather than an empty string.
    category_ = NewCategory{menu_->currentData().toString(), heading, group.isEmpty() ? std::nullopt : std::optional(group)};
    accept();
}

} // namespace ravelin::bar
