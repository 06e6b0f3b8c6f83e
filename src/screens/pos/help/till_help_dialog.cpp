/*
 * Lays out a till help as a fixed heading, a scrolling column of text, and a footer and button
 * that stay in view. The constructor does all the work in one pass, using paragraph() for the
 * opening, headings and bodies alike. Nothing is kept in members: the widgets belong to the dialog
 * through their parents.
 */
#include "screens/pos/help/till_help_dialog.h"

#include "design/widgets/about_footer.h"
#include "widgets/dialog_title.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

constexpr int kBodyWidth = 460;

// Opening and bodies share one object name, so a lookup by "helpBody" finds several labels.
QLabel* paragraph(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // QLabel would otherwise guess the format and might treat text containing tags as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TillHelpDialog::TillHelpDialog(
    const QString& title, const QString& opening, const QList<HelpSection>& sections, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    // Applies when the dialog is opened with show(); open() makes it window modal.
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    QLabel* heading = ui::dialogTitle(title, this);
    heading->setObjectName(QStringLiteral("helpTitle"));
    layout->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("helpContent"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Leaves room for the vertical bar beside the text, as there is no horizontal one: a 16-pixel
    // bar gives 476.
    scroll->setMinimumWidth(kBodyWidth + scroll->verticalScrollBar()->sizeHint().width());
    auto* content = new QWidget(scroll);
    content->setFixedWidth(kBodyWidth);
    auto* column = new QVBoxLayout(content);
    // With no default spacing, the gaps are exactly 12 above a heading and 4 below.
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop);
    column->addWidget(paragraph(opening, "helpBody", content));
    for (const HelpSection& section : sections) {
        column->addSpacing(12);
        QLabel* sectionHeading = paragraph(section.heading, "helpHeading", content);
        QFont bold = sectionHeading->font();
        bold.setBold(true);
        sectionHeading->setFont(bold);
        column->addWidget(sectionHeading);
        column->addSpacing(4);
        column->addWidget(paragraph(section.body, "helpBody", content));
    }
    scroll->setWidget(content);
    // The stretch gives spare height to the text alone.
    layout->addWidget(scroll, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    layout->addWidget(helpAboutFooter(parent, this));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* gotIt = buttons->addButton(QStringLiteral("Got it"), QDialogButtonBox::AcceptRole);
    gotIt->setObjectName(QStringLiteral("gotItButton"));
    connect(gotIt, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace ravelin::pos
