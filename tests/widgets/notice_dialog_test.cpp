#include "widgets/notice_dialog.h"

#include "support/wait.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace ravelin;
using ravelin::test::processFor;
using ravelin::test::processUntil;

namespace {

QCoro::Task<> noteWhenDone(QWidget* parent, bool& done)
{
    co_await ui::awaitNotice(parent, QStringLiteral("Gift card not issued"), QStringLiteral("<b>plain</b>"));
    done = true;
}

TEST(AwaitNotice, EndsWhenTheNoticeClosesOrGoesWithItsParent)
{
    for (const bool closedByOk : {true, false}) {
        auto parent = std::make_unique<QWidget>();
        parent->show();
        bool done = false;
        QCoro::Task<> task = noteWhenDone(parent.get(), done);
        QMessageBox* notice = nullptr;
        ASSERT_TRUE(processUntil([&] { return (notice = parent->findChild<QMessageBox*>("notice")) != nullptr; }));
        EXPECT_EQ(notice->windowTitle(), "Gift card not issued");
        EXPECT_EQ(notice->textFormat(), Qt::PlainText);
        processFor(20);
        EXPECT_FALSE(done) << "it waits for the notice";
        if (closedByOk) {
            ASSERT_EQ(notice->buttons().size(), 1);
            notice->buttons().first()->click();
        } else {
            parent.reset();
        }
        EXPECT_TRUE(processUntil([&] { return done; })) << (closedByOk ? "OK" : "parent gone");
    }
}

} // namespace
