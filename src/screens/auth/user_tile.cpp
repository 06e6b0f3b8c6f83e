/*
 * Draws a user as a clickable tile with a coloured circle, initials and a wrapped name. The colour
 * and the line breaking are static functions of their arguments, so other code can use them
 * without a tile. Painting works both out again each time from the stored user, and the size hint
 * reserves room for two name lines whatever the name needs.
 */
#include "screens/auth/user_tile.h"

#include <QPainter>
#include <QTextLayout>

namespace ravelin::auth {

namespace {
constexpr int kAvatar = 72;
constexpr int kGap = 8;
} // namespace

// The parameter is moved into user_, so the body must read user_ and not user.
UserTile::UserTile(AppUser user, QWidget* parent) : QAbstractButton(parent), user_(std::move(user))
{
    setObjectName(QStringLiteral("userTile"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(user_.name);
    setFixedWidth(kWidth);
}

QSize UserTile::sizeHint() const
{
    // A gap above the avatar, the avatar, two text lines and a further gap. With a font height of
    // 17 that is 8 + 72 + 34 + 8 = 122 pixels.
    return {kWidth, kAvatar + kGap + 2 * fontMetrics().height() + kGap};
}

QColor UserTile::colourFor(const QString& name)
{
    static const QColor palette[] = {QColor(0x1565C0), QColor(0x2E7D32), QColor(0x6A1B9A), QColor(0xBF360C),
        QColor(0x00695C), QColor(0x37474F)};
    // For "Al" the sum is 65 + 108 = 173, and 173 % 6 = 5 picks the last colour. An empty name
    // sums to 0 and gets the first. The divisor must match the palette's length.
    quint64 sum = 0;
    for (const QChar c : name)
        sum += c.unicode();
    return palette[sum % 6];
}

// Uses QTextLayout to find where the first line ends, then fits all the remaining text on the
// second. A name that fits on one line returns one entry.
QStringList UserTile::nameLines(const QString& name, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    QTextLayout layout(name, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line has no text length until its width is set, so this must come before textLength
        // is read.
        line.setLineWidth(width);
        // The second line takes everything from its start, not just what would wrap there, so
        // elidedText can see that text is left over and add the ellipsis. simplified() turns inner
        // line breaks into spaces.
        if (lines.size() == 1) {
            lines.append(metrics.elidedText(name.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(name.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

void UserTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Marks the tile under the mouse and also the one with keyboard focus.
    if (underMouse() || hasFocus())
        painter.fillRect(rect(), palette().color(QPalette::Midlight));
    const QRect avatar((width() - kAvatar) / 2, kGap, kAvatar, kAvatar);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colourFor(user_.name));
    painter.drawEllipse(avatar);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.6);
    painter.setFont(bold);
    painter.setPen(Qt::white);
    painter.drawText(avatar, Qt::AlignCenter, user_.initials());

    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    int y = avatar.bottom() + kGap;
    // The text keeps 4 pixels free on each side, so a 120 pixel tile wraps names at 112. The same
    // width must be used for wrapping and for the drawing rectangle.
    for (const QString& line : nameLines(user_.name, font(), width() - 8)) {
        painter.drawText(QRect(4, y, width() - 8, metrics.height()), Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += metrics.height();
    }
}

} // namespace ravelin::auth
