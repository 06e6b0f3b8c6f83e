/*
 * Checks the routine that takes a spirit's age out of its name, returning the number and leaving a
 * blank in place of the words. A table gives the expected results for chosen names. A second test
 * compares the routine with a slower version built from regular expressions on random names.
 */
#include "utils/suppliers/spirit_age_text.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The forms as patterns, each replaced globally by a blank in turn.
std::optional<int> ageByPatterns(QString& name)
{
    // The order matters: the longer form goes first, or "12 Year Old" would lose "12 Year" to the
    // last pattern and leave "Old" behind.
    static const char16_t* const patterns[] = {u"\\b(\\d{1,2})\\s+years?\\s+old\\b", u"\\baged\\s+(\\d{1,2})\\b",
        u"\\b(\\d{1,2})\\s*yo\\b", u"\\b(\\d{1,2})\\s*yr[s]?\\b", u"\\b(\\d{1,2})\\s+years?\\b"};
    std::optional<int> age;
    for (const char16_t* pattern : patterns) {
        const QRegularExpression form(QString::fromUtf16(pattern), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch first = form.match(name);
        if (!first.hasMatch())
            continue;
        // The first form that matches sets the age, but later forms are still blanked out. In
        // "Glen 10yo and 12 YRS" the age is 10 and both go.
        if (!age)
            age = first.captured(1).toInt();
        name.replace(form, QStringLiteral(" "));
    }
    return age;
}

TEST(SpiritAgeText, TakesEachFormInTurn)
{
    const struct {
        const char* name;
        std::optional<int> age;
        const char* rest;
    } cases[] = {
        {"Caol Ila 12 Year Old", 12, "Caol Ila  "},
        {"Aged 18 Years Old", 18, "Aged  "},
        {"Glen 10yo and 12 YRS", 10, "Glen   and  "},
        {"Ardbeg 100 Years Old 7yr", 7, "Ardbeg 100 Years Old  "},
        {"Talisker 8 years 10 year", 8, "Talisker    "},
        {"x12 years, 12years", std::nullopt, "x12 years, 12years"},
        {"Bowmore 15 yrs_x 15yrsold", std::nullopt, "Bowmore 15 yrs_x 15yrsold"},
        {"Dalmore aged\t21, aged 3x", 21, "Dalmore  , aged 3x"},
        {"Old 5 YEAR\u017f old", 5, "Old  "},
        {"Lagavulin 16 year\u017fx", 16, "Lagavulin  x"},
    };
    for (const auto& c : cases) {
        QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(takeSpiritAge(name), c.age) << c.name;
        EXPECT_EQ(name, QString::fromUtf8(c.rest)) << c.name;
    }
}

TEST(SpiritAgeText, AgreesWithThePatternsOnRandomNames)
{
    const QStringList pieces{"1", "2", "12", "7", "0", " ", "  ", "\t", "year", "YEAR", "s", "S", "\u017f", "old",
        "Old", "aged", "AGED", "yo", "YO", "yr", "Yr", "x", "_", "-", ",", "\u212a", "\u00e9"};
    // A fixed seed gives the same names on every run, so a failure can be repeated.
    QRandomGenerator random(77);
    for (int i = 0; i < 5'000; ++i) {
        QString name;
        const int count = 1 + int(random.bounded(12));
        for (int k = 0; k < count; ++k)
            name += pieces[int(random.bounded(pieces.size()))];
        QString byHand = name;
        QString byPatterns = name;
        const std::optional<int> age = takeSpiritAge(byHand);
        ASSERT_EQ(age, ageByPatterns(byPatterns)) << name.toStdString();
        ASSERT_EQ(byHand, byPatterns) << name.toStdString();
    }
}

} // namespace
