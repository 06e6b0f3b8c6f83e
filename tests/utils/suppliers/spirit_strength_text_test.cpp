/*
 * Checks the routine that reads a spirit's strength from its name and blanks it out, along with a
 * following "abv" or "vol". Chosen names show the edge cases, and random ones are compared with a
 * version built on a regular expression.
 */
#include "utils/suppliers/spirit_strength_text.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The strength's pattern replaced globally by a blank; the first match's number read.
std::optional<double> strengthByPattern(QString& name)
{
    // The unit is taken only if a word ends there, so "43%volx" loses "43%" and keeps "volx".
    static const QRegularExpression pattern(
        QStringLiteral("\\b(\\d+(?:\\.\\d+)?)\\s*%(?:\\s*(?:abv|vol(?:\\s*abv)?)\\b)?"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch first = pattern.match(name);
    if (!first.hasMatch())
        return std::nullopt;
    name.replace(pattern, QStringLiteral(" "));
    bool ok = false;
    // The match keeps the text it was made from, so its number can still be read after the name
    // has changed.
    const double abv = first.captured(1).toDouble(&ok);
    return ok ? std::optional<double>(abv) : std::nullopt;
}

TEST(SpiritStrengthText, BlanksEveryStrengthAndReadsTheFirst)
{
    // A number may begin after a point but not after a letter. In "x46% 1.48.2%" the x shields 46,
    // "1.48" has no percent sign after it, and 48.2 is read. "12.%" fails for want of a digit
    // after the point.
    const struct {
        const char* name;
        std::optional<double> abv;
        const char* rest;
    } cases[] = {
        {"Ardbeg 46%", 46, "Ardbeg  "},
        {"Caol Ila 10yr 70cl 46% ABV", 46, "Caol Ila 10yr 70cl  "},
        {"Talisker 45.8 % vol abv Storm", 45.8, "Talisker   Storm"},
        {"Lagavulin 43%volx 40%", 43, "Lagavulin  volx  "},
        {"Bowmore 40%ABVx", 40, "Bowmore  ABVx"},
        {"x46% 1.48.2%", 48.2, "x46% 1. "},
        {"12.% 57.1%", 57.1, "12.%  "},
        {"no strength 46", std::nullopt, "no strength 46"},
    };
    for (const auto& c : cases) {
        QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(takeSpiritStrength(name, true), c.abv) << c.name;
        EXPECT_EQ(name, QString::fromUtf8(c.rest)) << c.name;
    }
    // With false the number is not returned, but the name is blanked all the same.
    QString unread = QStringLiteral("Ardbeg 46%");
    EXPECT_EQ(takeSpiritStrength(unread, false), std::nullopt);
    EXPECT_EQ(unread, QStringLiteral("Ardbeg  "));
}

TEST(SpiritStrengthText, AgreesWithThePatternOnRandomNames)
{
    const QStringList pieces{"4", "46", "0", "12345678901234567", ".", ".5", "%", " ", "  ", "\t", "abv", "ABV", "Vol",
        "vol", "volabv", "x", "_", "-", "\u017f", "\u00e9", "\u0661"};
    QRandomGenerator random(80);
    for (int i = 0; i < 5'000; ++i) {
        QString name;
        const int count = 1 + int(random.bounded(10));
        for (int k = 0; k < count; ++k)
            name += pieces[int(random.bounded(pieces.size()))];
        QString byHand = name;
        QString byPattern = name;
        const std::optional<double> abv = takeSpiritStrength(byHand, true);
        // The strengths are compared exactly, so both ways must read a number to the same double.
        ASSERT_EQ(abv, strengthByPattern(byPattern)) << name.toStdString();
        ASSERT_EQ(byHand, byPattern) << name.toStdString();
    }
}

} // namespace
