#ifdef RAVELIN_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>

// Every test runs with a Qt application object, the en_GB locale and London time,
// so that formatting and calendar tests do not depend on the machine.
int main(int argc, char** argv)
{
    qputenv("TZ", "Europe/London");
    tzset();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    TestApplication app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("Ravelin"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
