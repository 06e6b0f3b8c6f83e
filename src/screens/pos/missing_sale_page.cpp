/*
 * Builds a stand-alone page with a title, a message and a button that leads back to the till.
 */
#include "screens/pos/missing_sale_page.h"

#include "navigation/router.h"
#include "screens/pos/pos_routes.h"
#include "widgets/dialog_title.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::pos {

// The page is returned without a parent, so the caller must give it one or delete it.
QWidget* missingSalePage(const QString& title, const QString& text, navigation::Router& router)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("missingSalePage"));
    auto* outer = new QVBoxLayout(page);
    // Equal stretches above and below centre the column vertically.
    outer->addStretch();
    auto* column = new QVBoxLayout;
    column->addWidget(ui::dialogTitle(title, page));
    auto* label = new QLabel(text, page);
    label->setObjectName(QStringLiteral("missingSaleText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    column->addWidget(label);
    auto* back = new QPushButton(QStringLiteral("Back to till"), page);
    back->setObjectName(QStringLiteral("backToTillButton"));
    column->addWidget(back, 0, Qt::AlignRight);
    outer->addLayout(column);
    outer->addStretch();
    // The page may outlive the router; the guarded pointer then makes the click do nothing.
    QPointer<navigation::Router> to(&router);
    QObject::connect(back, &QPushButton::clicked, page, [to] {
        if (to)
            to->go(kTillPath);
    });
    return page;
}

} // namespace ravelin::pos
