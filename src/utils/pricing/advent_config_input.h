#pragma once

#include "models/pricing/advent_config.h"

#include <QString>

// The shop's gift-set defaults as typed in the settings.
namespace ravelin::pricing {

struct AdventConfigInput {
    QString consumablesExVat;
    QString marginPct;
    QString setsPerBottle;
    QString flightSize;
};

// The inputs filled from the defaults, each number in its shortest form (4, 37.25).
AdventConfigInput adventConfigInput(const AdventConfig& config);

// The defaults the inputs give. Throws ravelin::Error naming the first field that does
// not read as its kind of number ("", "1.2.3"), a margin of 100 % or more (no selling
// price gives it), and a count outside its range.
AdventConfig readAdventConfigInput(const AdventConfigInput& input);

} // namespace ravelin::pricing
