#pragma once

#include "widgets/help_dialog.h"

#include <QDialog>

namespace ravelin::pos {

// The help of a till screen: an opening paragraph and bold-headed sections in a
// scrolling column 460 pixels wide, with the about footer and "Got it" kept in view
// below. Modal; every text is plain.
class TillHelpDialog : public QDialog {
    Q_OBJECT
public:
    TillHelpDialog(const QString& title, const QString& opening, const QList<HelpSection>& sections, QWidget* parent);
};

} // namespace ravelin::pos
