#include "utils/stock/report_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace ravelin;

TEST(ReportText, DecimalsAreTheValuesAndVerdictsOfToDouble)
{
    const QStringList texts{"24.99", "0.1", "8.125", "1", "007.50", "999999999999999", "0.000000000000001",
        "1234567890123456", "12.", ".5", "", ".", "-3.20", " 4.00", "1e3", "nan", "inf", "abc", "1.2.3", "£5",
        "3.14159265358979", "0.30000000000000004"};
    for (const QString& text : texts) {
        bool expectedOk = false;
        const double expected = text.toDouble(&expectedOk);
        bool ok = !expectedOk;
        const double value = reportDecimal(text, &ok);
        EXPECT_EQ(ok, expectedOk) << qPrintable(text);
        if (expectedOk && std::isfinite(expected)) {
            EXPECT_EQ(value, expected) << qPrintable(text);
        }
    }
}

TEST(ReportText, FoldedTitlesOrderAsTheCaseInsensitiveComparison)
{
    // Alike beginnings, short and long, accents, other scripts, a character outside the
    // basic plane beside one near its top, and a character that folds to two letters.
    const QStringList titles{"Glen", "glen", "GLENFIDDICH", "Glen Moray", "Gle", "", "a", "B", "É", "é", "e",
        "Ωmega", "ωmega", "Straße", "STRASSE", "strasse", QString::fromUtf8("\xF0\x9F\x8D\xB8 Bar"),
        QString::fromUtf8("\xEF\xBC\xA1" "bc"), QString::fromUtf8("\xF0\x90\x90\x80x"), QString::fromUtf8("\xF0\x90\x90\xA8x"),
        "İstanbul", "ı", "I", "Zubrowka", "ZUBROWKA 70cl", "abcd", "abcde", "ABCD"};
    FoldedTitles keys;
    for (const QString& title : titles)
        keys.add(title);
    for (int a = 0; a < titles.size(); ++a) {
        for (int b = 0; b < titles.size(); ++b) {
            const int expected = titles[a].compare(titles[b], Qt::CaseInsensitive);
            const int got = keys.compare(a, b);
            EXPECT_EQ((got > 0) - (got < 0), (expected > 0) - (expected < 0)) << qPrintable(titles[a]) << " / " << qPrintable(titles[b]);
        }
    }
    // A title folded in from parts is the title they make, whatever unit each part begins at.
    for (int a = 0; a < titles.size(); ++a) {
        const QStringView whole(titles[a]);
        for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
            if (cut > 0 && cut < whole.size() && whole[cut].isLowSurrogate())
                continue;
            const int parts = keys.add({whole.first(cut), whole.sliced(cut)});
            EXPECT_EQ(keys.compare(parts, a), 0) << qPrintable(titles[a]) << " cut at " << cut;
        }
    }
}
