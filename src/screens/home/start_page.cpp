/*
 * Shows the shop's name in large bold type, centred in the one label of the page.
 */
#include "screens/home/start_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ravelin::screens {

StartPage::StartPage(const QString& shopName, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(shopName, this);
    // Plain text shows a name holding markup, such as "<b>A</b>", as typed.
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignCenter);
    QFont font = name->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    font.setBold(true);
    name->setFont(font);
    name->setObjectName(QStringLiteral("shopName"));
    layout->addWidget(name);
}

} // namespace ravelin::screens
