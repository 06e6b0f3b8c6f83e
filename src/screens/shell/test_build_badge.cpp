/*
 * A styled label whose visibility follows the test-build provider through a listener set up in the
 * constructor.
 */
#include "screens/shell/test_build_badge.h"

#include "state/provider_container.h"
#include "update_checker/test_build_provider.h"

namespace ravelin::ui {

TestBuildBadge::TestBuildBadge(state::ProviderContainer& container, QWidget* parent)
    : QLabel(QStringLiteral("TEST BUILD"), parent)
{
    setObjectName(QStringLiteral("testBuildBadge"));
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setPointSize(11);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    setFont(f);
    // The selector matches the object name set above, so the two must change together.
    setStyleSheet(QStringLiteral("QLabel#testBuildBadge { color: white; background: #B45309; border: 1px solid #F59E0B;"
                                 " border-radius: 6px; padding: 3px 8px; }"));
    // The value alone drives visibility; the text and style are never touched again.
    watch_ = container.listen(
        isTestBuildProvider, [this](const auto&, const bool& testBuild) { setVisible(testBuild); }, true, this);
}

} // namespace ravelin::ui
