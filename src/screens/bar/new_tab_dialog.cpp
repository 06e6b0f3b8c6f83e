/*
 * Asks for the name of a new bar tab. Open, or Enter, runs submit, which stores the trimmed name
 * and then accepts the dialog, so the caller finds the result set once it closes. Cancel rejects
 * without storing anything.
 */
#include "screens/bar/new_tab_dialog.h"

#include "widgets/dialog_title.h"
#include "widgets/form_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::bar {

NewTabDialog::NewTabDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("newTabDialog"));
    setWindowTitle(QStringLiteral("Open New Tab"));
    setMinimumWidth(320);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Open New Tab"), this));
    name_ = new ui::FormField(QStringLiteral("Tab name"), ui::FormField::Echo::Normal, this);
    // The limit counts characters as typed, blanks at the ends included, so the trimmed name can
    // be shorter than 30 but not longer.
    name_->edit()->setMaxLength(kNameLimit);
    name_->edit()->setPlaceholderText(QStringLiteral("e.g. Sarah, Table 4"));
    column->addWidget(name_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Without this, Enter while Cancel has the focus would press Cancel; now it goes to the
    // default button, Open.
    cancel->setAutoDefault(false);
    auto* open = new QPushButton(QStringLiteral("Open"), this);
    open->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(open);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(open, &QPushButton::clicked, this, &NewTabDialog::submit);
    name_->edit()->setFocus();
}

void NewTabDialog::submit()
{
    const QString name = name_->text().trimmed();
    if (name.isEmpty())
        return;
    result_ = name;
    accept();
}

} // namespace ravelin::bar
