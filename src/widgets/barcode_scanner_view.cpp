/*
 * Shows a shared camera's picture in a rounded black box and hands scanned codes to the caller. A
 * view claims the camera from its owner when its tab gains focus and releases it when focus goes
 * or the view is destroyed. Detections pass a filter that drops quick repeats before the beep and
 * the callback. A new revision of the owner leads to redraw, which places or gives up the preview
 * and chooses the panels over it. Claiming and restarting are coroutines that the view may not
 * outlive, so they check a guarded pointer after their waits.
 */
#include "widgets/barcode_scanner_view.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/alert_sound_provider.h"
#include "providers/device_providers.h"
#include "services/alert_sound_service.h"
#include "state/provider_container.h"
#include "widgets/clamped_label.h"
#include "widgets/code_capture/camera_owner.h"
#include "widgets/progress_ring.h"
#include "widgets/tab_focus.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace ravelin::ui {

namespace {

// The black box with rounded corners the camera picture fills; every child it is told
// to fill covers it whenever it is resized.
class CameraBox : public QWidget {
public:
    explicit CameraBox(QWidget* parent) : QWidget(parent) {}

    void fillWith(QWidget* child)
    {
        fills_.append(child);
        child->setGeometry(rect());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(box, Qt::black);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        for (const QPointer<QWidget>& child : fills_) {
            // The preview moves from view to view, so an entry may be deleted or sit in another
            // box by now; it is sized just while it is a child of this one.
            if (child && child->parentWidget() == this)
                child->setGeometry(rect());
        }
    }

private:
    QList<QPointer<QWidget>> fills_;
};

// The aiming frame: 60 % of the box's width, 35 % of its height, a light border.
class AimingFrame : public QWidget {
public:
    explicit AimingFrame(QWidget* parent) : QWidget(parent)
    {
        // The frame's widget covers the whole box and lies above the failure panels, so without
        // this it would take the clicks meant for their buttons.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 200), 2));
        // In a box of 400 × 200 the frame is 240 × 70 with its corner at (80, 65).
        const QSizeF frame(width() * 0.6, height() * 0.35);
        painter.drawRoundedRect(
            QRectF(QPointF((width() - frame.width()) / 2, (height() - frame.height()) / 2), frame), 12, 12);
    }
};

QLabel* scannerPanelText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: white;"));
    return label;
}

// A centred panel over the picture: a camera-off icon, a heading, the caller's extra
// line and a button with a refresh icon.
QWidget* scannerFailurePanel(const QString& heading, QWidget* extra, const QString& button,
    const std::function<void()>& onButton, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    auto* column = new QVBoxLayout(panel);
    column->addStretch(1);
    auto* icon = new QLabel(panel);
    icon->setPixmap(materialIcon(QStringLiteral("videocam_off"), Qt::white, 32).pixmap(32, 32));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    column->addWidget(scannerPanelText(heading, panel));
    // The layout moves the extra widget into this panel, whatever parent it was made with, so the
    // two show and hide together.
    if (extra)
        column->addWidget(extra);
    auto* retry = new QPushButton(materialIcon(QStringLiteral("refresh"), Qt::black, 18), button, panel);
    // Push buttons in a dialog are auto-default; without this, Enter could press this one instead
    // of the dialog's own.
    retry->setAutoDefault(false);
    QObject::connect(retry, &QPushButton::clicked, panel, onButton);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return panel;
}

} // namespace

BarcodeScannerView::Services BarcodeScannerView::servicesOf(state::ProviderContainer& container)
{
    return {container.read(cameraOwnerProvider), container.read(alertSoundServiceProvider),
        container.read(elapsedClockProvider)};
}

BarcodeScannerView::BarcodeScannerView(Options options, Services services, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), services_(std::move(services))
{
    setObjectName(QStringLiteral("barcodeScannerView"));
    if (options_.height)
        setFixedHeight(*options_.height);
    const auto restart = [this] { platform::startDetached(restartCamera(), QStringLiteral("camera restart")); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* box = new CameraBox(this);
    // Held as a plain QWidget, but placePreview casts it back, so it must stay a CameraBox.
    picture_ = box;
    column->addWidget(picture_, 1);

    spinner_ = new ProgressRing(24, Qt::white, picture_);
    // The layout moves the ring into this holder, which fills the box so that the ring is centred.
    // That is why redraw reaches the holder as the ring's parent.
    auto* spinnerHolder = new QWidget(picture_);
    auto* spinnerRow = new QHBoxLayout(spinnerHolder);
    spinnerRow->addWidget(spinner_, 0, Qt::AlignCenter);
    box->fillWith(spinnerHolder);
    spinner_->setObjectName(QStringLiteral("cameraWaiting"));

    previewFailure_ = scannerFailurePanel(QStringLiteral("Camera unavailable"), nullptr,
        QStringLiteral("Restart camera"), restart, picture_);
    previewFailure_->setObjectName(QStringLiteral("cameraUnavailable"));
    box->fillWith(previewFailure_);
    startFailureText_ = new ClampedLabel(QString(), 3, picture_);
    startFailureText_->setAlignment(Qt::AlignCenter);
    startFailureText_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 200); font-size: 11px;"));
    startFailure_ = scannerFailurePanel(
        QStringLiteral("Camera would not start"), startFailureText_, QStringLiteral("Retry"), restart, picture_);
    startFailure_->setObjectName(QStringLiteral("cameraWouldNotStart"));
    box->fillWith(startFailure_);
    if (options_.aimingFrame) {
        frame_ = new AimingFrame(picture_);
        box->fillWith(frame_);
    }

    // The refresh button is part of this bar, so a view with neither a hint nor a close action has
    // none.
    if (!options_.hint.isEmpty() || options_.onClose) {
        auto* bar = new QWidget(picture_);
        bar->setObjectName(QStringLiteral("scannerTopBar"));
        bar->setAutoFillBackground(true);
        QPalette dark = bar->palette();
        dark.setColor(QPalette::Window, QColor(0, 0, 0, 160));
        dark.setColor(QPalette::WindowText, Qt::white);
        bar->setPalette(dark);
        auto* row = new QHBoxLayout(bar);
        auto* icon = new QLabel(bar);
        icon->setPixmap(materialIcon(QStringLiteral("qr_code_scanner"), Qt::white, 18).pixmap(18, 18));
        row->addWidget(icon);
        auto* hint = new QLabel(options_.hint, bar);
        // A caller's hint that looks like markup is shown as it stands.
        hint->setTextFormat(Qt::PlainText);
        hint->setWordWrap(true);
        row->addWidget(hint, 1);
        refresh_ = new QPushButton(materialIcon(QStringLiteral("refresh"), Qt::white, 18), QString(), bar);
        refresh_->setObjectName(QStringLiteral("scannerRefresh"));
        refresh_->setFlat(true);
        refresh_->setAutoDefault(false);
        connect(refresh_, &QPushButton::clicked, this, restart);
        row->addWidget(refresh_);
        if (options_.onClose) {
            close_ = new QPushButton(QStringLiteral("×"), bar);
            close_->setObjectName(QStringLiteral("scannerClose"));
            close_->setFlat(true);
            close_->setAutoDefault(false);
            connect(close_, &QPushButton::clicked, this, [this] { options_.onClose(); });
            row->addWidget(close_);
        }
        // This layout holds just the bar, kept at the top by the stretch; the box itself sizes the
        // panels, the frame and the preview.
        auto* barColumn = new QVBoxLayout(picture_);
        barColumn->setContentsMargins(0, 0, 0, 0);
        barColumn->addWidget(bar);
        barColumn->addStretch(1);
    }

    connect(services_.owner.get(), &CameraOwner::revisionChanged, this, &BarcodeScannerView::redraw);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &BarcodeScannerView::onLifecycle);
    // The owner may already have a scanner or an error, so the first state is drawn now instead of
    // at its next revision.
    redraw();
}

BarcodeScannerView::~BarcodeScannerView()
{
    // The preview belongs to the scanner: the next holder shows it.
    if (preview_ && preview_->parentWidget() == picture_) {
        preview_->hide();
        // The base destructor deletes the children still in the box, so the preview has to be out
        // of it before then.
        preview_->setParent(nullptr);
    }
    platform::startDetached(services_.owner->release(this), QStringLiteral("camera release"));
}

bool BarcodeScannerView::isHolder() const { return services_.owner->holder() == this; }

void BarcodeScannerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The view may have been moved to another tab since it was last shown, so the enclosing tab is
    // looked up again before its focus is read.
    followTab();
    readFocus();
}

void BarcodeScannerView::followTab()
{
    TabFocus* tab = TabFocus::enclosing(this);
    if (tab == followedTab_)
        return;
    if (followedTab_)
        disconnect(followedTab_, nullptr, this, nullptr);
    followedTab_ = tab;
    if (tab)
        connect(tab, &TabFocus::focusChanged, this, &BarcodeScannerView::readFocus);
}

// Claim and release both wait for the event loop and check active_ again there. Focus lost and
// regained before the timer runs therefore keeps the camera, and focus gained and lost again makes
// no claim.
void BarcodeScannerView::readFocus()
{
    active_ = TabFocus::of(this);
    if (active_ && !isHolder()) {
        QTimer::singleShot(0, this, [this] {
            if (active_ && !isHolder()) {
                retries_ = 0;
                platform::startDetached(acquire(), QStringLiteral("camera claim"));
            }
        });
    } else if (!active_) {
        QTimer::singleShot(0, this, [this] {
            if (!active_)
                platform::startDetached(services_.owner->release(this), QStringLiteral("camera release"));
        });
    }
    redraw();
}

// Claims the camera, trying again just for failures whose message holds controllerNotAttached;
// another failure ends the attempt. acquiring_ lets one loop run at a time, while retries_ is a
// member so that a restart or a return to the tab gives a loop already running a fresh allowance.
QCoro::Task<> BarcodeScannerView::acquire()
{
    if (acquiring_)
        co_return;
    acquiring_ = true;
    QPointer self(this);
    // Keeps the owner alive through the waits, since services_ goes with the view.
    const std::shared_ptr<CameraOwner> owner = services_.owner;
    while (self && active_ && retries_ < kMostClaims) {
        try {
            // A QCoro task starts running when it is called, so the view may already be the holder
            // when redraw runs, before the claim is awaited.
            QCoro::Task<> claiming = owner->claim(this, [self](const Detection& detection) {
                if (self)
                    self->onDetect(detection);
            });
            // The holder shows the preview: the scanner waits for it to start.
            redraw();
            co_await std::move(claiming);
            if (self)
                retries_ = 0;
            break;
        } catch (const std::exception& failure) {
            if (!self || !errorMessage(failure).contains(QLatin1String("controllerNotAttached")))
                break;
        }
        ++retries_;
        // Counting from 0, the waits are one step, then two, then three. The loop condition checks
        // self first, as the view may be gone after the sleep.
        co_await owner->sleep(std::chrono::milliseconds(retries_ * kClaimRetryStepMs));
    }
    if (self)
        acquiring_ = false;
}

void BarcodeScannerView::onDetect(const Detection& detection)
{
    // A detection can still arrive after focus has gone. The first code of a detection is the one
    // used; further ones are ignored.
    if (!active_ || detection.isEmpty() || !detection.first().rawText)
        return;
    const QString code = detection.first().rawText->trimmed();
    if (code.isEmpty())
        return;
    const qint64 now = services_.elapsedMs();
    // With a window of 2000 ms, a code taken at 1000 is dropped at 2900 and taken again at 3000. A
    // dropped repeat does not move lastAt_, so a code held in view comes through once a window. A
    // different code passes at once.
    if (lastCode_ == code && lastAt_ && now - *lastAt_ < options_.repeatWindowMs)
        return;
    // Stored before onCode runs, so that a callback calling rejectScan or bumpDedupe has the last
    // word.
    lastCode_ = code;
    lastAt_ = now;
    services_.sounds->playScanBeep();
    if (options_.onCode)
        options_.onCode(code);
}

// Starts the window again for the last code: taken at 1000 with a window of 2000 ms and bumped at
// 2500, it is dropped until 4500.
void BarcodeScannerView::bumpDedupe() { lastAt_ = services_.elapsedMs(); }

QCoro::Task<> BarcodeScannerView::rejectScan(QString code)
{
    services_.sounds->playScanRejected();
    // Forgetting the code lets it be scanned again at once. If another code has been taken since,
    // that one keeps its window.
    if (lastCode_ == code)
        lastCode_.reset();
    if (active_)
        co_await services_.owner->rearm(this);
}

QCoro::Task<> BarcodeScannerView::restartCamera()
{
    QPointer self(this);
    const std::shared_ptr<CameraOwner> owner = services_.owner;
    retries_ = 0;
    // An active view that lost the camera claims it before the restart; the claim can outlast the
    // view, hence the check that follows.
    if (!isHolder() && active_)
        co_await acquire();
    if (self)
        co_await owner->restart(this);
}

void BarcodeScannerView::onLifecycle(Qt::ApplicationState state)
{
    // Views in other tabs stay out of it, so they neither restart nor pause the camera. Inactive,
    // hidden and suspended all count as a pause.
    if (!active_)
        return;
    if (state == Qt::ApplicationActive) {
        retries_ = 0;
        platform::startDetached(restartCamera(), QStringLiteral("camera restart"));
    } else {
        platform::startDetached(services_.owner->pause(this), QStringLiteral("camera pause"));
    }
}

void BarcodeScannerView::redraw()
{
    CameraScanner* scanner = services_.owner->controller();
    // The owner's scanner can change between calls. Dropping the old connection first keeps the
    // view listening to one scanner at most, and comparing with watched_ avoids connecting again
    // at each redraw.
    if (scanner != watched_) {
        disconnect(previewFailed_);
        watched_ = scanner;
        if (scanner)
            previewFailed_ = connect(scanner, &CameraScanner::previewFailed, this, &BarcodeScannerView::redraw);
    }
    placePreview();
    spinner_->parentWidget()->setVisible(!scanner);
    previewFailure_->setVisible(scanner && scanner->previewFailure());
    const std::optional<QString>& error = services_.owner->lastError();
    startFailure_->setVisible(error.has_value());
    if (error)
        startFailureText_->setText(*error);
    // From the bottom: the preview, the panels, the aiming frame, then the top bar and
    // the caller's elements over the picture.
    if (frame_)
        frame_->lower();
    // Each lower puts its widget beneath all its siblings, so the calls run from the top of the
    // wanted order down.
    startFailure_->lower();
    previewFailure_->lower();
    spinner_->parentWidget()->lower();
    if (preview_ && preview_->parentWidget() == picture_)
        preview_->lower();
}

void BarcodeScannerView::placePreview()
{
    CameraScanner* scanner = services_.owner->controller();
    // The preview is shown by the holder alone, and a failed one gives way to the failure panel.
    QWidget* shown = scanner && isHolder() && !scanner->previewFailure() ? scanner->preview() : nullptr;
    // Another view may have taken the preview into its own box already; hiding it then would blank
    // that view's picture.
    if (preview_ && preview_ != shown && preview_->parentWidget() == picture_)
        preview_->hide();
    preview_ = shown;
    if (!shown)
        return;
    if (shown->parentWidget() != picture_) {
        shown->setParent(picture_);
        static_cast<CameraBox*>(picture_)->fillWith(shown);
    }
    shown->setGeometry(picture_->rect());
    // setParent leaves a widget hidden, so a preview taken from another view has to be shown
    // again.
    shown->show();
}

} // namespace ravelin::ui
