/*
 * Shows the app version and lets repeated taps on it uncover the switch for test builds. Mouse
 * releases on the label are caught by an event filter and passed to a tap counter, whose message
 * is shown briefly and whose change to unlocked adds the switch below the label. The switch is set
 * from the update state in the container, and turning it writes back through the update service.
 */
#include "screens/settings/test_build_toggle.h"

#include "platform/detached_task.h"
#include "screens/settings/settings_controls.h"
#include "state/provider_container.h"
#include "update_checker/update_providers.h"
#include "widgets/transient_message.h"

#include <build_info.h>

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace ravelin::settings {

QString versionLabelText(const QString& version, const QString& build)
{
    if (version.isEmpty())
        return QStringLiteral("Version");
    // Both values go in with one arg() call, so a version that itself contained "%2" would not be
    // taken for a placeholder.
    return QStringLiteral("Version %1 (Build %2)").arg(version, build);
}

TestBuildToggle::TestBuildToggle(state::ProviderContainer& container, int tapsToUnlock, QWidget* parent)
    : QWidget(parent),
      container_(container),
      taps_(tapsToUnlock, container.read(updateStateProvider).testBuildsEnabled),
      label_(new QLabel(
          versionLabelText(QString::fromLatin1(build::kVersion), QString::fromLatin1(build::kBuildNumber)), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    label_->setObjectName(QStringLiteral("versionLabel"));
    label_->setTextFormat(Qt::PlainText);
    QFont f = label_->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    label_->setFont(f);
    QPalette p = label_->palette();
    QColor text = p.color(QPalette::WindowText);
    text.setAlphaF(0.7);
    p.setColor(QPalette::WindowText, text);
    label_->setPalette(p);
    label_->installEventFilter(this);
    column->addWidget(label_);
    // A counter that starts unlocked never passes from locked to unlocked, so onVersionTap() would
    // not add the switch in this case.
    if (taps_.unlocked())
        reveal();
}

bool TestBuildToggle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == label_ && event->type() == QEvent::MouseButtonRelease)
        onVersionTap();
    return QWidget::eventFilter(watched, event);
}

void TestBuildToggle::onVersionTap()
{
    // Read before tap() because reveal() may run only on the change to unlocked; a second run
    // would add a second switch.
    const bool wasUnlocked = taps_.unlocked();
    const std::optional<QString> message = taps_.tap();
    if (message)
        snack(*message);
    if (!wasUnlocked && taps_.unlocked()) {
        reveal();
        // Once laid out, the switch is scrolled fully into view.
        QTimer::singleShot(0, this, [this] {
            // The nearest enclosing scroll area is looked up by walking the parents; without one
            // nothing is scrolled.
            for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
                if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
                    scroll->ensureWidgetVisible(this, 0, 0);
                    break;
                }
            }
        });
    }
}

void TestBuildToggle::reveal()
{
    switch_ = new SwitchRow(kSwitchTitle, kSwitchSubtitle, this);
    switch_->setObjectName(QStringLiteral("testBuildsSwitch"));
    layout()->addWidget(switch_);
    follow(switch_, container_, updateStateProvider, [row = switch_](const UpdateState& state) {
        row->show(state.testBuildsEnabled);
    });
    connect(switch_, &SwitchRow::turned, this, [this](bool on) {
        platform::startDetached(
            container_.read(updateServiceProvider)->setTestBuildsEnabled(on), QStringLiteral("test-builds"));
    });
}

void TestBuildToggle::snack(const QString& text)
{
    // The QPointer is null once the last message has gone, and deleting null does nothing. A
    // message still up is removed first, so quick taps do not stack them.
    delete message_.data();
    message_ = ui::showTransientMessage(this, text, ui::MessageTone::Normal, 900);
}

} // namespace ravelin::settings
