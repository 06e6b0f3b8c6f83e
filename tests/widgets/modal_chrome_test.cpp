#include "widgets/confirm_delete.h"
#include "widgets/modal_chrome.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

struct Chrome : ::testing::Test {
    void SetUp() override
    {
        window.resize(1280, 800);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::white);
        window.setPalette(palette);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The dim layer over the window, when one is shown.
    QWidget* scrim() const
    {
        QWidget* s = window.findChild<QWidget*>(ui::kModalScrimName, Qt::FindDirectChildrenOnly);
        return s && s->isVisible() ? s : nullptr;
    }
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QColor windowPixel(QPoint at) { return window.grab().toImage().pixelColor(at); }

    ui::ModalChrome chrome;
    QWidget window;
};

TEST_F(Chrome, AModalDialogDimsItsWindowUntilItCloses)
{
    const QColor before = windowPixel({640, 400});
    auto* page = new QWidget(&window);
    QDialog dialog(page);
    dialog.open();

    QWidget* dim = scrim();
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->geometry(), window.rect());
    EXPECT_EQ(window.childAt(640, 400), dim) << "above the page";
    EXPECT_LT(windowPixel({640, 400}).lightness(), before.lightness() - 60);

    window.resize(800, 600);
    EXPECT_EQ(dim->geometry(), window.rect()) << "follows the window";
    auto* later = new QLabel(QStringLiteral("added while open"), &window);
    later->show();
    EXPECT_EQ(window.childAt(later->geometry().center()), dim) << "a page shown later stays under it";

    dialog.reject();
    settle();
    EXPECT_EQ(scrim(), nullptr);
    EXPECT_EQ(windowPixel({700, 500}), before);
}

TEST_F(Chrome, TheWindowStaysDimWhileAnyOfItsDialogsIsOpen)
{
    auto* first = new QDialog(&window);
    auto* second = new QDialog(&window);
    first->open();
    second->open();
    second->reject();
    settle();
    EXPECT_NE(scrim(), nullptr) << "the first is still open";
    delete first;
    settle();
    EXPECT_EQ(scrim(), nullptr) << "a dialog deleted while open lets go too";

    QDialog modeless(&window);
    modeless.show();
    EXPECT_EQ(scrim(), nullptr) << "a dialog that does not block the window does not dim it";
}

TEST_F(Chrome, EveryDialogHasAVisibleFrame)
{
    QDialog dialog(&window);
    dialog.resize(300, 200);
    dialog.open();
    ui::confirmDelete(&dialog, "Delete user?", "Remove Ann? This cannot be undone.", [] {});
    auto* box = dialog.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    settle();

    for (QWidget* shown : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(box)}) {
        const QImage image = shown->grab().toImage();
        const QColor inside = image.pixelColor(image.width() / 2, 4);
        for (const QPoint edge : {QPoint(image.width() / 2, 0), QPoint(0, image.height() / 2),
                 QPoint(image.width() - 1, image.height() / 2), QPoint(image.width() / 2, image.height() - 1)}) {
            SCOPED_TRACE(shown->metaObject()->className());
            EXPECT_GT(std::abs(image.pixelColor(edge).lightness() - inside.lightness()), 60) << edge.x() << "," << edge.y();
        }
    }
    EXPECT_NE(dialog.findChild<QWidget*>(ui::kModalScrimName, Qt::FindDirectChildrenOnly), nullptr)
        << "a dialog over a dialog dims the one beneath";

    dialog.resize(400, 260);
    const QWidget* frame = dialog.findChild<QWidget*>(ui::kDialogFrameName, Qt::FindDirectChildrenOnly);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->geometry(), dialog.rect()) << "follows the dialog's size";
    EXPECT_TRUE(frame->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(Chrome, ADialogTallerThanItsWindowIsFittedInsideIt)
{
    window.resize(800, 600);
    QDialog dialog(&window);
    dialog.resize(480, 900);
    dialog.open();
    EXPECT_TRUE(window.geometry().contains(dialog.geometry()));
    EXPECT_EQ(dialog.width(), 480);
}

TEST_F(Chrome, ADialogIsWideEnoughForItsWholeTitle)
{
    QDialog dialog(&window);
    dialog.setWindowTitle(QStringLiteral("Close the app?"));
    dialog.resize(60, 80);
    dialog.open();
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GT(dialog.width(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + 100);

    // Never wider than the window it was opened over.
    window.resize(300, 400);
    QDialog wordy(&window);
    wordy.setWindowTitle(QString(200, u'W'));
    wordy.open();
    EXPECT_LE(wordy.width(), window.width());
}

} // namespace
