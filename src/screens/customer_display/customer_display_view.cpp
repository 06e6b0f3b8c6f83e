/*
 * Chooses what the customer sees from the till's last session and its age, then updates or
 * replaces the view on screen. New sessions and a repeating timer both end in refresh(), which
 * gets the mode from displayModeFor(), tracks how long the welcome has lasted, and either feeds
 * the current view or swaps it through present(). Branding goes straight to the current view
 * without a new choice. The screen saver moves on a timer of its own, taken from the same factory.
 */
#include "screens/customer_display/customer_display_view.h"

#include "design/widgets/material_icon.h"
#include "screens/customer_display/display_sale_views.h"
#include "widgets/discard_later.h"
#include "widgets/plain_label.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

constexpr int kWelcomeLogoHeight = 160;
constexpr int kSaverLogoHeight = 120;

// The width follows the logo's proportions: 400 by 200 at height 160 becomes 320 by 160.
QPixmap roundedLogo(const QImage& logo, int height)
{
    const QImage scaled = logo.scaledToHeight(height, Qt::SmoothTransformation);
    QPixmap out(scaled.size());
    // A new pixmap's pixels are undefined, and the corners outside the clip are never painted, so
    // they must be cleared first.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), scaled.size()), 16, 16);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, scaled);
    return out;
}

// Multiplies the size in points, so the label's font must be sized in points, not pixels: 10
// points at 2.6 give 26.
QLabel* scaledFont(QLabel* label, double scale, bool bold)
{
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

// The status picks the mode and its own time limit may lower it, one step only. A payment last
// written 150 seconds ago is past its 120 and shows as selling; it is not tested against the
// selling limit as well. A paid sale of 70 seconds is past its 60 and gives the welcome.
DisplayMode displayModeFor(const std::optional<PosLiveSession>& session, const QDateTime& now)
{
    if (!session)
        return DisplayMode::welcome;
    switch (session->status) {
    case PosLiveStatus::idle:
        return DisplayMode::welcome;
    case PosLiveStatus::paid:
        return session->isStale(kPaidStaleSeconds, now) ? DisplayMode::welcome : DisplayMode::paid;
    case PosLiveStatus::payment:
        return session->isStale(kPaymentStaleSeconds, now) ? DisplayMode::selling : DisplayMode::payment;
    case PosLiveStatus::selling:
        return session->isStale(kSellingStaleSeconds, now) ? DisplayMode::welcome : DisplayMode::selling;
    }
    // Reached only by a status value outside the cases above.
    return DisplayMode::welcome;
}

WelcomeView::WelcomeView(const PosDisplayBranding& branding, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("welcomeView"));
    // A QWidget subclass does not paint a style sheet's background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(16);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("welcomePicture"));
    picture_->setAlignment(Qt::AlignCenter);
    column->addWidget(picture_);
    name_ = scaledFont(ui::plainLabel(QString(), this), 2.6, true);
    name_->setObjectName(QStringLiteral("shopName"));
    name_->setAlignment(Qt::AlignCenter);
    column->addWidget(name_);
    QLabel* welcome = scaledFont(ui::plainLabel(QStringLiteral("Welcome"), this), 1.6, false);
    welcome->setObjectName(QStringLiteral("welcome"));
    welcome->setAlignment(Qt::AlignCenter);
    welcome->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 217);"));
    column->addWidget(welcome);
    // Comes last because it fills both the picture and the name label, which must exist by then.
    setBranding(branding);
}

void WelcomeView::setBranding(const PosDisplayBranding& branding)
{
    // The sheet is replaced as a whole, so the shop name's colour has to be repeated with each new
    // background. It reaches the label through its object name.
    setStyleSheet(QStringLiteral("#welcomeView { background: %1; } #shopName { color: white; }")
                      .arg(branding.primaryColor.name(QColor::HexRgb)));
    if (branding.logo)
        picture_->setPixmap(roundedLogo(*branding.logo, kWelcomeLogoHeight));
    else
        picture_->setPixmap(
            ui::materialPixmap(QStringLiteral("storefront"), 120, QColor(255, 255, 255, 230), devicePixelRatioF()));
    name_->setText(branding.shopName);
}

ScreenSaverView::ScreenSaverView(
    const PosDisplayBranding& branding, const platform::OneShotTimerFactory& timers, QWidget* parent)
    : QWidget(parent), timer_(timers())
{
    setObjectName(QStringLiteral("screenSaverView"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#screenSaverView { background: black; }"));
    content_ = new QLabel(this);
    content_->setObjectName(QStringLiteral("screenSaverContent"));
    // A shop name containing markup characters is shown literally.
    content_->setTextFormat(Qt::PlainText);
    setBranding(branding);
    schedule();
}

void ScreenSaverView::setBranding(const PosDisplayBranding& branding)
{
    if (branding.logo) {
        content_->setPixmap(QPixmap::fromImage(branding.logo->scaledToHeight(kSaverLogoHeight, Qt::SmoothTransformation)));
        auto* half = new QGraphicsOpacityEffect(content_);
        half->setOpacity(0.5);
        // The label owns the effect and deletes the one it had, so repeated branding changes do
        // not pile effects up. The text branch removes it and dims through the colour's alpha
        // instead.
        content_->setGraphicsEffect(half);
    } else {
        content_->setGraphicsEffect(nullptr);
        content_->setPixmap({});
        content_->setText(branding.shopName);
        QFont font = content_->font();
        font.setPixelSize(34);
        font.setBold(true);
        content_->setFont(font);
        content_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 90);"));
    }
    // The position is computed from the label's size, so the size must be settled before place().
    content_->adjustSize();
    place();
}

void ScreenSaverView::schedule()
{
    // A one-shot timer, re-armed after each step, keeps the drift going.
    timer_->start(kTick, [this] {
        tick();
        schedule();
    });
}

void ScreenSaverView::tick()
{
    // Overshoot is clamped before turning, so a position stays within 0 to kWhole. From 1,500, x
    // reaches 10,012 on tick 532, is set to 10,000 and turns after about 21 seconds; y starts at
    // 2,000 and lands exactly on 10,000 after 500 ticks, or 20 seconds.
    const auto move = [](int& at, int& direction) {
        at += kStep * direction;
        if (at <= 0) {
            at = 0;
            direction = 1;
        } else if (at >= kWhole) {
            at = kWhole;
            direction = -1;
        }
    };
    move(x_, dx_);
    move(y_, dy_);
    place();
}

void ScreenSaverView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void ScreenSaverView::place()
{
    // The fraction applies to the room left beside the content, so at 1 the content touches the
    // far edge. A window 1000 wide with content 200 wide leaves 800, and the starting 0.15 puts it
    // at 120.
    const QSize room = size() - content_->size();
    content_->move(int(room.width() * x()), int(room.height() * y()));
}

// Members are initialised in declaration order, so clock_ is ready when refresh_ takes its timer
// from it. The thumbnails are borrowed and must outlive the views that use them.
CustomerDisplayView::CustomerDisplayView(PosDisplayBranding branding, DisplayClock clock, ProductThumbnails* thumbnails,
    std::function<void(const QString&)> onCustomerEmail, std::function<void()> onRequestPrint, QWidget* parent)
    : QWidget(parent)
    , branding_(std::move(branding))
    , clock_(std::move(clock))
    , thumbnails_(thumbnails)
    , onCustomerEmail_(std::move(onCustomerEmail))
    , onRequestPrint_(std::move(onRequestPrint))
    , refresh_(clock_.timers())
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("customerDisplayView"));
    layout_->setContentsMargins(0, 0, 0, 0);
    // With no session yet this puts up the welcome view, so the widget is never without content.
    refresh();
    scheduleRefresh();
}

CustomerDisplayView::~CustomerDisplayView() { refresh_->cancel(); }

// A till that falls silent sends no new session, so only this timer notices that one has aged. A
// change of view can thus come up to one interval after its limit.
void CustomerDisplayView::scheduleRefresh()
{
    refresh_->start(kRefresh, [this] {
        refresh();
        scheduleRefresh();
    });
}

void CustomerDisplayView::setSession(const std::optional<PosLiveSession>& session)
{
    session_ = session;
    refresh();
}

void CustomerDisplayView::setBranding(const PosDisplayBranding& branding)
{
    if (branding == branding_)
        return;
    branding_ = branding;
    // Each view kind needs its own branch here; one left out would keep the old branding until it
    // is replaced.
    if (auto* view = qobject_cast<WelcomeView*>(current_))
        view->setBranding(branding_);
    else if (auto* saver = qobject_cast<ScreenSaverView*>(current_))
        saver->setBranding(branding_);
    else if (auto* selling = qobject_cast<SellingView*>(current_))
        selling->setBranding(branding_);
    else if (auto* payment = qobject_cast<PaymentView*>(current_))
        payment->setBranding(branding_);
    else if (auto* paid = qobject_cast<PaidView*>(current_))
        paid->setBranding(branding_);
}

void CustomerDisplayView::refresh()
{
    const QDateTime now = clock_.now();
    const DisplayMode mode = displayModeFor(session_, now);
    if (mode == DisplayMode::welcome) {
        // Only the first refresh of a welcome stretch sets the start; later ones keep it, and any
        // other mode clears it. A sale in between therefore restarts the wait for the screen
        // saver.
        if (!welcomeSince_)
            welcomeSince_ = now;
    } else {
        welcomeSince_.reset();
    }
    // The mode is tested first because welcomeSince_ holds a value only in welcome mode. A welcome
    // begun at 12:00:00 turns into the screen saver at the first refresh from 12:05:00 on.
    const bool saver = mode == DisplayMode::welcome && welcomeSince_->secsTo(now) >= kScreenSaverAfterSeconds;
    // The sale's id counts only outside the welcome: a new id there leaves the welcome or the
    // drifting saver alone, while a new sale in selling mode gets a fresh view, without the
    // previous customer's typing.
    const std::optional<QString> sale = session_ ? session_->sessionId : std::nullopt;
    // The view on screen stays, updated, while the mode and the sale stay.
    const bool same = current_ && mode == mode_ && saver == screenSaver_ && (mode == DisplayMode::welcome || sale == shownSession_);
    // Stored only after the comparison, which needs the values of the view still on screen.
    mode_ = mode;
    screenSaver_ = saver;
    shownSession_ = sale;
    if (same) {
        // Any mode but welcome implies a session, so reading it here is valid. The welcome and
        // screen saver views match none of the casts and stay untouched.
        if (auto* selling = qobject_cast<SellingView*>(current_))
            selling->setSession(*session_);
        else if (auto* payment = qobject_cast<PaymentView*>(current_))
            payment->setSession(*session_);
        else if (auto* paid = qobject_cast<PaidView*>(current_))
            paid->setSession(*session_);
        return;
    }
    switch (mode) {
    case DisplayMode::welcome:
        if (saver)
            present(new ScreenSaverView(branding_, clock_.timers, this));
        else
            present(new WelcomeView(branding_, this));
        break;
    case DisplayMode::selling:
        present(new SellingView(*session_, branding_, thumbnails_, onCustomerEmail_, this));
        break;
    case DisplayMode::payment:
        present(new PaymentView(*session_, branding_, this));
        break;
    case DisplayMode::paid:
        present(new PaidView(*session_, branding_, onRequestPrint_, this));
        break;
    }
}

void CustomerDisplayView::present(QWidget* view)
{
    // The old view may be the one whose callback led here, so its removal is deferred while the
    // new view takes its place in the layout.
    ui::discardLater(current_);
    current_ = view;
    layout_->addWidget(view);
}

} // namespace ravelin::pos
