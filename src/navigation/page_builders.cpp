/*
 * Finds the builder registered under the matched route's pattern and runs it, or gives null.
 */
#include "navigation/page_builders.h"

namespace ravelin::navigation {

QWidget* PageBuilders::build(const PageContext& context) const
{
    const auto it = builders_.constFind(context.match.route->pattern);
    return it != builders_.constEnd() ? (*it)(context) : nullptr;
}

} // namespace ravelin::navigation
