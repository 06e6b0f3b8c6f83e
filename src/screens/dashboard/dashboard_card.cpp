/*
 * Supplies the card frame, the clickable row and the small label makers from which dashboard tiles
 * are put together. A tile fills the card's body layout with these widgets; to redraw, it empties
 * the body and fills it again, so a widget from an earlier fill must not be used afterwards. A
 * mouse release travels up from the child under it until something accepts it: TapRow does, and
 * what is left reaches the card, which emits tapped() only if it was made tappable.
 */
#include "screens/dashboard/dashboard_card.h"

#include "design/widgets/material_icon.h"
#include "providers/shell/tab_manager_provider.h"
#include "state/provider_container.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ravelin::sales {

namespace {

QPixmap tileDot(const QColor& colour, qreal ratio);

} // namespace

void setTileFont(QWidget* widget, int pixelSize, bool bold)
{
    // Works on a copy of the widget's current font, so family and style stay as inherited and only
    // size and weight change.
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    widget->setFont(font);
}

void setTileTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    // WindowText is the role a QLabel draws its text with and a plain QFrame line its stroke, so
    // this one helper colours both.
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QLabel* tileDotLabel(const QColor& colour, QWidget* parent)
{
    auto* mark = new QLabel(parent);
    mark->setFixedSize(8, 8);
    mark->setPixmap(tileDot(colour, parent ? parent->devicePixelRatioF() : 1.0));
    return mark;
}

namespace {

QPixmap tileDot(const QColor& colour, qreal ratio)
{
    // The pixmap holds 8 × ratio device pixels but is painted in logical units: at ratio 2 it is
    // 16×16 pixels, and the 8×8 ellipse still fills it and stays sharp.
    QPixmap dot(QSize(8, 8) * ratio);
    dot.setDevicePixelRatio(ratio);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, 8, 8));
    return dot;
}

} // namespace

void openDashboardRoute(state::ProviderContainer& container, const QString& path)
{
    container.notifier(tabManagerProvider).openOrFocus(path);
}

TileCard::TileCard(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("tileCard"));
    // The border's pixel on each side.
    setContentsMargins(1, 1, 1, 1);
    body_ = new QVBoxLayout(this);
    // These margins add to the card's own pixel, so content starts 1 + 14 = 15 pixels from the
    // left edge and 1 + 12 = 13 from the top.
    body_->setContentsMargins(14, 12, 14, 12);
    body_->setSpacing(6);
}

void TileCard::setTappable(bool tappable)
{
    tappable_ = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TileCard::opens(state::ProviderContainer& container, const QString& path)
{
    setTappable(true);
    // The container is held by reference and must outlive the card. Each call adds another
    // connection, so call this once per card, or one click opens several routes.
    connect(this, &TileCard::tapped, this, [&container, path] { openDashboardRoute(container, path); });
}

void TileCard::clearBody() { clearTileLayout(body_); }

void TileCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.12f), 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen straddles its path, so the half-pixel inset puts the stroke on whole pixels:
    // on a card 100 wide the path runs from 0.5 to 99.5 and the border fills the outermost pixel.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

namespace {

// A label on a rounded ground of its colour.
class TileChipLabel : public QLabel {
public:
    TileChipLabel(const QString& text, const QColor& ground, QWidget* parent) : QLabel(text, parent), ground_(ground) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The painter lives in its own block because it must be finished before QLabel opens
            // another on the same widget. The ground goes first, so the text lands on top of it.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ground_);
            painter.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        QLabel::paintEvent(event);
    }

private:
    QColor ground_;
};

} // namespace

QLabel* tileChip(const QString& text, const QColor& colour, double groundAlpha, int pixelSize, QFont::Weight weight,
    QWidget* parent)
{
    QColor ground = colour;
    ground.setAlphaF(float(groundAlpha));
    auto* chip = new TileChipLabel(text, ground, parent);
    chip->setTextFormat(Qt::PlainText);
    chip->setWordWrap(false);
    chip->setContentsMargins(6, 1, 6, 1);
    QFont font = chip->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    chip->setFont(font);
    setTileTextColour(chip, colour);
    return chip;
}

void TileCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A press keeps the mouse until release, so the release can come from outside the card; the
    // rect test lets the user cancel a click by dragging away.
    if (tappable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
    QFrame::mouseReleaseEvent(event);
}

TapRow::TapRow(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

void TapRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Taken here, so the card under the row does not open its own screen too.
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

BreakdownRow::BreakdownRow(const QString& label, const QString& value, const QColor& dot, QWidget* parent)
    : QWidget(parent), dot_(dot)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(tileDotLabel(dot, this));
    label_ = ui::plainLabel(label, this);
    label_->setWordWrap(false);
    row->addWidget(label_, 1);
    value_ = ui::boldPlainLabel(value, this);
    value_->setObjectName(QStringLiteral("value"));
    value_->setWordWrap(false);
    setTileFont(value_, 12, true);
    row->addWidget(value_);
}

QString BreakdownRow::label() const { return label_->text(); }

QString BreakdownRow::value() const { return value_->text(); }

QLabel* tileIcon(const QString& name, const QColor& colour, int pixelSize, QWidget* parent)
{
    auto* icon = new QLabel(parent);
    icon->setPixmap(ui::materialPixmap(name, pixelSize, colour, parent ? parent->devicePixelRatioF() : 1.0));
    // A pixmap cannot say which icon it shows, so the name and colour are kept as properties that
    // can be read back.
    icon->setProperty("iconName", name);
    icon->setProperty("iconColour", colour);
    return icon;
}

QFrame* tileDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    // An alpha of 30 out of 255 is about 12%, in step with the card's border.
    setTileTextColour(line, QColor(0, 0, 0, 30));
    return line;
}

QLabel* tileCaption(const QString& text, QWidget* parent)
{
    QLabel* caption = ui::plainLabel(text, parent);
    setTileFont(caption, 11, false);
    setTileTextColour(caption, tile_colour::kGrey);
    return caption;
}

QWidget* tileHeader(const QString& icon, const QColor& iconColour, const QString& title, QWidget* trailing,
    bool chevron, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(tileIcon(icon, iconColour, 22, header));
    QLabel* heading = ui::boldPlainLabel(title, header);
    heading->setObjectName(QStringLiteral("tileTitle"));
    heading->setWordWrap(false);
    row->addWidget(heading, 1);
    if (trailing) {
        // The header takes ownership, so callers may pass a widget made without a parent and need
        // not delete it.
        trailing->setParent(header);
        row->addWidget(trailing);
    }
    if (chevron)
        row->addWidget(tileIcon(QStringLiteral("chevron_right"), tile_colour::kGrey, 18, header));
    return header;
}

QLabel* tileFigure(const QString& text, QWidget* parent)
{
    QLabel* figure = ui::boldPlainLabel(text, parent);
    figure->setObjectName(QStringLiteral("tileFigure"));
    figure->setWordWrap(false);
    setTileFont(figure, 22, true);
    return figure;
}

void clearTileLayout(QLayout* layout)
{
    // Taking from the front shifts the rest down, so index 0 serves until the layout is empty and
    // takeAt() returns null.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Later, as the change may come from a control inside (a menu, a close button).
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Detached at once, so a search of the card's children no longer finds the old widget
            // while it waits for the event loop to delete it. Without a parent it counts as a
            // window, hence hidden first.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        else if (QLayout* inner = item->layout())
            clearTileLayout(inner);
        // For a widget this frees only the layout's wrapper; for a nested layout the item is the
        // layout itself, which is why it is emptied before this line.
        delete item;
    }
}

} // namespace ravelin::sales
