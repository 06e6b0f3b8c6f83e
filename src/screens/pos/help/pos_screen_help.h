#pragma once

#include "screens/pos/help/till_help.h"

namespace ravelin::pos {

// The till's help. Modal; open it with open(), or with showPosScreenHelp, which also
// deletes it once closed.
class PosScreenHelp : public TillHelp {
    Q_OBJECT
public:
    static const QString kOpening;
    static QList<HelpSection> sections();

    explicit PosScreenHelp(QWidget* parent);
};

PosScreenHelp* showPosScreenHelp(QWidget* parent);

} // namespace ravelin::pos
