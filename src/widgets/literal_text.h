#pragma once

#include <QString>

namespace ravelin::ui {

// A text for a widget that reads "&" as the mark of a keyboard shortcut (buttons, tabs,
// menu entries), so that it shows as written: "Confirm & Apply", not "Confirm _Apply".
inline QString literalText(QString text) { return text.replace(u'&', QStringLiteral("&&")); }

// What such a widget shows for its text: each "&&" as "&", a lone "&" dropped.
inline QString shownText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        shown.append(text[i]);
    }
    return shown;
}

} // namespace ravelin::ui
