#pragma once

#include "widgets/help_dialog.h"

#include <QDialog>

namespace ravelin::pos {

// The help of a till page: its title, an opening paragraph and bold-headed sections in
// a scrolling column 460 pixels wide, with the about footer under a divider and "Got it"
// kept in view below. Modal; open it with open(), or with showTillHelp, which also
// deletes it once closed.
class TillHelp : public QDialog {
    Q_OBJECT
public:
    TillHelp(const QString& title, const QString& opening, const QList<HelpSection>& sections, QWidget* parent);
};

// Opens the help over the parent and returns at once; it is deleted once closed.
template <typename Help>
Help* showTillHelp(QWidget* parent)
{
    auto* help = new Help(parent);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->open();
    return help;
}

} // namespace ravelin::pos
