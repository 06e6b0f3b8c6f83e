/*
 * Makes the labels, buttons and input rows that settings pages are put together from. The input
 * widgets keep two paths apart: a value set by code is shown silently, while a user's action is
 * reported through turned or chosen. That lets a page show a stored setting without writing it
 * straight back. The button makers finish the palette before adding the icon, because the icon is
 * drawn in the palette's text colour.
 */
#include "screens/settings/settings_controls.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "widgets/plain_label.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::settings {

namespace {

// The colour is read once, at the call, so a palette changed later does not recolour the icon. An
// empty name leaves the button without one.
void setIcon(QPushButton* button, const QString& icon)
{
    if (!icon.isEmpty())
        button->setIcon(ui::materialIcon(icon, button->palette().color(QPalette::ButtonText), 18));
}

} // namespace

QLabel* heading(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setObjectName(QStringLiteral("heading"));
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    label->setFont(font);
    return label;
}

QLabel* smallHeading(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setObjectName(QStringLiteral("smallHeading"));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* smallText(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    QFont font = label->font();
    // Scales the inherited size: 10 points become 9.
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, mutedColour(label));
    label->setPalette(palette);
    return label;
}

QLabel* bodyText(const QString& text, QWidget* parent) { return ui::plainLabel(text, parent); }

QWidget* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QColor errorColour() { return design::errorColour(QGuiApplication::palette()); }

// Sets the opacity to 65 percent outright and does not multiply it, so a colour that is already
// muted does not fade further.
QColor mutedColour(const QWidget* widget)
{
    QColor colour = widget->palette().color(QPalette::WindowText);
    colour.setAlphaF(0.65);
    return colour;
}

SwitchRow::SwitchRow(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    toggle_ = new QCheckBox(title, this);
    layout->addWidget(toggle_);
    subtitle_ = smallText(subtitle, this);
    subtitle_->setContentsMargins(24, 0, 0, 0);
    // A hidden widget takes no room in the layout, so a row without a subtitle closes up.
    subtitle_->setVisible(!subtitle.isEmpty());
    layout->addWidget(subtitle_);
    // clicked comes from the user's action and not from setChecked, unlike toggled.
    connect(toggle_, &QCheckBox::clicked, this, &SwitchRow::turned);
}

void SwitchRow::show(bool on)
{
    // Also keeps quiet anyone who listens to the check box's toggled signal through toggle().
    const QSignalBlocker quiet(toggle_);
    toggle_->setChecked(on);
}

SegmentedChoice::SegmentedChoice(const QList<QPair<QString, QString>>& segments, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    for (const auto& [label, icon] : segments) {
        auto* button = new QPushButton(label, this);
        button->setCheckable(true);
        setIcon(button, icon);
        // The id is the number of buttons added so far, giving 0, 1, 2 in order. select, selected
        // and chosen rely on ids being positions.
        group_->addButton(button, group_->buttons().size());
        layout->addWidget(button);
    }
    layout->addStretch(1);
    // idClicked is not sent when select checks a button, so only clicks are reported.
    connect(group_, &QButtonGroup::idClicked, this, &SegmentedChoice::chosen);
}

// Gives -1 while nothing is selected, which is the state after construction until select is called
// or a segment is clicked.
int SegmentedChoice::selected() const { return group_->checkedId(); }

QString SegmentedChoice::selectedLabel() const
{
    QAbstractButton* button = group_->checkedButton();
    return button ? button->text() : QString();
}

void SegmentedChoice::select(int index)
{
    // An index without a segment finds no button and leaves the selection as it is.
    if (QAbstractButton* button = group_->button(index))
        button->setChecked(true);
}

// Finds the button and leaves clicking it to the caller. The first match wins, and an unknown
// label gives null.
QAbstractButton* SegmentedChoice::segment(const QString& label) const
{
    for (QAbstractButton* button : group_->buttons()) {
        if (button->text() == label)
            return button;
    }
    return nullptr;
}

ChoiceField::ChoiceField(const QString& label, const QString& note, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    layout->addWidget(ui::plainLabel(label, this));
    box_ = new QComboBox(this);
    box_->setAccessibleName(label);
    box_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(box_, 0, Qt::AlignLeft);
    if (!note.isEmpty())
        layout->addWidget(smallText(note, this));
    // activated is sent for a user's choice, even of the entry already shown, and not for
    // setCurrentIndex.
    connect(box_, &QComboBox::activated, this, [this](int index) { emit chosen(box_->itemData(index)); });
}

// Replaces the list but keeps the shown value if it is still there: with 2 shown, changing the
// values from 1, 2 to 2, 3 moves the selection to index 0, which is again 2. If the value is gone,
// the first entry is shown and chosen is not sent.
void ChoiceField::setEntries(const QList<QPair<QString, QVariant>>& entries)
{
    const QSignalBlocker quiet(box_);
    // Must be read before clear, which drops the current entry and its data.
    const QVariant shown = value();
    box_->clear();
    for (const auto& [label, value] : entries)
        box_->addItem(label, value);
    // The blocker inside showValue restores the state it found, so the signals stay blocked until
    // this method returns.
    showValue(shown);
}

void ChoiceField::showValue(const QVariant& value)
{
    const QSignalBlocker quiet(box_);
    const int index = box_->findData(value);
    box_->setCurrentIndex(index >= 0 ? index : 0);
}

QVariant ChoiceField::value() const { return box_->currentData(); }

QString ChoiceField::currentLabel() const { return box_->currentText(); }

void ChoiceField::choose(const QString& label)
{
    const int index = box_->findText(label);
    if (index < 0)
        return;
    box_->setCurrentIndex(index);
    // setCurrentIndex does not send activated, so it is sent by hand to reach chosen by the same
    // path as a real choice. An unknown label has already returned without a change.
    emit box_->activated(index);
}

QPushButton* styleFilled(QPushButton* button, const QString& icon)
{
    button->setDefault(false);
    // In a dialog an auto-default button can be pressed by Enter typed in another field.
    button->setAutoDefault(false);
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, palette.color(QPalette::Highlight));
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::HighlightedText));
    button->setPalette(palette);
    setIcon(button, icon);
    return button;
}

QPushButton* styleOutlined(QPushButton* button, const QString& icon)
{
    button->setAutoDefault(false);
    setIcon(button, icon);
    return button;
}

QPushButton* filledButton(const QString& text, const QString& icon, QWidget* parent)
{
    return styleFilled(new QPushButton(text, parent), icon);
}

QPushButton* outlinedButton(const QString& text, const QString& icon, QWidget* parent)
{
    return styleOutlined(new QPushButton(text, parent), icon);
}

QPushButton* tonalButton(const QString& text, const QString& icon, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    QPalette palette = button->palette();
    QColor tone = palette.color(QPalette::Highlight);
    tone.setAlphaF(0.18);
    palette.setColor(QPalette::Button, tone);
    button->setPalette(palette);
    // HexArgb keeps the alpha in the style sheet: a highlight of #3366cc at 18 percent becomes
    // #2e3366cc. The short form of the name would drop it and paint the full accent colour.
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:none;border-radius:4px;padding:6px 16px;}")
                              .arg(tone.name(QColor::HexArgb)));
    setIcon(button, icon);
    return button;
}

QPushButton* textButton(const QString& text, const QString& icon, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    button->setFlat(true);
    setIcon(button, icon);
    return button;
}

SectionStandIn::SectionStandIn(const QString& section, QWidget* parent)
    : QLabel(section + QStringLiteral(": not available in this version yet."), parent)
{
    setObjectName(QStringLiteral("sectionStandIn"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFrameShape(QFrame::StyledPanel);
    setMargin(12);
    // The local variable hides the method of the same name, hence the explicit this.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, mutedColour(this));
    setPalette(palette);
}

} // namespace ravelin::settings
