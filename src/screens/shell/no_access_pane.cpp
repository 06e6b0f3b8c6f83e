/*
 * Lays out a fixed notice in the constructor: a lock badge, a bold title and one sentence, stacked
 * in the middle of the pane.
 */
#include "screens/shell/no_access_pane.h"

#include "design/widgets/material_icon.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ravelin::shell {

NoAccessPane::NoAccessPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noAccessPane"));
    auto* layout = new QVBoxLayout(this);
    // This stretch and the equal one at the end share the spare height, which holds the notice at
    // mid-height.
    layout->addStretch(1);
    auto* lock = new ui::IconBadge(this);
    lock->setIconName(QStringLiteral("lock_outline"));
    lock->setIconSize(48);
    lock->setColor(palette().color(QPalette::PlaceholderText));
    layout->addWidget(lock, 0, Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("No access"), this);
    title->setObjectName(QStringLiteral("noAccessTitle"));
    // A copy of the label's font, so it has to be set back; a 10 point font becomes 13.
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    layout->addWidget(title, 0, Qt::AlignCenter);
    auto* text = new QLabel(QStringLiteral("This screen is not available for the current user."), this);
    layout->addWidget(text, 0, Qt::AlignCenter);
    layout->addStretch(1);
}

} // namespace ravelin::shell
