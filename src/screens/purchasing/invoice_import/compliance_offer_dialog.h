#pragma once

#include "utils/purchasing/compliance_offers.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace ravelin::purchasing {

// The dialog of a compliance offer: its title and text, the rows "Currently held" (a
// conflict) and "On this invoice", where it was found, the conflict's note, and its two
// buttons; true for the second ("Save" or "Replace"), closing it any other way is no.
QCoro::Task<bool> askComplianceOffer(QWidget* parent, ComplianceOffer offer);

} // namespace ravelin::purchasing
