#pragma once

#include "widgets/literal_text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace ravelin::test {

// The texts shown under `root` that do not fit where they are laid out, each described
// with what it needs and what it has: a label's plain text wider than its contents, or
// taller once wrapped at its width; a button's text and icon wider than the room its
// style gives them. And every button text whose "&" would be drawn as a shortcut's
// underline rather than as "&". Only widgets shown on screen are judged, at the
// geometry they have now, so lay the window out first.
inline QStringList clippedTexts(const QWidget* root)
{
    QStringList found;
    const auto where = [](const QWidget* w) {
        QString path = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        for (const QWidget* up = w->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
            if (!up->objectName().isEmpty()) {
                path = up->objectName() + u'/' + path;
                break;
            }
        return path;
    };
    const auto shows = [root](const QWidget* w) {
        return w->isVisibleTo(root) && w->isVisible() && w->width() > 0 && w->height() > 0 && !w->visibleRegion().isEmpty();
    };
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (!shows(label) || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        if (label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            continue;
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        const QFontMetrics metrics(label->font());
        const QString text = label->text();
        if (label->wordWrap()) {
            const int needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text).height();
            if (needed > room.height() + 1)
                found << QStringLiteral("%1 \"%2\": %3 px tall wrapped at %4, has %5")
                             .arg(where(label), text)
                             .arg(needed)
                             .arg(room.width())
                             .arg(room.height());
            continue;
        }
        int widest = 0;
        const QStringList lines = text.split(u'\n');
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        const int tall = metrics.height() + (int(lines.size()) - 1) * metrics.lineSpacing();
        if (widest > room.width() + 1 || tall > room.height() + 1)
            found << QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                         .arg(where(label), text)
                         .arg(widest)
                         .arg(tall)
                         .arg(room.width())
                         .arg(room.height());
    }
    static const QRegularExpression shortcutMark(QStringLiteral("&(?!&)"));
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!shows(button) || button->text().isEmpty())
            continue;
        // "&&" shows one "&"; any other "&" marks a shortcut and is not drawn.
        QString rest = button->text();
        rest.replace(QStringLiteral("&&"), QString());
        if (rest.contains(shortcutMark))
            found << QStringLiteral("%1 \"%2\": its & is drawn as a shortcut").arg(where(button), button->text());
        const QFontMetrics metrics(button->font());
        const QString shown = ui::shownText(button->text());
        int needed = metrics.horizontalAdvance(shown);
        if (!button->icon().isNull())
            needed += button->iconSize().width() + 4;
        int room = button->width();
        if (const auto* push = qobject_cast<const QPushButton*>(button)) {
            QStyleOptionButton option;
            option.initFrom(push);
            option.text = push->text();
            option.icon = push->icon();
            option.iconSize = push->iconSize();
            room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).width();
        } else if (const auto* check = qobject_cast<const QCheckBox*>(button)) {
            QStyleOptionButton option;
            option.initFrom(check);
            option.text = check->text();
            room = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check).width();
        } else if (const auto* radio = qobject_cast<const QRadioButton*>(button)) {
            QStyleOptionButton option;
            option.initFrom(radio);
            option.text = radio->text();
            room = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio).width();
        } else if (const auto* tool = qobject_cast<const QToolButton*>(button)) {
            if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
                continue;
            room = tool->contentsRect().width() - 4;
        }
        if (needed > room + 1)
            found << QStringLiteral("%1 \"%2\": needs %3 px, has %4").arg(where(button), shown).arg(needed).arg(room);
    }
    return found;
}

} // namespace ravelin::test
