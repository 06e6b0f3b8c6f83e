#include "screens/suppliers/info_panel.h"

#include "design/widgets/material_icon.h"
#include "widgets/clamped_label.h"
#include "widgets/discard_later.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ravelin::suppliers {

namespace {

constexpr int kInfoIconSize = 16;

QColor muted(const QPalette& palette) { return palette.color(QPalette::PlaceholderText); }

QFont scaled(QFont font, double by)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * by);
    else
        font.setPixelSize(std::max(1, int(font.pixelSize() * by)));
    return font;
}

} // namespace

InfoRow::InfoRow(const QString& icon, const QString& text, Flags flags, QWidget* parent) : QWidget(parent), flags_(flags)
{
    setObjectName(QStringLiteral("infoRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    icon_ = new ui::IconBadge(this);
    icon_->setIconName(icon);
    icon_->setIconSize(kInfoIconSize);
    icon_->setColor(flags.muted ? muted(palette()) : palette().color(QPalette::Highlight));
    row->addWidget(icon_, 0, Qt::AlignTop);
    if (flags.selectable) {
        label_ = ui::plainLabel(text, this);
        label_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    } else {
        label_ = new ui::ClampedLabel(text, 2, this);
    }
    QFont font = scaled(label_->font(), 0.9);
    if (flags.bold)
        font.setWeight(QFont::DemiBold);
    label_->setFont(font);
    if (flags.muted) {
        QPalette grey = label_->palette();
        grey.setColor(QPalette::WindowText, muted(grey));
        label_->setPalette(grey);
    }
    row->addWidget(label_, 1);
}

const QString& InfoRow::iconName() const { return icon_->iconName(); }

InfoPanel::InfoPanel(QWidget* parent) : QFrame(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    heading_ = ui::plainLabel(QString(), this);
    QFont font = scaled(heading_->font(), 0.75);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    heading_->setFont(font);
    QPalette grey = heading_->palette();
    grey.setColor(QPalette::WindowText, muted(grey));
    heading_->setPalette(grey);
    column->addWidget(heading_);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(4);
    column->addLayout(rows_);
    column->addStretch(1);
}

void InfoPanel::reset(const QString& heading, const QColor& background, std::optional<QColor> border)
{
    while (QLayoutItem* item = rows_->takeAt(0)) {
        ui::discardLater(item->widget());
        delete item;
    }
    heading_->setText(heading);
    QColor outline = palette().color(QPalette::Text);
    outline.setAlphaF(0.3);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("infoPanel"));
    setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                      .arg(objectName(), background.name(QColor::HexArgb), border.value_or(outline).name(QColor::HexArgb)));
}

InfoRow* InfoPanel::addRow(const QString& icon, const QString& text, InfoRow::Flags flags)
{
    auto* row = new InfoRow(icon, text, flags, this);
    rows_->addWidget(row);
    return row;
}

QList<InfoRow*> InfoPanel::rows() const
{
    QList<InfoRow*> held;
    for (int i = 0; i < rows_->count(); ++i) {
        if (auto* row = qobject_cast<InfoRow*>(rows_->itemAt(i)->widget()))
            held << row;
    }
    return held;
}

} // namespace ravelin::suppliers
