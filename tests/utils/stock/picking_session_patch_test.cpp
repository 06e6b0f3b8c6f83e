#include "models/stock/restock_session.h"
#include "utils/stock/picking_session_patch.h"
#include "utils/stock/transfer_report_sections.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::restock;

namespace {

QVariantMap entry(const QVariant& variantId, const QVariant& found, const QVariant& quantity)
{
    QVariantMap map{{RestockSession::kVariantId, variantId}, {RestockSession::kReason, qint64(0)}};
    if (found.isValid())
        map.insert(RestockSession::kFoundStock, found);
    if (quantity.isValid())
        map.insert(RestockSession::kQuantity, quantity);
    return map;
}

TransferItem line(const QString& variantId, const QString& title, qint64 from, qint64 found, qint64 quantity)
{
    TransferItem item;
    item.product.title = title;
    item.variant.id = variantId;
    item.fromStock = from;
    item.foundStock = found;
    item.quantity = quantity;
    return item;
}

} // namespace

TEST(PickingSessionPatchTest, RemoteFiguresReadWholeNumbersOrZero)
{
    const QVariantList items{entry("v1", qint64(3), qint64(2)), entry(QVariant(qint64(7)), qint64(1), qint64(1)),
        entry("v2", QVariant(), 2.9), entry("v3", QStringLiteral("4"), 1e12), entry("v4", -2.5, qint64(0)),
        QVariant(QStringLiteral("not a map"))};
    EXPECT_EQ(remotePickedFigures(items),
        (RemotePickedFigures{{"v1", {3, 2}}, {"v2", {0, 2}}, {"v3", {0, 0}}, {"v4", {-2, 0}}}));
}

TEST(PickingSessionPatchTest, ThePatchChangesOnlyEntriesWithOtherLocalFigures)
{
    const PickedFigureMap local{{"v1", {3, 2}}, {"v2", {5, 5}}};
    QVariantList items{entry("v1", qint64(3), qint64(2)), entry("v2", qint64(5), qint64(4)), entry("v9", qint64(1), qint64(1)),
        entry(QVariant(), qint64(0), qint64(0))};
    const QVariantList before = items;
    EXPECT_TRUE(applyPickedFigures(items, local));
    EXPECT_EQ(items[0], before[0]);
    EXPECT_EQ(items[1].toMap().value(RestockSession::kQuantity).toLongLong(), 5);
    EXPECT_EQ(items[1].toMap().value(RestockSession::kReason), before[1].toMap().value(RestockSession::kReason));
    EXPECT_EQ(items[2], before[2]);
    EXPECT_EQ(items[3], before[3]);
    EXPECT_FALSE(applyPickedFigures(items, local));

    const QVariantMap session{{RestockSession::kSavedByDeviceId, QStringLiteral("device-1")},
        {RestockSession::kShowMinMax, true}, {RestockSession::kItems, before}};
    EXPECT_FALSE(patchedSession(session, {{"v1", {3, 2}}}, QStringLiteral("now"), std::nullopt));
    EXPECT_FALSE(patchedSession({}, local, QStringLiteral("now"), std::nullopt));
    const std::optional<QVariantMap> patched = patchedSession(session, local, QStringLiteral("2025-03-05T10:00:00"), QStringLiteral("Sam"));
    ASSERT_TRUE(patched);
    EXPECT_EQ(patched->value(RestockSession::kSavedByDeviceId), "device-1");
    EXPECT_EQ(patched->value(RestockSession::kShowMinMax), true);
    EXPECT_EQ(patched->value(RestockSession::kSavedBy), "Sam");
    EXPECT_EQ(patched->value(RestockSession::kSavedAt), "2025-03-05T10:00:00");
    EXPECT_EQ(RestockSession::items(*patched), items);
    EXPECT_TRUE(patchedSession(session, local, QStringLiteral("now"), std::nullopt)->value(RestockSession::kSavedBy).isNull());
}

TEST(PickingSessionPatchTest, OtherDevicesFiguresAreTakenExceptForOwnEditsAndUnknownLines)
{
    const PickedFigureMap local{{"v1", {3, 2}}, {"v2", {5, 5}}, {"v3", {1, 1}}};
    const RemotePickedFigures remote{{"v1", {3, 2}}, {"v2", {4, 4}}, {"v3", {0, 0}}, {"v9", {2, 2}}};
    QList<QString> applied;
    const QSet<QString> taken = mergeRemotePickedFigures(
        [&](const QString& id, const PickedFigures&) { applied.append(id); }, local, {"v3"}, remote);
    EXPECT_EQ(taken, QSet<QString>{"v2"});
    EXPECT_EQ(applied, QList<QString>{"v2"});

    const QList<TransferItem> items{line("v1", "A", 4, 4, 1), line("v1", "A", 4, 2, 2)};
    EXPECT_EQ(localPickedFigures(items).value("v1"), (PickedFigures{2, 2}));
}

TEST(TransferReportSectionsTest, FourSectionsEachOnlyWithItsLines)
{
    TransferItem moved = line("v1", "Kestrel Gin", 5, 3, 4);
    moved.variant.title = QStringLiteral("70cl");
    const TransferItem notFound = line("v2", "Spiced Rum", 2, 0, 2);
    const TransferItem kept = line("v3", "Dark Rum", 4, 4, 0);
    const TransferItem negative = line("v4", "Sample", -2, -2, 1);
    const QList<ReportSection> sections = transferReportSections({moved, notFound, kept, negative}, QStringLiteral("Storage"));
    EXPECT_EQ(sections,
        (QList<ReportSection>{{"Transferred (1)", {"• Kestrel Gin — 70cl  ×3"}},
            {"Stock corrections at Storage (2)",
                {"• Kestrel Gin — 70cl: system 5 → found 3", "• Spiced Rum: system 2 → found 0"}},
            {"Skipped — not found (2)", {"• Spiced Rum", "• Sample"}},
            {"Skipped — not transferred (1)", {"• Dark Rum"}}}));
    EXPECT_EQ(transferReportSections({kept}, QStringLiteral("Storage")),
        (QList<ReportSection>{{"Skipped — not transferred (1)", {"• Dark Rum"}}}));
}
