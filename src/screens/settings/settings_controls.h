#pragma once

#include "state/provider_container.h"
#include "widgets/provider_follow.h"

#include <QCheckBox>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QComboBox;
class QPushButton;

namespace ravelin::settings {

// The building blocks of the settings pages. Every text is shown as plain text.
QLabel* heading(const QString& text, QWidget* parent);
// A small heading inside a section.
QLabel* smallHeading(const QString& text, QWidget* parent);
QLabel* smallText(const QString& text, QWidget* parent);
QLabel* bodyText(const QString& text, QWidget* parent);
QWidget* divider(QWidget* parent);
// The colour of warnings and of actions that cannot be undone, in the application's theme.
QColor errorColour();
// The colour of secondary text on the widget: its text colour, faded.
QColor mutedColour(const QWidget* widget);

using ui::follow;
using ui::Now;

// A switch with its title and, under it, an optional subtitle.
class SwitchRow : public QWidget {
    Q_OBJECT
public:
    SwitchRow(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    QCheckBox* toggle() const { return toggle_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    bool isOn() const { return toggle_->isChecked(); }
    // Shows the value without reporting it as the user's choice.
    void show(bool on);

signals:
    // The user turned the switch.
    void turned(bool on);

private:
    QCheckBox* toggle_ = nullptr;
    QLabel* subtitle_ = nullptr;
};

// A switch that shows a flag setting and writes the user's change through its holder.
template <typename N>
SwitchRow* settingSwitch(state::ProviderContainer& container, const state::NotifierProvider<N>& provider,
    const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* row = new SwitchRow(title, subtitle, parent);
    follow(row, container, provider, [row](bool on) { row->show(on); });
    QObject::connect(row, &SwitchRow::turned, row, [&container, &provider](bool on) { container.notifier(provider).set(on); });
    return row;
}

// A row of single-choice segments; one is selected at a time.
class SegmentedChoice : public QWidget {
    Q_OBJECT
public:
    // Each segment: its label and the Material icon drawn before it (none when empty).
    SegmentedChoice(const QList<QPair<QString, QString>>& segments, QWidget* parent = nullptr);

    int selected() const;
    QString selectedLabel() const;
    void select(int index);
    // Presses the segment with that label, as the user would.
    QAbstractButton* segment(const QString& label) const;

signals:
    void chosen(int index);

private:
    QButtonGroup* group_ = nullptr;
};

// A labelled drop-down with its note under it; each entry carries its value.
class ChoiceField : public QWidget {
    Q_OBJECT
public:
    ChoiceField(const QString& label, const QString& note, QWidget* parent = nullptr);

    QComboBox* box() const { return box_; }
    void setEntries(const QList<QPair<QString, QVariant>>& entries);
    // Shows the entry of that value, or the first when none has it.
    void showValue(const QVariant& value);
    QVariant value() const;
    QString currentLabel() const;
    // Chooses the entry with that label, as the user would.
    void choose(const QString& label);

signals:
    void chosen(const QVariant& value);

private:
    QComboBox* box_ = nullptr;
};

// A filled button with a Material icon before its text (none when the icon is empty).
QPushButton* filledButton(const QString& text, const QString& icon, QWidget* parent);
QPushButton* outlinedButton(const QString& text, const QString& icon, QWidget* parent);
// A button on a light tint of the accent colour, and a flat one.
QPushButton* tonalButton(const QString& text, const QString& icon, QWidget* parent);
QPushButton* textButton(const QString& text, const QString& icon, QWidget* parent);
// Give a button made elsewhere (a busy button) the look of the filled or outlined ones.
QPushButton* styleFilled(QPushButton* button, const QString& icon);
QPushButton* styleOutlined(QPushButton* button, const QString& icon);

// The place of a section that this version does not provide yet: its name and a plain
// note.
class SectionStandIn : public QLabel {
    Q_OBJECT
public:
    SectionStandIn(const QString& section, QWidget* parent = nullptr);
};

} // namespace ravelin::settings
