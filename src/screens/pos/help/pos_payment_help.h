#pragma once

#include "screens/pos/help/till_help.h"

namespace ravelin::pos {

// The payment screen's help, "Taking payment".
class PosPaymentHelp : public TillHelp {
    Q_OBJECT
public:
    static const QString kOpening;
    static QList<HelpSection> sections();

    explicit PosPaymentHelp(QWidget* parent);
};

} // namespace ravelin::pos
