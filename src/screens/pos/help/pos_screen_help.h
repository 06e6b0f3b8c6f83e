#pragma once

#include "widgets/help_dialog.h"

#include <QDialog>

namespace ravelin::pos {

// The till's help: an opening paragraph and its sections in a scrolling column 460
// pixels wide, with the about footer and "Got it" kept in view below. Modal; open it
// with open(), or with showPosScreenHelp, which also deletes it once closed.
class PosScreenHelp : public QDialog {
    Q_OBJECT
public:
    static const QString kOpening;
    static QList<HelpSection> sections();

    explicit PosScreenHelp(QWidget* parent);
};

PosScreenHelp* showPosScreenHelp(QWidget* parent);

} // namespace ravelin::pos
