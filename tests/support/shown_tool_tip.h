#pragma once

#include <QString>
#include <QTextDocument>

namespace ravelin::test {

// The text a tooltip shows: Qt takes a tip that looks like markup as markup.
inline QString shownToolTip(const QString& tip)
{
    QTextDocument document;
    if (Qt::mightBeRichText(tip))
        document.setHtml(tip);
    else
        document.setPlainText(tip);
    return document.toPlainText();
}

} // namespace ravelin::test
