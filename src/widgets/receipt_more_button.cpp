/*
 * Builds a tool button whose menu offers two actions, each wired to a callback the caller hands
 * in.
 */
#include "widgets/receipt_more_button.h"

#include "design/widgets/material_icon.h"

#include <QMenu>
#include <QToolButton>

namespace ravelin::ui {

QToolButton* receiptMoreButton(QWidget* parent, const QColor& ink, std::function<void()> sendElsewhere,
    std::function<void()> share)
{
    auto* more = new QToolButton(parent);
    more->setObjectName(QStringLiteral("moreButton"));
    more->setToolTip(QStringLiteral("More"));
    more->setIcon(materialIcon(QStringLiteral("more_vert"), ink));
    more->setPopupMode(QToolButton::InstantPopup);
    // Parented to the button because setMenu() takes no ownership. The button is also the context
    // of both connections, so they end with it.
    auto* menu = new QMenu(more);
    QObject::connect(menu->addAction(QStringLiteral("Send to a different address…")), &QAction::triggered, more,
        std::move(sendElsewhere));
    QObject::connect(menu->addAction(QStringLiteral("Share / attach manually")), &QAction::triggered, more, std::move(share));
    more->setMenu(menu);
    return more;
}

} // namespace ravelin::ui
