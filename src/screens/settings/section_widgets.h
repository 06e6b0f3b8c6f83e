#pragma once

#include "state/provider_container.h"
#include "design/status_tone.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include <vector>

namespace ravelin::settings {

// Text of a settings block, always plain; scale multiplies the font's size.
QLabel* plainLabel(const QString& text, QWidget* parent, qreal scale = 1.0);
// Small secondary text: explanations and subtitles.
QLabel* mutedLabel(const QString& text, QWidget* parent);
// The tone's colour in the widget's theme.
QColor toneColour(const QPalette& palette, StatusTone tone);

// A dense switch with its subtitle under it, showing a flag setting and storing the
// user's change through its holder; the watch lives in watches.
template <typename N>
QWidget* flagSwitch(state::ProviderContainer& container, const state::NotifierProvider<N>& provider,
    const QString& title, const QString& subtitle, QWidget* parent, std::vector<state::Subscription>& watches)
{
    auto* row = new QWidget(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(0);
    auto* toggle = new QCheckBox(title, row);
    layout->addWidget(toggle);
    layout->addWidget(mutedLabel(subtitle, row));
    const auto show = [toggle](bool on) {
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(on);
    };
    watches.push_back(container.listen(provider, [show](const auto&, bool next) { show(next); }, false, row));
    show(container.read(provider));
    QObject::connect(
        toggle, &QCheckBox::toggled, row, [&container, &provider](bool on) { container.notifier(provider).set(on); });
    return row;
}

} // namespace ravelin::settings
