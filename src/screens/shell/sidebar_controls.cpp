/*
 * Builds a row of tool buttons in one of two forms, chosen once in the constructor, so an existing
 * row does not change form when the collapsed setting does. Clicks write to the sidebar or zoom
 * notifier and leave the row itself alone. The new zoom comes back through the listener on the
 * zoom provider, which calls showZoom() to update the label and the zoom buttons.
 */
#include "screens/shell/sidebar_controls.h"

#include "design/widgets/material_icon.h"
#include "providers/shell/shell_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <cmath>

namespace ravelin::shell {

namespace {

QToolButton* iconButton(const QString& icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(ui::materialIcon(icon, parent->palette().color(QPalette::WindowText), 20));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

SidebarControls::SidebarControls(state::ProviderContainer& container, bool collapsed, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebarControls"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    auto& collapsedSetting = container.notifier(sidebarCollapsedProvider);
    // The collapsed form returns early: the zoom pointers stay null, so their accessors return
    // null, and no zoom listener is registered.
    if (collapsed) {
        toggle_ = iconButton(QStringLiteral("chevron_right"), QStringLiteral("Expand sidebar"), this);
        connect(toggle_, &QToolButton::clicked, this, [&collapsedSetting] { collapsedSetting.set(false); });
        layout->addWidget(toggle_, 0, Qt::AlignCenter);
        return;
    }
    toggle_ = iconButton(QStringLiteral("chevron_left"), QStringLiteral("Collapse sidebar"), this);
    connect(toggle_, &QToolButton::clicked, this, [&collapsedSetting] { collapsedSetting.set(true); });
    auto& zoom = container.notifier(uiZoomProvider);
    zoomOut_ = iconButton(QStringLiteral("zoom_out"), QStringLiteral("Zoom out (Ctrl -)"), this);
    connect(zoomOut_, &QToolButton::clicked, this, [&zoom] { zoom.nudge(-0.1); });
    zoomLabel_ = new QLabel(this);
    zoomLabel_->setObjectName(QStringLiteral("zoomLabel"));
    zoomIn_ = iconButton(QStringLiteral("zoom_in"), QStringLiteral("Zoom in (Ctrl +)"), this);
    connect(zoomIn_, &QToolButton::clicked, this, [&zoom] { zoom.nudge(0.1); });
    layout->addWidget(toggle_);
    layout->addStretch(1);
    layout->addWidget(zoomOut_);
    layout->addWidget(zoomLabel_);
    layout->addWidget(zoomIn_);
    // Registered last, because showZoom() uses the label and both zoom buttons without null
    // checks.
    zoomWatch_ = container.listen(
        uiZoomProvider, [this](const auto&, const double& factor) { showZoom(factor); }, true, this);
}

void SidebarControls::showZoom(double factor)
{
    // Rounding to the nearest whole percent hides floating-point residue: 1.1 * 100 is slightly
    // above 110 and shows as 110%.
    zoomLabel_->setText(QString::number(std::lround(factor * 100)) + u'%');
    // At a limit, the button that would step past it is disabled.
    zoomOut_->setEnabled(factor > UiZoomNotifier::kMin);
    zoomIn_->setEnabled(factor < UiZoomNotifier::kMax);
}

} // namespace ravelin::shell
