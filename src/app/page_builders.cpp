/*
 * Maps route patterns to functions that make page widgets, with a loading page registered from the
 * start. The lookup uses the matched route's pattern, not the concrete location, so one builder
 * serves every location of its route. The two pages made here have no parent, so the receiver must
 * take ownership.
 */
#include "app/page_builders.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace ravelin::app {

namespace {

QWidget* loadingPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loadingPage"));
    auto* layout = new QVBoxLayout(page);
    auto* spinner = new QProgressBar(page);
    // A range of 0 to 0 makes the bar show a busy animation instead of progress.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(160);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    return page;
}

} // namespace

PageBuilders::PageBuilders()
{
    // A later add() for the same pattern replaces this builder.
    add(QStringLiteral("/loading"), [](const PageContext&) { return loadingPage(); });
}

QWidget* PageBuilders::placeholder(const QString& title)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("placeholderPage"));
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(title, page);
    label->setObjectName(QStringLiteral("pageTitle"));
    // Shows a title containing markup characters literally.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    label->setFont(font);
    layout->addWidget(label);
    return page;
}

QWidget* PageBuilders::build(const PageContext& context) const
{
    const auto it = builders_.constFind(context.match.route->pattern);
    if (it != builders_.constEnd())
        return (*it)(context);
    return placeholder(context.match.route->pattern);
}

} // namespace ravelin::app
