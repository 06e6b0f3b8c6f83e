#pragma once

#include <QStringList>

namespace ravelin {

// The independent bottlers every new vocabulary starts with (46, in their order).
const QStringList& builtInIndependentBottlers();
// The distilleries and brands every new vocabulary starts with (178, in their order:
// Islay, Campbeltown, Lowland, Highland, Speyside and island malts, the regional
// "Secret" labels, blended Scotch, then Irish, American, Japanese and other whiskies).
const QStringList& builtInKnownDistilleries();

} // namespace ravelin
