// The rollback area at the foot of the import report: asked first, then rolled back
// once, and a failure shown under the button offered again.
#include "screens/purchasing/invoice_import/rollback_area.h"

#include "models/suppliers/supplier.h"
#include "providers/area_registry.h"
#include "providers/platform_providers.h"
#include "registry/application_areas.h"
#include "providers/purchasing/invoice_import_session.h"
#include "providers/suppliers/suppliers_provider.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using purchasing::RollbackArea;

namespace {

// Starts a signed-in store and hands the area a session whose state is already committed, so the
// tests exercise the rollback without running an import. The confirmation is replaced by a
// callback that keeps the lines it was asked with and returns the current value of answer, so no
// dialog has to be driven.
struct RollbackAreaTest : SignedInStore {
    void SetUp() override
    {
        SignedInStore::SetUp();
        await(boxes.open(QStringLiteral("operation_journal")));
        start({state::overrideWithValue(areaRegistryProvider, areas),
            state::overrideWithValue(deploymentSettingsProvider, platform::DeploymentSettings())});
        signIn();
        session = std::make_unique<InvoiceImportSession>(*container, QStringLiteral("s1"));
        InvoiceCommitPlan record;
        record.operationId = QStringLiteral("op-1");
        record.supplierId = QStringLiteral("s1");
        record.supplierName = QStringLiteral("Speyside Traders");
        record.importSessionId = QStringLiteral("session");
        record.at = QDateTime(QDate(2025, 6, 2), QTime(10, 0));
        record.labels = {PriceLabelChange::create(QStringLiteral("s1"), QStringLiteral("Speyside Traders"),
            QStringLiteral("p1"), QStringLiteral("v1"), QStringLiteral("Gin"), 20, 22.5, PriceUpdateMode::sellAtRrp, record.at)};
        // The record's one label entry is what the confirmation counts as "1 price label record".
        session->update([&](InvoiceImportState& s) {
            s.committed = true;
            s.commitRecord = record;
        });
        area = std::make_unique<RollbackArea>(*session);
        area->setConfirm([this](QWidget*, QStringList lines) -> QCoro::Task<bool> {
            asked.append(lines);
            co_return answer;
        });
    }
    void TearDown() override
    {
        // The area was built on a reference to the session, and the session on the container, so
        // they go in that order, before the base tears down.
        area.reset();
        session.reset();
        SignedInStore::TearDown();
    }
    std::shared_ptr<const AreaRegistry> areas = applicationAreas();
    std::unique_ptr<InvoiceImportSession> session;
    std::unique_ptr<RollbackArea> area;
    QList<QStringList> asked;
    // Starts as a refusal: the first test's opening call is a cancel until it sets this to true.
    bool answer = false;
};

TEST_F(RollbackAreaTest, CancelDoesNothingAndRollBackEndsRolledBack)
{
    await(area->confirmAndRollback());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringList{"\u2022 1 price label record"});
    EXPECT_FALSE(session->state().rolledBack);
    EXPECT_TRUE(area->rollbackButton()->isVisibleTo(area.get()));

    answer = true;
    await(area->confirmAndRollback());
    EXPECT_TRUE(session->state().rolledBack);
    EXPECT_FALSE(area->rollbackButton()->isVisibleTo(area.get()));
    EXPECT_TRUE(area->doneLine()->isVisibleTo(area.get()));
    EXPECT_EQ(area->doneLine()->text(), "Import rolled back.");
    // The count stays at two, one question for the cancel and one for the acceptance, so a third
    // call returns before asking.
    await(area->confirmAndRollback());
    EXPECT_EQ(asked.size(), 2) << "once rolled back, nothing is asked again";
}

TEST_F(RollbackAreaTest, AFailureIsShownUnderTheButtonOfferedAgain)
{
    // The record names a rollback already finished on this device: it is refused.
    answer = true;
    await(area->confirmAndRollback());
    // Clearing the flag gets past the early return a rolled-back session takes, so the second call
    // reaches the rollback itself and fails there. The flag must then still be false, and the
    // button stay for another try.
    session->update([](InvoiceImportState& s) { s.rolledBack = false; });
    await(area->confirmAndRollback());
    EXPECT_FALSE(session->state().rolledBack);
    EXPECT_TRUE(area->rollbackButton()->isVisibleTo(area.get()));
    EXPECT_TRUE(area->errorLine()->isVisibleTo(area.get()));
    EXPECT_EQ(area->errorLine()->text().toStdString(), "Rollback error: This invoice import was already rolled back.");
}

} // namespace
