#pragma once

#include "screens/shell/navigation_tree.h"

namespace ravelin::test {

// The labels of the links under the group, in the order shown; none without that group.
inline QStringList childLabels(const shell::Navigation& navigation, const QString& group)
{
    for (const shell::NavEntry& entry : navigation) {
        if (const auto* g = std::get_if<shell::NavGroup>(&entry); g && g->label == group) {
            QStringList labels;
            for (const shell::NavLink& child : g->children)
                labels.append(child.label);
            return labels;
        }
    }
    return {};
}

} // namespace ravelin::test
