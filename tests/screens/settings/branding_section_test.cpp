/*
 * Exercises the branding settings of a signed-in device. The name and colours go to the
 * preferences and the name also to the shop's document, while a logo goes to file storage and its
 * address to that same document. Preferences change at once, but the document and the upload
 * follow later, so tests wait for those. Logo tests start with choose(), and one of them adds a
 * second device that shares just the document store and the file storage.
 */
#include "platform/file_storage/local_file_storage.h"
#include "providers/branding_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_cloud_config_notifier.h"
#include "screens/auth/auth_test_helpers.h"
#include "screens/settings/branding_section.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;

namespace {

// Writes a real picture, so the section accepts the file. It returns the path, which lets a call
// be passed straight to choose().
QString writePng(const QString& path, const QColor& colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The branding section of a signed-in device whose logo goes to file storage in a
// folder of the test.
class BrandingSectionTest : public SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        // This path is not inside the test's own folder, so a copy left by an earlier test could
        // be taken for one that has just been pulled.
        QFile::remove(StoreCloudConfigNotifier::localLogoPath());
        files = std::make_shared<platform::LocalFileStorage>(dir.filePath("files"));
        // The storage must be overridden when the container is made, and the sign-in comes before
        // the section so that it opens with a shop.
        start({state::overrideWithValue<std::shared_ptr<platform::FileStorage>>(fileStorageProvider, files)});
        signIn();
        section = std::make_unique<settings::BrandingSection>(*container);
        section->resize(1280, 800);
        section->show();
        processFor(30);
    }

    void TearDown() override
    {
        // The section works on the container, so it goes before the base fixture is taken down.
        section.reset();
        SignedInStore::TearDown();
    }

    std::optional<QString> logoPath() { return container->read(brandingProvider).logoPath; }
    QVariantMap document() { return await(store->get("stores/" + kStoreId + "/_config/main")).data; }

    // Chooses the file in the picker, as the user would.
    void choose(const QString& path)
    {
        section->pickButton()->click();
        auto* picker = section->findChild<QFileDialog*>("logoPicker");
        // A failed ASSERT leaves only this helper. The calling test carries on and fails at its
        // own next check.
        ASSERT_NE(picker, nullptr);
        // Emitting the signal stands in for picking a file in the dialog. The reject afterwards
        // closes the picker without making a second choice.
        emit picker->fileSelected(path);
        picker->reject();
    }

    std::shared_ptr<platform::LocalFileStorage> files;
    std::unique_ptr<settings::BrandingSection> section;
};

TEST_F(BrandingSectionTest, SavingTrimsTheNameAndDropsEveryHashAndOnlyThenRepaintsTheSwatches)
{
    EXPECT_EQ(section->primaryColour()->text(), "001A4D");
    // The tooltip holds the swatch's colour as text, which lets the test see whether it has been
    // repainted.
    const QString savedPrimary = section->primarySwatch()->toolTip();
    section->shopName()->setText("  Kestrel & Co <b>  ");
    section->primaryColour()->setText("#12#34");
    section->accentColour()->setText(" #1F75CE");
    EXPECT_EQ(section->primarySwatch()->toolTip(), savedPrimary);

    section->saveButton()->click();
    // The preferences are written during the click, so no wait is needed here, while the document
    // further down has to be waited for. Only the blanks at the ends of the name are removed, and
    // "<b>" is kept as ordinary text.
    EXPECT_EQ(prefs->getString("branding_shop_name"), "Kestrel & Co <b>");
    EXPECT_EQ(prefs->getString("branding_primary_color"), "1234");
    EXPECT_EQ(prefs->getString("branding_secondary_color"), "1F75CE");
    // "#12#34" loses both hashes and is stored as "1234", exactly as short as it was typed. The
    // swatch needs six digits and fills up with zeros on the left.
    EXPECT_EQ(section->primarySwatch()->toolTip(), "#001234");
    EXPECT_EQ(transientMessages(section.get()), QStringList{"Branding saved"});
    EXPECT_TRUE(processUntil([&] { return document().value("businessName") == "Kestrel & Co <b>"; }));

    // An empty name is a valid choice and is saved as such; the former name does not come back.
    section->shopName()->setText("");
    section->saveButton()->click();
    EXPECT_EQ(prefs->getString("branding_shop_name"), "");

    // Typed or pasted, a colour keeps six characters besides its "#".
    section->accentColour()->edit()->clear();
    // Of these nine characters the hash and the next six are taken, and the final "99" is dropped.
    QTest::keyClicks(section->accentColour()->edit(), "#1F75CE99");
    EXPECT_EQ(section->accentColour()->text(), "1F75CE");
}

TEST_F(BrandingSectionTest, ANewLogoIsUploadedForTheShopAndAnotherDeviceKeepsItsCopy)
{
    EXPECT_EQ(section->pickButton()->text(), "Set logo");
    EXPECT_FALSE(section->removeButton()->isVisible());
    const QString chosen = writePng(dir.filePath("logo.png"), Qt::red);
    choose(chosen);
    // On this device the logo path is the chosen file itself, not a copy of it.
    ASSERT_TRUE(processUntil([&] { return logoPath() == chosen; }));
    EXPECT_EQ(section->pickButton()->text(), "Change logo");
    EXPECT_TRUE(section->removeButton()->isVisible());
    EXPECT_FALSE(section->logo()->pixmap().isNull());

    ASSERT_TRUE(processUntil([&] { return !document().value("logoUrl").toString().isEmpty(); }));
    const QString address = document().value("logoUrl").toString();
    // The object path depends on the shop alone and not on the file's name, so a later logo takes
    // the place of the earlier one.
    EXPECT_EQ(files->objectPathOf(QUrl(address)), "stores/" + kStoreId + "/config/logo");
    // The uploaded bytes equal the file's, so the picture is not encoded again on the way.
    EXPECT_EQ(await(files->download("stores/" + kStoreId + "/config/logo", 1 << 20)), bytesOf(chosen));

    // A second device of the shop, with preferences of its own, pulls the configuration.
    auto otherPrefs = std::make_shared<platform::Preferences>(dir.filePath("other-prefs.ini"));
    auto otherAuth = std::make_shared<platform::EmbeddedAuthService>(dir.filePath("store.sqlite"), "device-2");
    // The new service must know its initial state before the sign-in is started.
    ASSERT_TRUE(processUntil([&] { return otherAuth->hasInitialState(); }));
    await(otherAuth->signIn("owner@kestrel.example", "correct horse"));
    // The container below gets only a pointer to this store. Declaring it first means it is
    // destroyed after the container.
    platform::BoxStore otherBoxes;
    otherBoxes.init(dir.filePath("other-boxes"));
    state::ProviderContainer other({state::overrideWithValue(preferencesProvider, otherPrefs),
        state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(
            secureStoreProvider, std::make_shared<platform::MemorySecureStore>()),
        state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, store),
        state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider, otherAuth),
        state::overrideWithValue<std::shared_ptr<platform::FileStorage>>(fileStorageProvider, files),
        state::overrideWithValue(boxStoreProvider, &otherBoxes)});
    await(other.read(storeCloudConfigNotifierProvider)->pull());
    const QString kept = StoreCloudConfigNotifier::localLogoPath();
    EXPECT_TRUE(kept.endsWith("/branding_logo.png"));
    EXPECT_EQ(bytesOf(kept), bytesOf(chosen));
    // The preference holds the path of the local copy, not the shared address.
    EXPECT_EQ(otherPrefs->getString("branding_logo_path"), kept);
}

TEST_F(BrandingSectionTest, AFileThatIsNoPictureOrTooLargeIsRefusedAndTheLogoStays)
{
    const QString first = writePng(dir.filePath("first.png"), Qt::blue);
    choose(first);
    ASSERT_TRUE(processUntil([&] { return !document().value("logoUrl").toString().isEmpty(); }));
    // Kept for comparison at the end, to show that no refused file has replaced the upload.
    const QByteArray uploaded = await(files->download("stores/" + kStoreId + "/config/logo", 1 << 20));

    // The name ends in .png but the content is text, so the refusal must come from reading the
    // file and not from its suffix.
    QFile text(dir.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QFile large(dir.filePath("large.png"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // The file begins as a real picture and is then padded with kMaxLogoBytes zeros. It exceeds
    // the limit by exactly the size of the first logo, which leaves its size as the reason to
    // refuse it.
    large.write(bytesOf(first));
    large.write(QByteArray(StoreCloudConfigNotifier::kMaxLogoBytes, '\0'));
    large.close();
    const struct {
        QString path;
        QString message;
    } refused[] = {
        {text.fileName(), "That file is not a picture. Choose a PNG or JPEG image."},
        {large.fileName(), "The logo is larger than 5 MB. Choose a smaller picture."},
        {dir.filePath("missing.png"), "The logo file could not be read."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path.toStdString());
        choose(c.path);
        ASSERT_TRUE(processUntil([&] { return transientMessages(section.get()).contains(c.message); }));
        EXPECT_EQ(logoPath(), first);
    }
    // Leaves time for an upload that should not happen, before the stored bytes are compared.
    processFor(100);
    EXPECT_EQ(await(files->download("stores/" + kStoreId + "/config/logo", 1 << 20)), uploaded);
}

TEST_F(BrandingSectionTest, RemovingTheLogoOffersSetLogoAgainAndClearsTheSharedAddress)
{
    choose(writePng(dir.filePath("logo.png"), Qt::green));
    ASSERT_TRUE(processUntil([&] { return !document().value("logoUrl").toString().isEmpty(); }));
    section->removeButton()->click();
    // The local path is cleared during the click, while the shared address follows later and is
    // waited for at the end.
    EXPECT_EQ(logoPath(), std::nullopt);
    EXPECT_EQ(section->pickButton()->text(), "Set logo");
    EXPECT_FALSE(section->removeButton()->isVisible());
    EXPECT_FALSE(section->logo()->isVisible());
    EXPECT_TRUE(processUntil([&] { return document().value("logoUrl") == ""; }));
}

TEST_F(BrandingSectionTest, ALogoFileThatIsGoneIsNamedInsteadOfShown)
{
    // Sets the path directly, because the picker would refuse a file that does not exist. The
    // setting survives the missing file, so the button still offers to change the logo.
    container->notifier(brandingProvider).set({.logoPath = dir.filePath("gone.png")});
    EXPECT_EVENTUALLY_EQ(section->logo()->text(), "Logo file not found");
    EXPECT_EQ(section->pickButton()->text(), "Change logo");
}

} // namespace
