#pragma once

#include "screens/pos/help/till_help_dialog.h"

namespace ravelin::pos {

// The till's help. Open it with open(), or with showPosScreenHelp, which also deletes
// it once closed.
class PosScreenHelp : public TillHelpDialog {
    Q_OBJECT
public:
    static const QString kOpening;
    static QList<HelpSection> sections();

    explicit PosScreenHelp(QWidget* parent);
};

PosScreenHelp* showPosScreenHelp(QWidget* parent);

} // namespace ravelin::pos
