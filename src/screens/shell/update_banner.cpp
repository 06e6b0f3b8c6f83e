/*
 * Presents the update state either as a coloured bar or, for a forced update that can be installed
 * here, as a dialog that cannot be dismissed. Each state arrives in present(), which stores it and
 * then hides the bar, fills it through showBar(), or schedules the dialog. Bar and dialog buttons
 * start the same performUpdate() on the update service and do not touch the display; progress and
 * errors come back as new states. Once created, the dialog follows the provider on its own.
 */
#include "screens/shell/update_banner.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "state/provider_container.h"
#include "update_checker/update_providers.h"
#include "update_checker/version_taps.h"
#include "widgets/provider_follow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ravelin::ui {

namespace {

const QColor kErrorFill(0xC6, 0x28, 0x28);
const QColor kInfoFill(0x15, 0x65, 0xC0);

QString percentText(double progress) { return QString::number(wholePercent(progress)) + u'%'; }

// Neither a click outside it, Escape nor closing the window dismisses it.
class ForcedUpdateDialog : public QDialog {
public:
    using QDialog::QDialog;

    // QDialog routes Escape through reject(), so an empty override leaves the key without effect.
    void reject() override {}

protected:
    // Ignoring the event keeps the dialog open when the window system asks it to close.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

UpdateBanner::UpdateBanner(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      icon_(new QLabel(this)),
      message_(new QLabel(this)),
      action_(new QPushButton(this)),
      progress_(new QLabel(this)),
      byHand_(new QLabel(kByHandAction, this))
{
    setObjectName(QStringLiteral("updateBanner"));
    // Needed for the fill: showBar() sets the palette's Window colour, which a child widget does
    // not paint by itself.
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->addWidget(icon_);
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setObjectName(QStringLiteral("updateMessage"));
    row->addWidget(message_, 1);
    action_->setObjectName(QStringLiteral("updateAction"));
    action_->setFlat(true);
    action_->setCursor(Qt::PointingHandCursor);
    progress_->setObjectName(QStringLiteral("updateProgress"));
    byHand_->setObjectName(QStringLiteral("updateByHand"));
    for (QWidget* white : {static_cast<QWidget*>(message_), static_cast<QWidget*>(progress_),
             static_cast<QWidget*>(byHand_), static_cast<QWidget*>(action_)}) {
        QFont f = white->font();
        f.setPointSize(14);
        f.setBold(white == action_ || white == byHand_);
        white->setFont(f);
        white->setStyleSheet(QStringLiteral("color: white; background: transparent; border: none;"));
    }
    row->addWidget(progress_);
    row->addWidget(byHand_);
    row->addWidget(action_);
    // Serves both "Update" and "Retry", as just the button's text differs. The service is read at
    // the click, not when the banner is built.
    connect(action_, &QPushButton::clicked, this, [this] {
        platform::startDetached(container_.read(updateServiceProvider)->performUpdate(), QStringLiteral("update"));
    });
    // Hidden before following starts, so that this call cannot undo what present() shows.
    hide();
    follow(this, container_, updateStateProvider, [this](const UpdateState& state) { present(state); });
}

void UpdateBanner::present(const UpdateState& state)
{
    // Stored first, because maybeShowForcedDialog() runs later and judges by the state held then.
    state_ = state;
    if (state.status == UpdateStatus::upToDate) {
        hide();
        return;
    }
    // A forced update that has to be installed by hand does not match and goes on to the bar,
    // since a dialog with an install button would be of no use.
    if (state.forced && state.canInstall) {
        hide();
        // Put off to the event loop, so the dialog is not opened in the middle of a state
        // notification, and window() is looked up only then.
        QTimer::singleShot(0, this, &UpdateBanner::maybeShowForcedDialog);
        return;
    }
    showBar(state);
}

void UpdateBanner::showBar(const UpdateState& state)
{
    const bool failed = state.error.has_value();
    // An error text takes precedence over the other messages, including the by-hand ones.
    QString text = failed ? *state.error : kAvailable;
    if (!state.canInstall && !failed)
        text = state.forced ? kRequiredByHand : kAvailableByHand;
    message_->setText(text);
    // Red marks a failure or a required update the user must install by hand; other states are
    // blue. Forced without canInstall and without an error thus gives the required-by-hand text on
    // red.
    const QColor fill = failed || (state.forced && !state.canInstall) ? kErrorFill : kInfoFill;
    QPalette p = palette();
    p.setColor(QPalette::Window, fill);
    setPalette(p);
    // Drawn at the widget's current pixel ratio, so the icon stays sharp on scaled screens.
    icon_->setPixmap(materialPixmap(failed ? QStringLiteral("error") : QStringLiteral("system_update"), 18, Qt::white,
        devicePixelRatioF()));

    const bool downloading = state.progress.has_value();
    progress_->setVisible(downloading);
    if (downloading)
        progress_->setText(QStringLiteral("⟳ ") + percentText(*state.progress));
    byHand_->setVisible(!state.canInstall);
    // During a download the percentage stands in for the button, so a second update cannot be
    // started from the bar. Without canInstall the by-hand label takes its place.
    action_->setVisible(state.canInstall && !downloading);
    action_->setText(failed ? QStringLiteral("Retry") : QStringLiteral("Update"));
    QWidget::show();
}

void UpdateBanner::maybeShowForcedDialog()
{
    // Several states can arrive before or after the dialog opens, each queuing a call, so an
    // existing dialog ends the matter. The other tests catch a state that changed while the call
    // was waiting.
    if (forcedDialog_ || !state_.forced || !state_.canInstall || state_.status == UpdateStatus::upToDate)
        return;
    auto* dialog = new ForcedUpdateDialog(window());
    dialog->setObjectName(QStringLiteral("forcedUpdateDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    // With customised hints just the title is asked for, which leaves the close button off the
    // title bar.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setWindowTitle(QStringLiteral("Update required"));
    auto* column = new QVBoxLayout(dialog);
    auto* title = new QLabel(QStringLiteral("Update required"), dialog);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);
    column->addWidget(title);
    column->addWidget(new QLabel(QStringLiteral("This version is no longer supported. Please update to continue."), dialog));
    auto* update = new QPushButton(QStringLiteral("Update"), dialog);
    update->setObjectName(QStringLiteral("forcedUpdateButton"));
    update->setDefault(true);
    auto* downloading = new QLabel(dialog);
    downloading->setObjectName(QStringLiteral("forcedUpdateProgress"));
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(downloading);
    actions->addWidget(update);
    column->addLayout(actions);
    connect(update, &QPushButton::clicked, this, [this] {
        platform::startDetached(container_.read(updateServiceProvider)->performUpdate(), QStringLiteral("update"));
    });
    // Swaps button and percentage as the bar does: the button is hidden while progress is present
    // and returns when it is absent, for example to try again.
    const auto showProgress = [update, downloading](const UpdateState& state) {
        update->setVisible(!state.progress);
        downloading->setVisible(state.progress.has_value());
        if (state.progress)
            downloading->setText(QStringLiteral("Downloading… ") + percentText(*state.progress));
    };
    // Tied to the dialog rather than the banner, because the lambda holds plain pointers to the
    // dialog's children.
    follow(dialog, container_, updateStateProvider, showProgress);
    // Remembered so that later states do not open a second dialog.
    forcedDialog_ = dialog;
    // open() returns immediately, so state changes keep reaching the dialog while it is up.
    dialog->open();
}

} // namespace ravelin::ui
