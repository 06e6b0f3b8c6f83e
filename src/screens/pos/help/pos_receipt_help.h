#pragma once

#include "screens/pos/help/till_help.h"

namespace ravelin::pos {

// The receipt screen's help. showPosReceiptHelp opens it and deletes it once closed.
class PosReceiptHelp : public TillHelp {
    Q_OBJECT
public:
    static const QString kOpening;
    static QList<HelpSection> sections();

    explicit PosReceiptHelp(QWidget* parent);
};

PosReceiptHelp* showPosReceiptHelp(QWidget* parent);

} // namespace ravelin::pos
