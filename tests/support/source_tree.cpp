#include "support/source_tree.h"

namespace ravelin::test {

// The checkout's folder is given to this file alone, so the other tests' compilations
// stay the same in every clone.
QString sourcePath(const QString& relative) { return QStringLiteral(RAVELIN_SOURCE_DIR "/") + relative; }

} // namespace ravelin::test
