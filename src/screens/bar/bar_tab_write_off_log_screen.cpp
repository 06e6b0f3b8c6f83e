/*
 * Lists written-off bar tabs as cards and lets the user reinstate one. The screen follows the
 * write-offs provider, and redraw turns its state into one of four stacked pages: loading, failed,
 * empty or list. Retry and Reinstate do not edit the page themselves; they call the notifier, and
 * the screen changes when the provider reports a new state. Reinstating runs from the card's
 * button through a confirmation to a detached coroutine, each step holding its own copy of the
 * write-off.
 */
#include "screens/bar/bar_tab_write_off_log_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/bar/bar_tab_write_offs_notifier.h"
#include "screens/bar/bar_form_parts.h"
#include "screens/bar/help/bar_help.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/confirm_action.h"
#include "widgets/flow_layout.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ravelin::bar {

namespace {

const QColor kOrange(0xEF, 0x6C, 0x00);

// The values are page indices in body_, so the constructor must insert the pages in this same
// order; inserting one out of turn would shift the others.
enum Page { Loading, Failed, Empty, List };

// Hands the label back so that it can be made, coloured and added to a layout in one expression.
QLabel* coloured(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

QString BarTabWriteOffLogScreen::reasonText(const BarTabWriteOff& writeOff)
{
    QString text = writeOffReasonLabel(writeOff.reason);
    // A missing note and an empty one are treated alike, so no dash is left hanging after the
    // label.
    if (writeOff.reasonNote && !writeOff.reasonNote->isEmpty())
        text += QStringLiteral(" \u2014 ") + *writeOff.reasonNote;
    return text;
}

BarTabWriteOffLogScreen::BarTabWriteOffLogScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("barTabWriteOffLogScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Write-off Log"), ui::PageHeader::Back::None, this);
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showWriteOffLogHelp(this); });
    layout->addWidget(header);

    body_ = new QStackedWidget(this);
    auto* loading = new QWidget(body_);
    auto* loadingColumn = new QVBoxLayout(loading);
    auto* progress = new QProgressBar(loading);
    // A range of 0 to 0 makes Qt show a busy bar with no percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(200);
    loadingColumn->addWidget(progress, 0, Qt::AlignCenter);
    body_->insertWidget(Loading, loading);

    auto* failed = new QWidget(body_);
    auto* failedColumn = new QVBoxLayout(failed);
    failedColumn->addStretch(1);
    error_ = ui::plainLabel(QString(), failed);
    error_->setAlignment(Qt::AlignCenter);
    failedColumn->addWidget(error_);
    retry_ = new QPushButton(QStringLiteral("Retry"), failed);
    // Only asks for the reload; the pages switch when the followed provider changes.
    connect(retry_, &QPushButton::clicked, this, [this] { container_.notifier(barTabWriteOffsProvider).reload(); });
    failedColumn->addWidget(retry_, 0, Qt::AlignCenter);
    failedColumn->addStretch(1);
    body_->insertWidget(Failed, failed);

    auto* empty = new QWidget(body_);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* tick = new QLabel(empty);
    tick->setPixmap(ui::materialIcon(QStringLiteral("check_circle_outline"), QColor(0x2E, 0x7D, 0x32), 48).pixmap(48, 48));
    emptyColumn->addWidget(tick, 0, Qt::AlignCenter);
    QLabel* none = coloured(ui::plainLabel(QStringLiteral("No write-offs recorded"), empty), Qt::gray);
    none->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(none);
    emptyColumn->addStretch(1);
    body_->insertWidget(Empty, empty);

    auto* scroll = new QScrollArea(body_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    listPage_ = new QWidget(scroll);
    rows_ = new QVBoxLayout(listPage_);
    rows_->setContentsMargins(12, 12, 12, 12);
    rows_->setSpacing(8);
    scroll->setWidget(listPage_);
    body_->insertWidget(List, scroll);
    layout->addWidget(body_, 1);

    // Another device may have written tabs off since the list was loaded.
    const bool held = container_.exists(barTabWriteOffsProvider);
    // Whether the provider was already there is asked before this line, because following and
    // reading it may bring it into being. A provider that is new loads by itself, so only one
    // already held is told to reload. The pages must all exist by now, since redraw writes to
    // them.
    ui::follow(this, container_, barTabWriteOffsProvider, [this](const auto&) { redraw(); });
    if (held)
        container_.notifier(barTabWriteOffsProvider).reload();
}

void BarTabWriteOffLogScreen::redraw()
{
    const state::AsyncValue<QList<BarTabWriteOff>> value = container_.read(barTabWriteOffsProvider);
    // An error is tested first, so a failed load shows its message and Retry even if an earlier
    // list is still in the value.
    if (value.hasError()) {
        error_->setText(QStringLiteral("Failed to load write-offs: ") + value.error());
        body_->setCurrentIndex(Failed);
        return;
    }
    if (!value.isData()) {
        // With no value yet the busy bar is shown. When a reload runs over an earlier value the
        // current page stays, so the list does not flicker away and back.
        if (!value.hasValue())
            body_->setCurrentIndex(Loading);
        return;
    }
    const QList<BarTabWriteOff>& all = *value.valueOrNull();
    if (all.isEmpty()) {
        body_->setCurrentIndex(Empty);
        return;
    }
    // The old cards go only once there are new ones to show. On the failed and empty pages they
    // stay in the hidden list page until the next rebuild.
    clearRows(rows_);
    QList<BarTabWriteOff> open;
    QList<BarTabWriteOff> reinstated;
    // Splits the list in one pass and keeps the provider's order within each half. A status other
    // than writtenOff goes to the second list.
    for (const BarTabWriteOff& writeOff : all)
        (writeOff.status == WriteOffStatus::writtenOff ? open : reinstated).append(writeOff);
    // Adds a heading with its count and then the cards. An empty list adds nothing, so three open
    // write-offs and none reinstated give just "Written off (3)" and its cards.
    const auto section = [&](const QString& title, const QList<BarTabWriteOff>& list, const QColor& colour) {
        if (list.isEmpty())
            return;
        QLabel* heading = coloured(ui::boldPlainLabel(QStringLiteral("%1 (%2)").arg(title).arg(list.size()), listPage_), colour);
        heading->setObjectName(QStringLiteral("writeOffSection"));
        rows_->addWidget(heading);
        for (const BarTabWriteOff& writeOff : list)
            rows_->addWidget(card(writeOff, listPage_));
    };
    section(QStringLiteral("Written off"), open, kOrange);
    section(QStringLiteral("Reinstated"), reinstated, Qt::gray);
    // Takes up the spare height, so a few cards stay at the top instead of spreading down the
    // page.
    rows_->addStretch(1);
    body_->setCurrentIndex(List);
}

QWidget* BarTabWriteOffLogScreen::card(const BarTabWriteOff& writeOff, QWidget* parent)
{
    const bool reinstated = writeOff.status == WriteOffStatus::reinstated;
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("writeOffTile"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    QPalette surface = frame->palette();
    // Despite its name this is the normal text colour on an open write-off; it is dimmer only on a
    // reinstated one.
    const QColor muted = reinstated ? surface.color(QPalette::PlaceholderText) : surface.color(QPalette::WindowText);
    if (reinstated)
        surface.setColor(QPalette::Window, surface.color(QPalette::AlternateBase));
    frame->setPalette(surface);
    auto* column = new QVBoxLayout(frame);

    auto* top = new QHBoxLayout;
    top->addWidget(coloured(ui::boldPlainLabel(writeOff.tabName, frame), muted), 1);
    if (reinstated) {
        auto* undo = new QLabel(frame);
        undo->setPixmap(ui::materialIcon(QStringLiteral("undo"), muted, 16).pixmap(16, 16));
        top->addWidget(undo);
        top->addWidget(coloured(ui::plainLabel(QStringLiteral("Reinstated"), frame), muted));
    }
    top->addWidget(coloured(ui::plainLabel(money::total(pence::fromPounds(writeOff.totalPrice)), frame), muted));
    column->addLayout(top);

    // The reason stands out in orange while the tab is still written off, and fades with the rest
    // of the card once it is reinstated.
    QLabel* reason = coloured(ui::plainLabel(reasonText(writeOff), frame), reinstated ? muted : kOrange);
    reason->setObjectName(QStringLiteral("writeOffReason"));
    column->addWidget(reason);

    auto* lines = new QWidget(frame);
    auto* flow = new ui::FlowLayout(lines);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const WriteOffLineItem& line : writeOff.lineItems) {
        // Each item is a label that does not wrap, so the flow layout moves "2× Title" to the next
        // row whole instead of breaking it.
        QLabel* item = coloured(ui::plainLabel(QStringLiteral("%1\u00D7 %2").arg(line.quantity).arg(line.title), lines), muted);
        QFont small = item->font();
        // Scales the label's own font, so a 10 pt font becomes 8.5 pt and larger base fonts keep
        // the same proportion.
        small.setPointSizeF(small.pointSizeF() * 0.85);
        item->setFont(small);
        item->setWordWrap(false);
        flow->addWidget(item);
    }
    column->addWidget(lines);
    // The time is converted to the device's time zone for display.
    column->addWidget(
        coloured(ui::plainLabel(writeOff.writtenOffAt.toLocalTime().toString(QStringLiteral("dd MMM yyyy HH:mm")), frame), muted));

    // Only an open write-off gets the button, so a reinstated one cannot be reinstated again from
    // here.
    if (!reinstated) {
        auto* button = new QPushButton(ui::materialIcon(QStringLiteral("undo"), kOrange, 18), QStringLiteral("Reinstate"), frame);
        button->setObjectName(QStringLiteral("reinstateButton"));
        // Captures a copy, because the list this write-off came from is gone by the time the
        // button is clicked.
        connect(button, &QPushButton::clicked, this, [this, writeOff] { askToReinstate(writeOff); });
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    return frame;
}

void BarTabWriteOffLogScreen::askToReinstate(const BarTabWriteOff& writeOff)
{
    // The answer may come after the screen has closed or the cards were rebuilt, so the callback
    // holds a guarded pointer and its own copy of the write-off.
    const QPointer<BarTabWriteOffLogScreen> self(this);
    ui::confirmAction(this, QStringLiteral("Reinstate tab?"),
        u'"' + writeOff.tabName + QStringLiteral("\" will be recreated as an open bar tab with all its original items."),
        QStringLiteral("Reinstate"), [self, writeOff] {
            if (self)
                platform::startDetached(self->reinstate(writeOff), QStringLiteral("bar-tab-reinstate"));
        });
}

QCoro::Task<> BarTabWriteOffLogScreen::reinstate(BarTabWriteOff writeOff)
{
    const QPointer<BarTabWriteOffLogScreen> self(this);
    QString failure;
    try {
        // The write-off is taken by value because the coroutine runs on after its caller returns,
        // and the tab's name is still needed for the message.
        co_await container_.notifier(barTabWriteOffsProvider).reinstate(writeOff.id);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    // The reinstatement may finish after the screen is gone; it then ends without a message.
    if (!self)
        co_return;
    if (failure.isEmpty())
        ui::showTransientMessage(self, u'"' + writeOff.tabName + QStringLiteral("\" reinstated"), ui::MessageTone::Success);
    else
        ui::showTransientMessage(self, QStringLiteral("Failed to reinstate: ") + failure, ui::MessageTone::Error);
}

} // namespace ravelin::bar
