/*
 * Pins down how a name of any origin becomes a file name that stays in its folder and within 200
 * UTF-8 bytes. Each table row gives an input and the exact result, and the result is put through
 * safeFileName again, because a name that has been made safe must come out unchanged. pathInFolder
 * is then checked with names that would otherwise lead out of the folder.
 */
#include "utils/export_service/safe_file_name.h"

#include "platform/error.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

struct SafeNameRow {
    const char* name;
    const char* given;
    const char* safe;
};

TEST(SafeFileName, Rules)
{
    // Each forbidden character becomes one underscore, so "/../" turns into "_.._" and the dots
    // inside a name stay. Only dots and blanks at the end are removed. Device names are matched
    // without regard to case and to the extension, and keep their own spelling after the prefix.
    const SafeNameRow rows[] = {
        {"a clean name is unchanged", "orders_20261215_093000.pdf", "orders_20261215_093000.pdf"},
        {"blanks, accents and dashes are kept", "stock_check_Cave Émile — Vins.pdf", "stock_check_Cave Émile — Vins.pdf"},
        {"a slash cannot make a folder", "order_#1001/../../x.pdf", "order_#1001_.._.._x.pdf"},
        {"a backslash cannot climb", "..\\..\\evil.exe", ".._.._evil.exe"},
        {"every reserved character", "a\\b/c:d*e?f\"g<h>i|j.csv", "a_b_c_d_e_f_g_h_i_j.csv"},
        {"control characters", "tab\there\nnew\x7f.pdf", "tab_here_new_.pdf"},
        {"trailing dots and blanks go", "report. . ", "report"},
        {"dot names become a name", "..", "unnamed"},
        {"an empty name becomes a name", "", "unnamed"},
        {"device names get a prefix", "CON", "_CON"},
        {"device names with an extension too", "nul.txt", "_nul.txt"},
        {"numbered devices", "com1.pdf", "_com1.pdf"},
        {"a longer word is no device", "CONSOLE.pdf", "CONSOLE.pdf"},
        {"a leading dot is kept", ".hidden", ".hidden"},
    };
    for (const SafeNameRow& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(safeFileName(QString::fromUtf8(r.given)), QString::fromUtf8(r.safe));
        EXPECT_EQ(safeFileName(QString::fromUtf8(r.safe)), QString::fromUtf8(r.safe)) << "made safe twice";
    }
}

TEST(SafeFileName, TheDevicePrefixStaysWithinTwoHundredBytesAndASecondPassChangesNothing)
{
    const QString euro(1, QChar(0x20ac)); // three UTF-8 bytes
    struct LongRow {
        const char* name;
        QString given;
        QString safe;
    };
    // The prefix counts towards the limit: "CON." and 196 letters are 200 bytes already, so one
    // letter goes to make room for the underscore. In the NUL row the cut drops the "x", the
    // blanks before the extension go, and what remains is a device name that needs the prefix.
    // "_COM1." is 6 bytes and 64 euro signs are 192, which makes 198; one more sign would make
    // 201.
    const LongRow rows[] = {
        {"a device name of exactly 200 bytes", QStringLiteral("CON.") + QString(196, u'a'),
            QStringLiteral("_CON.") + QString(195, u'a')},
        {"a longer device name", QStringLiteral("con.") + QString(300, u'a'), QStringLiteral("_con.") + QString(195, u'a')},
        {"a cut that leaves a device name", QStringLiteral("NUL") + QString(250, u' ') + QStringLiteral("x.pdf"),
            QStringLiteral("_NUL.pdf")},
        {"a device name cut on a character boundary", QStringLiteral("COM1.") + euro.repeated(80),
            QStringLiteral("_COM1.") + euro.repeated(64)},
        {"a long name that is no device keeps all 200 bytes", QStringLiteral("CONSOLE.") + euro.repeated(80),
            QStringLiteral("CONSOLE.") + euro.repeated(64)},
    };
    for (const LongRow& r : rows) {
        SCOPED_TRACE(r.name);
        const QString safe = safeFileName(r.given);
        EXPECT_EQ(safe, r.safe);
        EXPECT_LE(safe.toUtf8().size(), 200);
        EXPECT_EQ(safeFileName(safe), safe) << "made safe twice";
    }
}

TEST(SafeFileName, LongNamesAreCutToTwoHundredBytesKeepingTheExtension)
{
    // The extension's 4 bytes are set aside first, which leaves 196 for the letters.
    const QString cut = safeFileName(QString(300, u'a') + QStringLiteral(".pdf"));
    EXPECT_EQ(cut, QString(196, u'a') + QStringLiteral(".pdf"));

    // Each "€" is three UTF-8 bytes and "😀" a surrogate pair of four: a cut never splits one.
    const QString wide = safeFileName(QString(100, QChar(0x20ac)) + QStringLiteral("😀😀.csv"));
    EXPECT_LE(wide.toUtf8().size(), 200);
    EXPECT_TRUE(wide.endsWith(QStringLiteral(".csv")));
    // Half a surrogate pair has no UTF-8 form, so it would not survive the round trip.
    EXPECT_EQ(QString::fromUtf8(wide.toUtf8()), wide) << "no broken character";
}

TEST(PathInFolder, NamesWithSeparatorsStayInTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    // Both kinds of separator are tried on every platform, along with an absolute path, a drive
    // letter and a bare "..".
    for (const char* name : {"../escaped.pdf", "..\\escaped.pdf", "/etc/passwd", "a/b/c.csv", "..", "C:\\x.pdf"}) {
        SCOPED_TRACE(name);
        const QString path = pathInFolder(folder, QString::fromUtf8(name));
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(folder).absolutePath());
        EXPECT_FALSE(QFileInfo(path).fileName().contains(u'/'));
    }
    // A folder that already ends in a slash must not give a double one.
    EXPECT_EQ(pathInFolder(folder + u'/', QStringLiteral("a.pdf")), folder + QStringLiteral("/a.pdf"));
}

} // namespace
