#pragma once

#include "screens/pos/help/till_help.h"

namespace ravelin::pos {

// The tip screen's help, "Adding a tip".
class TipSelectionHelp : public TillHelp {
    Q_OBJECT
public:
    static const QString kOpening;
    static QList<HelpSection> sections();

    explicit TipSelectionHelp(QWidget* parent);
};

} // namespace ravelin::pos
