#include "utils/lowered_key.h"

#include <QHash>
#include <QString>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Two keys are equal exactly when QString::toLower makes their texts equal, and equal
// keys hash alike, whether the texts are ASCII or not.
TEST(LoweredKeys, EqualAsTheirLowerCaseFormsAndHashedAlike)
{
    const struct {
        QString a;
        QString b;
    } pairs[] = {
        {QStringLiteral("BM-12 Malt"), QStringLiteral("bm-12 malt")},
        {QStringLiteral("@[\\]^_`{|}~"), QStringLiteral("@[\\]^_`{|}~")}, // either side of the capitals and small letters
        {QStringLiteral("GG12"), QStringLiteral("GG1")},
        {QStringLiteral("GG12"), QStringLiteral("GG13")},
        {QStringLiteral("[a"), QStringLiteral("{a")},
        {QStringLiteral("CR\u00C8ME de Cassis"), QStringLiteral("cr\u00E8me DE cassis")},
        {QStringLiteral("\u212A1"), QStringLiteral("k1")}, // the Kelvin sign lowers to an ASCII k
        {QStringLiteral("\u0130"), QStringLiteral("i")}, // the dotted capital I lowers to two characters
        {QStringLiteral("\u0130"), QStringLiteral("i\u0307")},
        {QString(), QStringLiteral("")},
        {QStringLiteral("Glenfarclas 25 Year Old"), QStringLiteral("GLENFARCLAS 25 year old")}, // longer than a key holds
        {QStringLiteral("Glenfarclas 25 Year Old"), QStringLiteral("Glenfarclas 25 Year Odd")},
        {QStringLiteral("Glenfarclas 25 Year Old"), QStringLiteral("Glenfarclas 21 Year Old")},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.a.toStdString() + " / " + pair.b.toStdString());
        const bool equal = pair.a.toLower() == pair.b.toLower();
        const LoweredKey a(pair.a);
        const LoweredKey b(pair.b);
        EXPECT_EQ(a == b, equal);
        EXPECT_EQ(b == a, equal);
        if (equal) {
            EXPECT_EQ(qHash(a, 7), qHash(b, 7));
        }
    }
    QHash<LoweredKey, int> table;
    const QString stored = QStringLiteral("Glen \u212Aeith");
    table.insert(LoweredKey(stored), 1);
    const QString asked = QStringLiteral("GLEN keith");
    EXPECT_EQ(table.value(LoweredKey(asked)), 1);
}

} // namespace
