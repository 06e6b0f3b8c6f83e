#pragma once

#include "screens/pos/help/till_help.h"

namespace ravelin::pos {

// The End of Day screen's help.
class PosSettlementHelp : public TillHelp {
    Q_OBJECT
public:
    static const QString kOpening;
    static QList<HelpSection> sections();

    explicit PosSettlementHelp(QWidget* parent);
};

} // namespace ravelin::pos
