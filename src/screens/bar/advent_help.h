#pragma once

#include "widgets/help_dialog.h"

#include <QList>

namespace ravelin::bar {

inline const QString kAdventHelpTitle = QStringLiteral("Advent & tasting sets");

// The help of the sets screen and the set builder.
const QList<HelpSection>& adventHelpSections();

} // namespace ravelin::bar
