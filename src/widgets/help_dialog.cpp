/*
 * Builds and opens a help dialog: a title row, a scrolling column of sections, a footer and a
 * Close button. The context widget serves both as the dialog's parent and as the place from which
 * the state container is looked up for the footer's support address. The call returns with the
 * dialog open, and since the dialog deletes itself on closing, the returned pointer must not be
 * used after that.
 */
#include "widgets/help_dialog.h"

#include "design/widgets/about_footer.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"
#include "widgets/container_of.h"
#include "widgets/dialog_title.h"
#include "widgets/plain_label.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace ravelin {

namespace {

// Width of the text column in pixels; the scroll area's minimum width is derived from it.
constexpr int kContentWidth = 480;

// Help text can be selected to copy it.
QLabel* helpTextLabel(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

design::AboutFooter* helpAboutFooter(QWidget* context, QWidget* parent)
{
    state::ProviderContainer* container = ui::containerOf(context);
    // A context with no container above it gives the footer an empty address instead of
    // dereferencing null.
    return new design::AboutFooter(container ? supportAddress(*container) : QString(), {}, parent);
}

QDialog* showHelpDialog(QWidget* context, const QString& title, const QList<HelpSection>& sections)
{
    auto* dialog = new QDialog(context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);

    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(dialog);
    icon->setPixmap(dialog->style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(24, 24));
    QLabel* heading = ui::dialogTitle(title, dialog);
    // Replaces the object name that dialogTitle has set, so a lookup or style rule for this
    // heading has to use the new one.
    heading->setObjectName(QStringLiteral("helpTitle"));
    titleRow->addWidget(icon, 0, Qt::AlignTop);
    titleRow->addWidget(heading, 1);
    layout->addLayout(titleRow);

    auto* scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("helpContent"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    // The scroll area resizes its content to the viewport, but a fixed width wins over that, so
    // only the height follows.
    content->setFixedWidth(kContentWidth);
    // The column is shown at its full width; only its height scrolls.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A visible vertical bar takes its width from the viewport. With a bar 16 wide the minimum is
    // 496, which still leaves 480 for the column; without this the text would be cut, as there is
    // no horizontal bar.
    scroll->setMinimumWidth(kContentWidth + scroll->verticalScrollBar()->sizeHint().width());
    auto* column = new QVBoxLayout(content);
    // Keeps a short text together at the top instead of spreading the sections over the whole
    // height.
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    for (const HelpSection& section : sections) {
        // A section without a heading starts directly with its body, with neither an empty label
        // nor the small gap.
        if (!section.heading.isEmpty()) {
            auto* h = helpTextLabel(section.heading, content);
            h->setObjectName(QStringLiteral("helpHeading"));
            QFont f = h->font();
            f.setBold(true);
            // 100 would leave the spacing unchanged; at 105 a character 10 wide is followed by an
            // extra 0.5.
            f.setLetterSpacing(QFont::PercentageSpacing, 105);
            h->setFont(f);
            h->setForegroundRole(QPalette::Highlight);
            column->addWidget(h);
            column->addSpacing(4);
        }
        auto* body = helpTextLabel(section.body, content);
        body->setObjectName(QStringLiteral("helpBody"));
        column->addWidget(body);
        // Wider than the 4 between a heading and its body, so each heading reads as belonging to
        // the text below it.
        column->addSpacing(16);
    }
    // Handed over only after its layout is filled, as QScrollArea expects; the scroll area then
    // owns the content.
    scroll->setWidget(content);
    // The stretch gives extra height to the scrolling text, while title, footer and button keep
    // theirs.
    layout->addWidget(scroll, 1);

    auto* divider = new QFrame(dialog);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    layout->addWidget(helpAboutFooter(context, dialog));

    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    // The button box's own rejected signal is not connected to the dialog, so this click is what
    // makes the button close it.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    layout->addWidget(buttons);

    dialog->setModal(true);
    dialog->open();
    return dialog;
}

} // namespace ravelin
