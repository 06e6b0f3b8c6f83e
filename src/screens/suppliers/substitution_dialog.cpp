#include "screens/suppliers/substitution_dialog.h"

#include "widgets/dialog_title.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::suppliers {

SubstitutionDialog::SubstitutionDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("substitutionDialog"));
    setWindowTitle(QStringLiteral("Add Word Substitution"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Add Word Substitution"), this));
    const auto field = [this, column](const QString& label, const QString& hint) {
        auto* caption = new QLabel(label, this);
        caption->setTextFormat(Qt::PlainText);
        auto* edit = new QLineEdit(this);
        edit->setPlaceholderText(hint);
        edit->setAccessibleName(label);
        caption->setBuddy(edit);
        column->addWidget(caption);
        column->addWidget(edit);
        return edit;
    };
    from_ = field(QStringLiteral("From (abbreviation)"), QStringLiteral("e.g. GG"));
    to_ = field(QStringLiteral("To (full text)"), QStringLiteral("e.g. Glengassaugh"));

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    add_ = new QPushButton(QStringLiteral("Add"), this);
    add_->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(add_);
    column->addLayout(actions);

    const auto recheck = [this] {
        add_->setEnabled(!from_->text().trimmed().isEmpty() && !to_->text().trimmed().isEmpty());
    };
    connect(from_, &QLineEdit::textChanged, this, recheck);
    connect(to_, &QLineEdit::textChanged, this, recheck);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add_, &QPushButton::clicked, this, &SubstitutionDialog::submit);
    recheck();
    from_->setFocus();
}

void SubstitutionDialog::submit()
{
    const WordSubstitution entry{from_->text().trimmed(), to_->text().trimmed()};
    if (entry.from.isEmpty() || entry.to.isEmpty())
        return;
    result_ = entry;
    accept();
}

} // namespace ravelin::suppliers
