#include "widgets/page_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace ravelin::ui {

PageHeader::PageHeader(const QString& title, Back back, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    if (back == Back::Shown) {
        back_ = new QToolButton(this);
        back_->setObjectName(QStringLiteral("backButton"));
        back_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
        back_->setToolTip(QStringLiteral("Back"));
        back_->setAutoRaise(true);
        connect(back_, &QToolButton::clicked, this, &PageHeader::backClicked);
        row->addWidget(back_);
    }
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("pageTitle"));
    title_->setTextFormat(Qt::PlainText);
    QFont font = title_->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    title_->setFont(font);
    row->addWidget(title_, 1);
    help_ = new QToolButton(this);
    help_->setObjectName(QStringLiteral("helpButton"));
    help_->setText(QStringLiteral("?"));
    help_->setToolTip(QStringLiteral("Help"));
    help_->setAutoRaise(true);
    connect(help_, &QToolButton::clicked, this, &PageHeader::helpClicked);
    row->addWidget(help_);
}

QString PageHeader::title() const { return title_->text(); }

void PageHeader::setTitle(const QString& title) { title_->setText(title); }

void PageHeader::addBarWidget(QWidget* widget)
{
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->insertWidget(row->indexOf(help_), widget);
}

} // namespace ravelin::ui
