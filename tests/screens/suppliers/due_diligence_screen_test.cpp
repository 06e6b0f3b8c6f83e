/*
 * Exercises the due diligence register screen on a signed-in device: its rows, filters, action
 * count, check-all run, exports, certificates and reminder dialog. Suppliers are written straight
 * to the store and the tests wait for their rows before acting. Longer actions are coroutines: a
 * test either awaits one at once or keeps the task, works the screen while it is suspended, and
 * awaits it afterwards. Results are read from the transient message, the container's providers,
 * the launcher's addresses and the loopback register's own log of requests.
 */
#include "platform/document_store/local_document_store.h"
#include "providers/store_due_diligence_device.h"
#include "support/core/second_device.h"
#include "providers/suppliers/suppliers_provider.h"
#include "repositories/suppliers/due_diligence_storage_service.h"
#include "screens/suppliers/due_diligence_rows.h"
#include "screens/suppliers/due_diligence_screen.h"
#include "screens/suppliers/reminder_email_dialog.h"
#include "utils/suppliers/price_sheet_parser.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

using namespace ravelin;
using namespace Qt::StringLiterals;
using ravelin::test::await;
using ravelin::test::processUntil;
using suppliers::DueDiligenceScreen;
using suppliers::ReminderEmailDialog;

namespace {

// The register screen on a signed-in device, over the loopback register, check
// functions and file storage.
struct DueDiligenceScreenTest : test::DueDiligenceDevice {
    // The window is the screen's parent and owns it, so the screen pointer must not be deleted. As
    // a member of the derived fixture, the window is destroyed before the base's container that
    // the screen refers to.
    std::unique_ptr<QWidget> window;
    DueDiligenceScreen* screen = nullptr;

    void SetUp() override
    {
        DueDiligenceDevice::SetUp();
        if (IsSkipped())
            return;
        await(container->notifier(suppliersProvider).listed());
    }
    void open()
    {
        window = std::make_unique<QWidget>();
        screen = new DueDiligenceScreen(*container, window.get());
        window->resize(1100, 700);
        window->show();
    }
    void putSupplier(const QString& id, const QString& name, std::optional<QString> urn, std::optional<QString> vrn = {},
        std::optional<QString> company = {})
    {
        // Bypasses the screen and its notifiers. The write is finished on return, but the row may
        // not be listed yet, so callers poll rowIds before going on.
        Supplier supplier;
        supplier.id = id;
        supplier.name = name;
        supplier.awrsUrn = std::move(urn);
        supplier.vatNumber = std::move(vrn);
        supplier.companyRegNumber = std::move(company);
        await(store->set(path(u"suppliers/"_s + id), supplier.toMap()));
    }
    QStringList rowIds() const
    {
        // Gives the ids in the order shown and after the current filter, so it serves to check
        // both ranking and filtering.
        QStringList ids;
        for (int row = 0; row < screen->rows()->rowCount(); ++row)
            ids << screen->rows()->entryAt(row).supplier.id;
        return ids;
    }
    QString lastMessage() const
    {
        // Keeps the last matching label found, since an earlier message may still be on show.
        // Where two messages can arrive together, a test has to collect them all instead.
        QString text;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->objectName() == QLatin1String("transientMessage"))
                text = label->text();
        return text;
    }
    int badge() { return container->read(complianceActionCountProvider); }
    state::ProviderContainer& otherDevice() { return startOtherDevice(u"device-2"_s); }
    void TearDown() override { other.stop(); }
    // Null while no reminder dialog exists, which is what the tests poll on.
    ReminderEmailDialog* dialog() const { return window->findChild<ReminderEmailDialog*>(); }
};

TEST_F(DueDiligenceScreenTest, AnEmptyRegisterSaysSoAndOffersNothingToRun)
{
    open();
    EXPECT_EQ(screen->shownPage()->objectName(), u"noSuppliers"_s);
    EXPECT_FALSE(screen->checkAllButton()->isEnabled());
    EXPECT_EQ(screen->checkAllButton()->toolTip(), u"No suppliers have a reference to check"_s);
    EXPECT_FALSE(screen->pdfButton()->isEnabled());
    EXPECT_FALSE(screen->csvButton()->isEnabled());
}

TEST_F(DueDiligenceScreenTest, CheckAllRecordsEverySupplierWithAReferenceAndTheExportsListThemAll)
{
    // Each supplier covers one case: one with all three references and a name that starts like a
    // spreadsheet formula, one whose reference the register does not know, and one with no
    // reference at all.
    putSupplier(u"cmd"_s, u"=cmd"_s, test::kUrn, test::kVrn, test::kCompany);
    putSupplier(u"unknown"_s, u"Unknown Wines"_s, u"XKAW00000999999"_s);
    putSupplier(u"none"_s, u"Bare Traders"_s, std::nullopt);
    open();
    ASSERT_TRUE(processUntil([&] { return rowIds().size() == 3; }));
    EXPECT_EQ(rowIds(), (QStringList{u"none"_s, u"cmd"_s, u"unknown"_s}));
    EXPECT_EQ(badge(), 3);
    state::ProviderContainer& second = otherDevice();
    ASSERT_TRUE(processUntil([&] { return second.read(complianceActionCountProvider) == 3; }));
    // Counted over the three suppliers: only "none" lacks an AWRS reference, while "unknown" and
    // "none" both lack a VAT number and a company number, which gives 1, 2 and 2.
    EXPECT_TRUE(screen->banner()->text().startsWith(
        u"Some checks cannot be run because no reference is held: 1 without a AWRS reference, 2 without a VAT number, 2 "
        "without a company number."_s));
    EXPECT_EQ(screen->chip(RegisterFilter::neverChecked)->text(), u"Never checked (3)"_s);
    // Two and not three, because "none" has nothing that could be checked.
    EXPECT_EQ(screen->checkAllButton()->toolTip(),
        u"Check all 2 suppliers (AWRS, VAT and Companies House where a reference is held)"_s);

    await(screen->checkAll());
    EXPECT_EQ(lastMessage(), u"Checked 2 supplier(s)"_s);
    EXPECT_TRUE(screen->checkAllButton()->isVisible());
    ASSERT_TRUE(processUntil([&] { return badge() == 2; }));
    EXPECT_TRUE(processUntil([&] { return second.read(complianceActionCountProvider) == 2; })) << "the other device's badge";
    // latestOf gives a null pointer when no check of that type is held, so its results are
    // asserted before they are dereferenced.
    const auto cmd = container->read(supplierComplianceForProvider(u"cmd"_s));
    ASSERT_TRUE(cmd && cmd->latestOf(CheckType::awrs) && cmd->latestOf(CheckType::vat)
        && cmd->latestOf(CheckType::companiesHouse));
    EXPECT_EQ(cmd->latestOf(CheckType::awrs)->outcome, CheckOutcome::approved);
    EXPECT_TRUE(cmd->hasNameMismatch()) << "the registers name another business than \"=cmd\"";
    const auto unknown = container->read(supplierComplianceForProvider(u"unknown"_s));
    ASSERT_TRUE(unknown && unknown->latestOf(CheckType::awrs));
    EXPECT_EQ(unknown->latestOf(CheckType::awrs)->outcome, CheckOutcome::notApproved) << unknown->latestOf(CheckType::awrs)->errorMessage.value_or(QString()).toStdString();
    // The certificate's path can arrive after the check itself, so it is waited for separately.
    EXPECT_TRUE(processUntil([&] { return container->read(supplierComplianceForProvider(u"cmd"_s))->latestOf(CheckType::awrs)->pdfStoragePath.has_value(); }));
    EXPECT_EQ(rowIds().first(), u"unknown"_s) << "a finding ranks first";
    // This filter stays on while both exports run. It hides "cmd" and "none", so finding them in
    // the files proves that an export does not follow the filter.
    screen->selectFilter(RegisterFilter::notApproved);
    EXPECT_EQ(rowIds(), QStringList{u"unknown"_s});

    await(screen->exportRegisterCsv());
    ASSERT_EQ(launcher->urls.size(), 1);
    QFile csv(launcher->urls.last().toLocalFile());
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    // The line break before it and the comma after it pin the name as the whole first column. The
    // added apostrophe makes a spreadsheet treat it as text and not as a formula.
    EXPECT_TRUE(text.contains(u"\r\n'=cmd,"_s)) << "every supplier, whatever the filter, with outside text kept inert";
    EXPECT_TRUE(text.contains(u"Bare Traders,NOT HELD,NOT HELD,NOT HELD,,Never checked"_s));
    await(screen->exportRegister());
    ASSERT_EQ(launcher->urls.size(), 2);
    EXPECT_TRUE(launcher->urls.last().toLocalFile().endsWith(u"supplier-due-diligence-register.pdf"_s));
    QFile pdf(launcher->urls.last().toLocalFile());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The text of the pages is joined, so a value is found whichever page it falls on.
    const QString printed = extractPdfText(pdf.readAll()).join(u'\n');
    for (const QString& expected : {u"Bare Traders"_s, u"NOT HELD"_s, u"Never checked"_s, u"=cmd"_s, u"Unknown Wines"_s})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString();
}

TEST_F(DueDiligenceScreenTest, StopEndsCheckAllAfterTheSupplierInProgressAndAFailedWriteSaysWhereItStopped)
{
    putSupplier(u"a"_s, u"Alpha"_s, test::kUrn);
    putSupplier(u"b"_s, u"Beta"_s, u"XKAW00000999999"_s);
    open();
    ASSERT_TRUE(processUntil([&] { return rowIds().size() == 2; }));
    // The task is kept and not awaited, so the run gets as far as its first suspension and
    // returns. That is why the Stop button and "0/2" can be checked before either supplier is
    // done.
    QCoro::Task<> running = screen->checkAll();
    EXPECT_TRUE(screen->stopButton()->isVisibleTo(window.get()));
    EXPECT_EQ(screen->progress()->text(), u"0/2"_s);
    // Stop does not cut off the check in progress. The first supplier is finished and counted, and
    // the second is not begun, hence 1 of 2.
    screen->stopButton()->click();
    await(std::move(running));
    EXPECT_EQ(lastMessage(), u"Stopped after 1 of 2 checks"_s);
    EXPECT_FALSE(screen->stopButton()->isVisibleTo(window.get()));

    // With the first check's write refused, nothing has been recorded when the run ends, so the
    // count is 0 of 2 and the store's reason follows it. The new run also starts its count afresh
    // after the stopped one.
    refusing->refuse(u"due_diligence_checks"_s);
    await(screen->checkAll());
    EXPECT_EQ(lastMessage(), u"Stopped after 0 of 2: "_s + DueDiligenceNotifier::kRecordFailed + test::RefusingStore::kRefused);
}

TEST_F(DueDiligenceScreenTest, CheckAllCountsOnlyTheSuppliersItChecked)
{
    putSupplier(u"a"_s, u"Alpha"_s, test::kUrn);
    putSupplier(u"b"_s, u"Beta"_s, u"XKAW00000999999"_s);
    open();
    ASSERT_TRUE(processUntil([&] { return rowIds().size() == 2; }));
    // Alpha's own check is running when check-all comes to it: it is left to that run.
    QCoro::Task<> row = screen->checkOne(u"a"_s);
    QCoro::Task<> all = screen->checkAll();
    await(std::move(all));
    await(std::move(row));
    // The row check and check-all each report, and either message may be the last, so every label
    // is gathered. Check-all counts Beta alone, hence 1.
    QStringList said;
    for (QLabel* label : window->findChildren<QLabel*>(u"transientMessage"_s))
        said << label->text();
    EXPECT_TRUE(said.contains(u"Checked 1 supplier(s)"_s)) << said.join(u" | "_s).toStdString();
    // One request for Alpha's reference shows that check-all did not repeat the check already
    // running.
    EXPECT_EQ(registry->queriedReferences().count(test::kUrn), 1);
}

TEST_F(DueDiligenceScreenTest, ARowCheckAskedDuringCheckAllWaitsItsTurnAtTheRegister)
{
    // The register keeps its one-request-a-second rule by the wall clock here, so a
    // request sent too soon would come back refused and be recorded as an error.
    registry->setClock([] { return QDateTime::currentDateTimeUtc(); });
    // Both references are entered as approved, so an outcome other than approved at the end would
    // point to a request that went wrong.
    registry->addEntry(u"XKAW00000222222"_s, {u"Approved"_s, u"Beta Wines Ltd"_s, {u"2 High St"_s}});
    registry->addEntry(u"XKAW00000333333"_s, {u"Approved"_s, u"Gamma Wines Ltd"_s, {u"3 High St"_s}});
    putSupplier(u"a"_s, u"Kestrel Spirits"_s, test::kUrn);
    putSupplier(u"b"_s, u"Beta Wines"_s, u"XKAW00000222222"_s);
    putSupplier(u"c"_s, u"Gamma Wines"_s, u"XKAW00000333333"_s);
    open();
    ASSERT_TRUE(processUntil([&] { return rowIds().size() == 3; }));
    // In the register's order: Beta, Gamma, then Kestrel; Beta asked again once done.
    QCoro::Task<> all = screen->checkAll();
    // Two requests received means that Beta has been asked, Gamma is at the register and Kestrel
    // is still to come. The row check therefore has to share the register with a run that has not
    // finished.
    ASSERT_TRUE(processUntil([&] { return registry->received().size() == 2; }));
    QCoro::Task<> row = screen->checkOne(u"b"_s);
    await(std::move(row));
    await(std::move(all));
    const QList<QDateTime>& arrivals = registry->arrivals();
    // Three requests come from check-all and one from the repeated row check on Beta.
    ASSERT_EQ(arrivals.size(), 4) << registry->queriedReferences().join(u' ').toStdString();
    EXPECT_EQ(registry->queriedReferences().count(u"XKAW00000222222"_s), 2);
    // Starts at 1 because each arrival is compared with the one before it: four arrivals give
    // three gaps, each of at least 1000 milliseconds.
    for (qsizetype i = 1; i < arrivals.size(); ++i)
        EXPECT_GE(arrivals[i - 1].msecsTo(arrivals[i]), 1000) << "request " << i;
    for (const QString& id : {u"a"_s, u"b"_s, u"c"_s}) {
        const auto entry = container->read(supplierComplianceForProvider(id));
        ASSERT_TRUE(entry && entry->latestOf(CheckType::awrs)) << id.toStdString();
        EXPECT_EQ(entry->latestOf(CheckType::awrs)->outcome, CheckOutcome::approved) << entry->latestOf(CheckType::awrs)->errorMessage.value_or(QString()).toStdString();
    }
}

TEST_F(DueDiligenceScreenTest, ACertificateOpensFromStorageAndOneMissingIsMadeAgainOrSaysWhyNot)
{
    putSupplier(u"a"_s, u"Alpha"_s, test::kUrn);
    open();
    ASSERT_TRUE(processUntil([&] { return rowIds().size() == 1; }));
    // With uploads refused the check is still recorded and reported as approved, only without a
    // certificate path. A failed upload must not lose the result.
    storageAccepts = false;
    await(screen->checkOne(u"a"_s));
    EXPECT_EQ(lastMessage(), u"Alpha \u2014 AWRS: Approved"_s);
    ASSERT_TRUE(processUntil([&] { return container->read(supplierComplianceForProvider(u"a"_s))->latestOf(CheckType::awrs) != nullptr; }));
    // Copied out, so it still lacks a path after the stored check gains one. Both attempts to make
    // the certificate below start from this same copy.
    const DueDiligenceCheck bare = *container->read(supplierComplianceForProvider(u"a"_s))->latestOf(CheckType::awrs);
    EXPECT_FALSE(bare.pdfStoragePath);
    EXPECT_EQ(suppliers::certificateToolTip(*container->read(supplierComplianceForProvider(u"a"_s))),
        u"Generate the AWRS certificate"_s);

    await(screen->openCertificate(bare));
    EXPECT_TRUE(lastMessage().startsWith(u"Could not generate the certificate: "_s)) << lastMessage().toStdString();
    storageAccepts = true;
    await(screen->openCertificate(bare));
    EXPECT_EQ(lastMessage(), u"Certificate regenerated \u2014 tap again to open it"_s);
    ASSERT_TRUE(processUntil([&] { return container->read(supplierComplianceForProvider(u"a"_s))->latestOf(CheckType::awrs)->pdfStoragePath.has_value(); }));
    // Read again, because only the stored check carries the new path. The single launched address
    // after it is opened also shows that making the certificate launched nothing.
    const DueDiligenceCheck stored = *container->read(supplierComplianceForProvider(u"a"_s))->latestOf(CheckType::awrs);
    EXPECT_EQ(suppliers::certificateEntryText(stored), u"AWRS certificate"_s);

    await(screen->openCertificate(stored));
    ASSERT_EQ(launcher->urls.size(), 1);
    EXPECT_TRUE(launcher->urls.first().toString().contains(bucket.baseUrl().host()));
    // Same check, but with a path under another store's folder. It has to be refused before
    // anything is launched, so the count of addresses stays at 1.
    DueDiligenceCheck elsewhere = stored;
    elsewhere.pdfStoragePath = u"stores/other/due_diligence/x/certificate.pdf"_s;
    await(screen->openCertificate(elsewhere));
    EXPECT_EQ(lastMessage(), u"Could not open the certificate: "_s + DueDiligenceStorageService::kNotThisStoresCertificate);
    EXPECT_EQ(launcher->urls.size(), 1);
}

TEST_F(DueDiligenceScreenTest, TheReminderTakesOneAddressOrNoneAndStoresNothingElse)
{
    putSupplier(u"a"_s, u"Alpha"_s, test::kUrn);
    open();
    // The coroutine stays suspended while its dialog is open. The test works the dialog in between
    // and awaits the task only after a save that is accepted; awaiting it earlier would wait on a
    // dialog that nobody closes.
    QCoro::Task<> editing = screen->editReminderEmail();
    ASSERT_TRUE(processUntil([&] { return dialog() != nullptr; }));
    // Two addresses in one field are refused. The dialog stays open with its message, so the same
    // dialog can be corrected and saved again.
    dialog()->field()->setText(u"boss@kestrel.example, other@elsewhere.example"_s);
    dialog()->saveButton()->click();
    EXPECT_TRUE(dialog()->problem()->isVisibleTo(dialog()));
    EXPECT_EQ(dialog()->problem()->text(), u"Enter one e-mail address."_s);
    // The spaces around the address are dropped before it is stored, as the message and the
    // repository both show.
    dialog()->field()->setText(u"  boss@kestrel.example "_s);
    dialog()->saveButton()->click();
    await(std::move(editing));
    EXPECT_EQ(lastMessage(), u"Weekly reminders will go to boss@kestrel.example"_s);
    EXPECT_EQ(await(repository()->reminderEmail()), u"boss@kestrel.example"_s);

    QCoro::Task<> clearing = screen->editReminderEmail();
    // Waits for the stored address and not just for a dialog. The first dialog's field held the
    // address with spaces around it, so that one could not satisfy this condition.
    ASSERT_TRUE(processUntil([&] { return dialog() && dialog()->field()->text() == u"boss@kestrel.example"_s; }));
    // An empty field is a valid answer here, unlike two addresses: it turns the reminder off and
    // leaves the repository with no address.
    dialog()->field()->clear();
    dialog()->saveButton()->click();
    await(std::move(clearing));
    EXPECT_EQ(lastMessage(), u"Weekly reminder email turned off"_s);
    EXPECT_FALSE(await(repository()->reminderEmail()));
}

} // namespace
