#include "screens/suppliers/suggested_pattern_dialog.h"

#include "widgets/dialog_title.h"
#include "widgets/plain_label.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::suppliers {

SuggestedPatternDialog::SuggestedPatternDialog(const QString& pattern, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("suggestedPatternDialog"));
    setWindowTitle(QStringLiteral("Suggested pattern"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Suggested pattern"), this));
    QLabel* intro = ui::plainLabel(
        QStringLiteral("This pattern was found across your invoice numbers and bank descriptions:"), this);
    intro->setWordWrap(true);
    column->addWidget(intro);
    QLabel* shown = ui::plainLabel(pattern, this);
    shown->setObjectName(QStringLiteral("suggestedPattern"));
    shown->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    shown->setAutoFillBackground(true);
    shown->setBackgroundRole(QPalette::AlternateBase);
    shown->setMargin(8);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(shown);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    add_ = new QPushButton(QStringLiteral("Add"), this);
    add_->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(add_);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add_, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace ravelin::suppliers
