/*
 * Puts a header above a frameless scroll area and returns an empty column layout for the caller to
 * fill. The header stays in place while the column scrolls.
 */
#include "screens/auth/centred_page.h"

#include "widgets/page_header.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin::auth {

QVBoxLayout* buildCentredPage(QWidget* page, ui::PageHeader* header, int maxWidth)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(header);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget(scroll);
    auto* row = new QHBoxLayout(holder);
    auto* column = new QWidget(holder);
    column->setObjectName(QStringLiteral("centredColumn"));
    column->setMaximumWidth(maxWidth);
    row->addStretch(1);
    // The stretch of 100 against 1 and 1 gives the column nearly the whole width until maxWidth
    // stops it: of 1000 pixels to share with a maximum of 400, the side stretches get 300 each.
    row->addWidget(column, 100);
    row->addStretch(1);
    scroll->setWidget(holder);
    outer->addWidget(scroll, 1);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 24, 16, 24);
    layout->setSpacing(12);
    return layout;
}

} // namespace ravelin::auth
