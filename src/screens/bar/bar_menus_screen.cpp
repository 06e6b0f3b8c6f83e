/*
 * Previews the bar menus and turns the selected one into a PDF to print or to save and open. All
 * content comes from barMenuRenderProvider; redraw rebuilds the menu buttons, banner and button
 * states from it and then has redrawPreview build the lines. The screen's own state is the chosen
 * index and a busy flag. makePdf sets that flag, redraws to lock the buttons, waits for the
 * document and then redraws again to release them.
 */
#include "screens/bar/bar_menus_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/bar/bar_menu_config_provider.h"
#include "providers/bar/bar_menu_render_provider.h"
#include "providers/bar/bar_settings.h"
#include "providers/platform_providers.h"
#include "screens/bar/categorise_types_dialog.h"
#include "screens/bar/help/bar_help.h"
#include "services/bar/bar_documents.h"
#include "utils/export_service/document_output.h"
#include "utils/export_service/safe_file_name.h"
#include "utils/money_text.h"
#include "widgets/page_header.h"
#include "widgets/pdf_printing.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::bar {

// Types and items take their plural separately: 1 type with 4 items gives "1 product type (4
// items)".
QString BarMenusScreen::unassignedText(int types, int items)
{
    return QStringLiteral("%1 product type%2 (%3 item%4) not on a menu yet \u2014 tap \"Categorise types\" to place them.")
        .arg(types)
        .arg(types == 1 ? QString() : QStringLiteral("s"))
        .arg(items)
        .arg(items == 1 ? QString() : QStringLiteral("s"));
}

BarMenusScreen::BarMenusScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("barMenusScreen"));
    const QColor ink = palette().color(QPalette::ButtonText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Bar Menus"), ui::PageHeader::Back::None, this);
    categorise_ = new QToolButton(header);
    categorise_->setText(QStringLiteral("Categorise types"));
    categorise_->setIcon(ui::materialIcon(QStringLiteral("category"), ink, 20));
    categorise_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(categorise_, &QToolButton::clicked, this, &BarMenusScreen::openCategorise);
    header->addBarWidget(categorise_);
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showBarMenusHelp(this); });
    layout->addWidget(header);

    progress_ = new QProgressBar(this);
    // An equal minimum and maximum makes the bar run without a percentage, which suits a job that
    // reports no progress.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(4);
    layout->addWidget(progress_);

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(12, 8, 12, 8);
    selector_ = new QWidget(this);
    selector_->setObjectName(QStringLiteral("menuSelector"));
    auto* segmentsRow = new QHBoxLayout(selector_);
    segmentsRow->setContentsMargins(0, 0, 0, 0);
    segmentsRow->setSpacing(0);
    segments_ = new QButtonGroup(this);
    // Connected once to the group, not to the buttons, because redraw replaces the buttons each
    // time. The id passed on is the menu's index.
    connect(segments_, &QButtonGroup::idClicked, this, &BarMenusScreen::selectMenu);
    controls->addWidget(selector_);
    controls->addStretch(1);
    print_ = new QPushButton(ui::materialIcon(QStringLiteral("print"), ink, 20), QStringLiteral("Print"), this);
    print_->setFlat(true);
    connect(print_, &QPushButton::clicked, this, [this] { platform::startDetached(makePdf(true), QStringLiteral("bar-menu-print")); });
    controls->addWidget(print_);
    pdf_ = new QPushButton(ui::materialIcon(QStringLiteral("picture_as_pdf"), ink, 20), QStringLiteral("Generate PDF"), this);
    pdf_->setDefault(true);
    connect(pdf_, &QPushButton::clicked, this, [this] { platform::startDetached(makePdf(false), QStringLiteral("bar-menu-pdf")); });
    controls->addWidget(pdf_);
    layout->addLayout(controls);

    banner_ = ui::plainLabel(QString(), this);
    banner_->setObjectName(QStringLiteral("unassignedBanner"));
    banner_->setContentsMargins(12, 4, 12, 4);
    layout->addWidget(banner_);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    body_ = new QStackedWidget(this);
    noMenus_ = ui::plainLabel(QStringLiteral("No menus configured."), body_);
    noMenus_->setAlignment(Qt::AlignCenter);
    body_->addWidget(noMenus_);
    scroll_ = new QScrollArea(body_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    body_->addWidget(scroll_);
    layout->addWidget(body_, 1);

    // Set up last, since redraw touches the widgets made above and would meet null pointers before
    // they exist.
    ui::follow(this, container_, barMenuRenderProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    redraw();
}

// The stored choice is limited on reading and not overwritten: with a choice of 3 and only two
// menus left this gives 1, and 3 again if the menus return. Zero is also the answer for no menus,
// where clamping to an upper bound of -1 would be undefined, so callers must check for an empty
// list before indexing.
int BarMenusScreen::selectedMenu() const
{
    const int menus = int(container_.read(barMenuRenderProvider).menus.size());
    return menus == 0 ? 0 : std::clamp(selected_, 0, menus - 1);
}

void BarMenusScreen::selectMenu(int index)
{
    selected_ = index;
    redraw();
}

// Runs when the provider changes, when a menu is chosen and at both ends of makePdf, so it must
// give the right picture from the current state alone.
void BarMenusScreen::redraw()
{
    const BarMenusRender& render = container_.read(barMenuRenderProvider);
    const int selected = selectedMenu();
    // buttons() returns a list of its own, so removing while looping is fine. Deletion is put off
    // because this may be running inside the click of one of these buttons.
    for (QAbstractButton* button : segments_->buttons()) {
        segments_->removeButton(button);
        button->deleteLater();
    }
    // A single menu leaves nothing to choose, so no buttons are made and the selector is hidden
    // below.
    if (render.menus.size() >= 2) {
        for (qsizetype i = 0; i < render.menus.size(); ++i) {
            // A button takes "&" for a shortcut mark; a title shows it as it is.
            auto* segment = new QPushButton(QString(render.menus[i].menu.title).replace(u'&', QStringLiteral("&&")), selector_);
            segment->setCheckable(true);
            segment->setChecked(i == selected);
            segments_->addButton(segment, int(i));
            selector_->layout()->addWidget(segment);
        }
    }
    selector_->setVisible(render.menus.size() >= 2);
    const bool canMake = !busy_ && !render.menus.isEmpty();
    print_->setEnabled(canMake);
    pdf_->setEnabled(canMake);
    progress_->setVisible(busy_);

    // The banner counts products as well as types: two types with 3 and 1 products read "2 product
    // types (4 items)".
    int items = 0;
    for (const UnassignedType& type : render.unassigned)
        items += type.count;
    banner_->setVisible(!render.unassigned.isEmpty());
    banner_->setText(unassignedText(int(render.unassigned.size()), items));
    // The cast gives both branches a common type, as a label pointer and a scroll area pointer do
    // not convert to each other.
    body_->setCurrentWidget(render.menus.isEmpty() ? static_cast<QWidget*>(noMenus_) : scroll_);
    redrawPreview();
}

// Builds a complete new widget each time instead of altering the old one, so no line of the
// previous menu can linger.
void BarMenusScreen::redrawPreview()
{
    const BarMenusRender& render = container_.read(barMenuRenderProvider);
    auto* preview = new QWidget(scroll_);
    preview->setObjectName(QStringLiteral("menuPreview"));
    auto* column = new QVBoxLayout(preview);
    column->setContentsMargins(16, 12, 16, 12);
    // The emptiness test must come first: with no menus selectedMenu() still returns 0, and there
    // is no element 0 to look at.
    if (render.menus.isEmpty() || render.menus[selectedMenu()].sections.isEmpty()) {
        QLabel* empty = ui::plainLabel(QStringLiteral("Nothing in stock for this menu yet.\nProducts with matching Shopify "
                                                  "types and bar stock will appear here."),
            preview);
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty, 1);
    } else {
        const QColor accent = palette().color(QPalette::Highlight);
        std::optional<QString> lastGroup;
        for (const BarMenuRenderSection& section : render.menus[selectedMenu()].sections) {
            // A group heading is written only when it differs from the last one written. Sections
            // in groups A, A, none, A, B show A once and then B, because a section without a group
            // leaves lastGroup as it was.
            if (section.groupHeading && section.groupHeading != lastGroup) {
                QLabel* group = ui::boldPlainLabel(*section.groupHeading, preview);
                group->setObjectName(QStringLiteral("groupHeading"));
                group->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
                column->addWidget(group);
                lastGroup = section.groupHeading;
            }
            QLabel* heading = ui::boldPlainLabel(section.heading, preview);
            heading->setObjectName(QStringLiteral("sectionHeading"));
            column->addWidget(heading);
            for (const BarMenuLine& line : section.lines) {
                auto* row = new QHBoxLayout;
                row->addWidget(ui::plainLabel(line.name, preview), 1);
                // A line without a price shows a dash, which keeps it apart from a real price of
                // zero.
                QLabel* price = ui::plainLabel(line.pricePence ? money::total(*line.pricePence) : QStringLiteral("\u2014"), preview);
                price->setObjectName(QStringLiteral("linePrice"));
                row->addWidget(price);
                column->addLayout(row);
            }
        }
        column->addStretch(1);
    }
    preview_ = preview;
    // The scroll area takes ownership of the new widget and deletes the one it held, so preview_
    // is moved to the new one just before.
    scroll_->setWidget(preview);
}

// A coroutine started detached from the two buttons, with print choosing between the printer and a
// saved file. It may outlast the screen, which shapes what it may touch after each wait.
QCoro::Task<> BarMenusScreen::makePdf(bool print)
{
    // A copy, where redraw is content with a reference, because the provider's value may be
    // replaced while this is suspended.
    const BarMenusRender render = container_.read(barMenuRenderProvider);
    // The buttons are disabled while busy, but the flag is tested here too, so a second start does
    // nothing.
    if (busy_ || render.menus.isEmpty())
        co_return;
    // Taken before the first wait. Afterwards the screen may be gone, so members are reached only
    // once self has been checked, and the container through this local reference.
    QPointer self(this);
    state::ProviderContainer& container = container_;
    // The menu is fixed here: choosing another one while the document is being built changes the
    // preview but not the document.
    const BarMenuRender menu = render.menus[selectedMenu()];
    busy_ = true;
    redraw();
    try {
        const QString paper = container.read(barMenuPaperSizeProvider);
        const QString website = container.read(deploymentSettingsProvider).barWebsite;
        const QImage picture = barPicture();
        const QByteArray bytes = co_await buildBarMenuPdf(menu, paper, website, picture);
        const QString fileName = safeFileName(QStringLiteral("brindles-bar-") + menu.menu.id + QStringLiteral("-menu.pdf"));
        if (print) {
            // Printing needs the screen as its parent and is dropped if it has closed. Saving
            // below has no such need and carries on without it.
            if (self)
                co_await ui::printPdf(bytes, self, fileName);
        } else {
            const DocumentOutput output(container.read(desktopLauncherProvider));
            co_await output.saveAndOpenPdf(bytes, fileName);
        }
    } catch (const std::exception& e) {
        // With the screen gone there is nowhere to show the message, so the failure ends quietly.
        if (self)
            ui::showTransientMessage(self, QStringLiteral("Could not create the menu: ") + errorMessage(e), ui::MessageTone::Error);
    }
    if (!self)
        co_return;
    // Reached after success and after a caught error alike, so a failed document does not leave
    // the buttons locked.
    busy_ = false;
    redraw();
}

// open() returns at once, so the dialog lives on the heap and deletes itself when closed.
void BarMenusScreen::openCategorise()
{
    auto* dialog = new CategoriseTypesDialog(container_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace ravelin::bar
