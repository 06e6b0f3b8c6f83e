#include "screens/settings/connection_views.h"

#include "screens/settings/settings_controls.h"

#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "services/online_store/shopify_oauth_service.h"
#include "widgets/progress_ring.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::settings {

namespace {

QLabel* iconLabel(const QString& icon, const QColor& colour, int side, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(ui::materialPixmap(icon, side, colour, parent->devicePixelRatioF()));
    label->setFixedSize(side, side);
    return label;
}

QColor dimmed(const QWidget* widget)
{
    QColor colour = widget->palette().color(QPalette::WindowText);
    colour.setAlphaF(0.45);
    return colour;
}

// A rounded box on the window's slightly darker surface.
void frameAsTile(QFrame* frame, const QString& name, int radius, const QColor& border)
{
    frame->setObjectName(name);
    const QColor surface = frame->palette().color(QPalette::Window).darker(104);
    frame->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border:1px solid %3;border-radius:%4px;}")
                             .arg(name, surface.name(), border.name(QColor::HexArgb))
                             .arg(radius));
}

} // namespace

AuthProgressPanel::AuthProgressPanel(QWidget* parent) : QFrame(parent)
{
    frameAsTile(this, QStringLiteral("authProgressPanel"), 10, dimmed(this));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    const QColor primary = palette().color(QPalette::Highlight);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new ui::ProgressRing(16, primary, this));
    QLabel* title = bodyText(QStringLiteral("Connecting to Shopify\u2026"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, primary);
    title->setPalette(titlePalette);
    header->addWidget(title, 1);
    column->addLayout(header);
    column->addSpacing(12);

    const QColor good = statusForeground(StatusTheme{}, StatusTone::good);
    for (const QString& step : ShopifyOAuthService::kProgressSteps) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 3, 0, 3);
        line->setSpacing(10);
        Row row;
        auto* box = new QWidget(this);
        box->setFixedSize(20, 20);
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        row.done = iconLabel(QStringLiteral("check_circle"), good, 18, box);
        row.turning = new ui::ProgressRing(14, primary, box);
        row.waiting = iconLabel(QStringLiteral("radio_button_unchecked"), dimmed(this), 18, box);
        for (QWidget* mark : {row.done, row.turning, row.waiting})
            boxLayout->addWidget(mark, 0, Qt::AlignCenter);
        line->addWidget(box);
        row.text = bodyText(step, this);
        line->addWidget(row.text, 1);
        column->addLayout(line);
        rows_.append(row);
    }
    setStep(QString());
}

void AuthProgressPanel::setStep(const QString& step)
{
    current_ = int(ShopifyOAuthService::kProgressSteps.indexOf(step));
    for (int i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const StepState state = stateOf(i);
        row.done->setVisible(state == StepState::Done);
        row.turning->setVisible(state == StepState::Current);
        row.waiting->setVisible(state == StepState::Waiting);
        QFont font = row.text->font();
        font.setWeight(state == StepState::Current ? QFont::DemiBold : QFont::Normal);
        row.text->setFont(font);
        QPalette textPalette = palette();
        if (state == StepState::Waiting)
            textPalette.setColor(QPalette::WindowText, dimmed(this));
        row.text->setPalette(textPalette);
    }
}

AuthProgressPanel::StepState AuthProgressPanel::stateOf(int step) const
{
    if (current_ < 0 || step > current_)
        return StepState::Waiting;
    return step < current_ ? StepState::Done : StepState::Current;
}

StatusBanner::StatusBanner(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("statusBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    icon_ = new QLabel(this);
    icon_->setFixedSize(20, 20);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    message_ = bodyText(QString(), this);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(message_, 1);
}

void StatusBanner::showStatus(const QString& message, bool success)
{
    success_ = success;
    message_->setText(message);
    const StatusTone tone = success ? StatusTone::good : StatusTone::bad;
    const StatusTheme theme;
    icon_->setPixmap(ui::materialPixmap(success ? QStringLiteral("check_circle") : QStringLiteral("error"), 20,
        statusForeground(theme, tone), devicePixelRatioF()));
    setStyleSheet(QStringLiteral("QFrame#statusBanner{background:%1;border:1px solid %2;border-radius:8px;}")
                      .arg(statusTint(theme, tone, 0.35).name(QColor::HexArgb), statusBorder(theme, tone).name(QColor::HexArgb)));
    show();
}

QString StatusBanner::message() const { return message_->text(); }

RedirectUriTile::RedirectUriTile(QWidget* parent) : QFrame(parent)
{
    frameAsTile(this, QStringLiteral("redirectUriTile"), 8, Qt::transparent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(10);
    row->addWidget(iconLabel(QStringLiteral("link"), palette().color(QPalette::WindowText), 20, this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(bodyText(QStringLiteral("Add this to Allowed redirect URLs:"), this));
    QLabel* address = bodyText(ShopifyOAuthService::kRedirectUri, this);
    address->setObjectName(QStringLiteral("redirectUri"));
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setBold(true);
    address->setFont(mono);
    texts->addWidget(address);
    row->addLayout(texts, 1);
    copy_ = new QToolButton(this);
    copy_->setToolTip(QStringLiteral("Copy"));
    copy_->setAutoRaise(true);
    copy_->setIcon(ui::materialIcon(QStringLiteral("content_copy"), palette().color(QPalette::WindowText), 18));
    connect(copy_, &QToolButton::clicked, this,
        [] { QGuiApplication::clipboard()->setText(ShopifyOAuthService::kRedirectUri); });
    row->addWidget(copy_, 0, Qt::AlignVCenter);
}

} // namespace ravelin::settings
