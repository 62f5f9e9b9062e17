/*
 * Runs the update dialog from download to installation against a local HTTP server and checks what
 * ends up on disk. InstallFixture builds an installed bundle, a zipped new one and two signing
 * keys, and points the application at its own plist, server and bundle path. The download tests
 * sign an archive with Sign, publish it with Offer and then let a dialog fetch it. The outcome is
 * read from the dialog's text and buttons, from a TreeHash of the installed bundle and from the
 * version record. Hooks shared by the whole process are replaced during a test and put back
 * afterwards.
 */
#include "tests/recovery/update/LocalHttpServer.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestTree.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/update/QDownloadApp.h"
#include "recovery/update/UpdateInstaller.h"
#include "recovery/update/UpdateRules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Waits up to 60 seconds for the tool. A timeout or a non-zero exit code marks the test as failed
// but does not stop it, so the caller still gets whatever was printed, possibly nothing.
QByteArray RunTool(const QString& program, const QStringList& args, const QString& folder = QString())
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Names, link targets and contents of every entry below a folder.
QByteArray TreeHash(const QString& folder)
{
    // Full paths go into the hash, so two results compare only when both were taken of the same
    // folder.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList entries;
    while (it.hasNext())
        entries << it.next();
    // QDirIterator promises no order, so the list is sorted to give an unchanged folder the same
    // hash each time.
    entries.sort();
    for (const QString& entry : entries) {
        hash.addData(entry.toUtf8());
        const QFileInfo info(entry);
        // Links are tested first because isFile follows them: a link to a file would otherwise be
        // hashed by the target's contents, and a redirected link could go unnoticed. Directories
        // add just their path.
        if (info.isSymLink())
            hash.addData(info.symLinkTarget().toUtf8());
        else if (info.isFile())
            hash.addData(ReadFile(entry));
    }
    return hash.result().toHex();
}

// Must outlive the dialogs that use it, because the bundle locator it installs captures this.
struct InstallFixture
{
    InstallFixture()
    {
        pApp.m_nEdition = 16;
        // The public half of key.pem goes into the plist as the trusted key. other.pem is equally
        // valid but unknown to the application, for signatures that are well formed yet by the
        // wrong signer.
        RunTool(QStringLiteral("openssl"), {"genpkey", "-algorithm", "ed25519", "-out", tree.Path("key.pem")});
        RunTool(QStringLiteral("openssl"), {"genpkey", "-algorithm", "ed25519", "-out", tree.Path("other.pem")});
        publicKey = QString::fromLatin1(RunTool(QStringLiteral("openssl"), {"pkey", "-in", tree.Path("key.pem"), "-pubout"}));
        // The application reads its update address and key through this path, so the server's
        // folder and the fresh public key have to be written before a dialog is made.
        pApp.m_strAppPlistPath = tree.Write(
            QStringLiteral("own.plist"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>UpdateLink_EN</key><string>"
                + server.FolderUrl().toUtf8() + "</string>\n<key>UpdatePublicKey</key><string>" + publicKey.toUtf8()
                + "</string>\n</dict>\n</plist>\n");
        // The installed bundle and the new one the archive carries.
        tree.Write(QStringLiteral("installed/DazuzevDodezirorer.app/Contents/MacOS/program"), "old program");
        // Exists in the old bundle and not in the release, so its absence after an update shows
        // that the bundle was replaced and not merged.
        tree.Write(QStringLiteral("installed/DazuzevDodezirorer.app/Contents/Resources/keep"), "old");
        installed = tree.Path(QStringLiteral("installed/DazuzevDodezirorer.app"));
        tree.Write(QStringLiteral("release/DazuzevDodezirorer.app/Contents/MacOS/program"), "new program");
        tree.Write(QStringLiteral("release/DazuzevDodezirorer.app/Contents/Info.plist"), "<plist/>");
        QFile::link(QStringLiteral("MacOS/program"), tree.Path("release/DazuzevDodezirorer.app/Contents/current"));
        // Zipping from inside the release folder makes entry names start at the bundle's own name.
        // The -y option stores Contents/current as a link; without it zip would store a copy of
        // the program.
        RunTool(QStringLiteral("zip"), {"-q", "-r", "-y", tree.Path("good.zip"), "DazuzevDodezirorer.app"}, tree.Path("release"));
        // Taken once the installed bundle is complete; a later write to it here would make the
        // unchanged checks fail.
        installedHash = TreeHash(installed);
        QDownloadApp::s_installedBundle = [this] { return installed; };
        FillSoftwareUpdate(QStringLiteral("Minor"), QStringLiteral("16.3.0.1"), QStringLiteral("Minor Update"));
    }
    ~InstallFixture()
    {
        // The replaced locator refers to this fixture, so leaving it in place would give later
        // tests a dangling pointer.
        QDownloadApp::s_installedBundle = previousLocator;
        pApp.m_strAppPlistPath.clear();
    }
    // Writes the signature beside the archive, good.zip giving good.zip.sig, and returns its
    // bytes. Ed25519 signs the message itself and not a digest made beforehand, hence -rawin.
    QByteArray Sign(const QString& archive, const char* key = "key.pem")
    {
        RunTool(QStringLiteral("openssl"), {"pkeyutl", "-sign", "-inkey", tree.Path(key), "-rawin", "-in", archive,
                                        "-out", archive + ".sig"});
        return ReadFile(archive + ".sig");
    }
    // An empty signature leaves the .sig address as it was. A caller that wants none offered after
    // an earlier round must first serve a 404 there.
    void Offer(const QByteArray& archive, const QByteArray& signature)
    {
        server.Serve(QStringLiteral("/update/DazuzevDodezirorer.zip"), archive);
        if (!signature.isEmpty())
            server.Serve(QStringLiteral("/update/DazuzevDodezirorer.zip.sig"), signature);
    }
    // Runs the download dialog to its end.
    QDownloadApp* Download()
    {
        // The caller owns the dialog and deletes it after reading its state. It is returned even
        // if Finished did not arrive in time, with the failure already recorded.
        auto* dialog = new QDownloadApp(nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        // The spy is connected after show and wait counts just what arrives while it runs, so this
        // relies on Finished coming from the event loop and not from within show.
        QSignalSpy finished(dialog, &QDownloadApp::Finished);
        EXPECT_TRUE(finished.wait(20000));
        return dialog;
    }

    WidgetTestState state;
    TestTree tree;
    LocalHttpServer server;
    QString publicKey;
    QString installed;
    QByteArray installedHash;
    // Initialised before the constructor body runs, so it holds the locator from before the
    // fixture replaced it.
    std::function<QString()> previousLocator = QDownloadApp::s_installedBundle;
};

// Clicks OK on an installed update: true when it ended the program.
bool OkEndsTheProgram(QDownloadApp* dialog)
{
    const auto endProgram = QDownloadApp::s_endProgram;
    bool ended = false;
    // Stands in for the real exit, which would end the test run. It captures a local by reference,
    // so the former hook must be back before this function returns.
    QDownloadApp::s_endProgram = [&ended] { ended = true; };
    QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
    QDownloadApp::s_endProgram = endProgram;
    return ended;
}

}  // namespace

TEST(UpdateInstall, ASignedArchiveReplacesTheBundleAndOkRecordsTheVersion)
{
    InstallFixture fixture;
    const QString archive = fixture.tree.Path("good.zip");
    fixture.Offer(ReadFile(archive), fixture.Sign(archive));
    QDownloadApp* dialog = fixture.Download();
    ASSERT_TRUE(dialog->Installed()) << dialog->FailureText().toStdString();
    EXPECT_TRUE(dialog->OkButton->isVisible());
    EXPECT_EQ(ReadFile(fixture.installed + "/Contents/MacOS/program"), QByteArray("new program"));
    EXPECT_FALSE(QFile::exists(fixture.installed + "/Contents/Resources/keep"));
    // The archive holds the relative target MacOS/program; symLinkTarget reports it as an absolute
    // path, which must lie inside the installed bundle and not in the release folder.
    EXPECT_EQ(QFileInfo(fixture.installed + "/Contents/current").symLinkTarget(),
              QFileInfo(fixture.installed + "/Contents/MacOS/program").absoluteFilePath());
    // Neither the set-aside old bundle nor the unpacked new one may remain beside the installed
    // one.
    EXPECT_FALSE(QFile::exists(fixture.installed + ".old"));
    EXPECT_FALSE(QFile::exists(fixture.installed + ".new"));
    EXPECT_TRUE(OkEndsTheProgram(dialog));
    const auto record = OpenVersionRecord();
    EXPECT_EQ(record->value(QStringLiteral("VNo")).toString(), QStringLiteral("16.3.0.1"));
    EXPECT_EQ(record->value(QStringLiteral("VInfoType")).toString(), QStringLiteral("Minor"));
    EXPECT_EQ(record->value(QStringLiteral("VUpdate")).toString(), QStringLiteral("Minor Update"));
    delete dialog;
}

// Escape and the window system's close (Alt+F4) leave the dialog on screen
// while it downloads and installs, and once the update is in, where only OK
// records the version and ends the program. Once the download has failed,
// they close it as Close does.
TEST(UpdateInstall, TheDownloadStaysOnScreenUntilItsOwnButtonsCloseIt)
{
    InstallFixture fixture;
    const QString archive = fixture.tree.Path("good.zip");
    // Tries both ways out and reports each, such as "stays goes". The dialog is shown again in
    // between, so that the second attempt starts from a visible window even if Escape hid it.
    const auto tryToLeave = [](QDownloadApp* dialog) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCoreApplication::processEvents();
        const bool afterEscape = dialog->isVisible();
        dialog->show();
        dialog->windowHandle()->close();
        QCoreApplication::processEvents();
        return QStringLiteral("%1 %2").arg(afterEscape ? "stays" : "goes", dialog->isVisible() ? "stays" : "goes");
    };
    // The unsigned round comes first because it compares the bundle with its original hash, which
    // the signed round changes.
    for (const bool isSigned : {false, true}) {
        SCOPED_TRACE(isSigned ? "signed" : "unsigned");
        fixture.server.Serve(QStringLiteral("/update/DazuzevDodezirorer.zip.sig"), QByteArray(), 404);
        fixture.Offer(ReadFile(archive), isSigned ? fixture.Sign(archive) : QByteArray());
        // Holding the server's answer keeps the download unfinished while the first attempts to
        // leave are made.
        fixture.server.Hold();
        // No WA_DeleteOnClose here, unlike in Download: the test owns this dialog and asks for its
        // visibility after it has closed.
        const std::unique_ptr<QDownloadApp> dialog(new QDownloadApp(nullptr));
        QSignalSpy finished(dialog.get(), &QDownloadApp::Finished);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        ASSERT_TRUE(QTest::qWaitFor([&fixture] { return fixture.server.Waiting() == 1; }, 20000));
        EXPECT_EQ(tryToLeave(dialog.get()).toStdString(), "stays stays");
        fixture.server.Release();
        ASSERT_TRUE(finished.wait(20000));
        ASSERT_EQ(dialog->Installed(), isSigned) << dialog->FailureText().toStdString();
        EXPECT_EQ(tryToLeave(dialog.get()).toStdString(), isSigned ? "stays stays" : "goes goes");
        EXPECT_EQ(TreeHash(fixture.installed) == fixture.installedHash, !isSigned);
        if (isSigned) {
            EXPECT_TRUE(OkEndsTheProgram(dialog.get()));
            EXPECT_EQ(OpenVersionRecord()->value(QStringLiteral("VNo")).toString(), QStringLiteral("16.3.0.1"));
        }
    }
}

TEST(UpdateInstall, BadArchivesAreRefusedAndTheBundleStaysAsItWas)
{
    InstallFixture fixture;
    const QString good = fixture.tree.Path("good.zip");
    const QByteArray goodBytes = ReadFile(good);
    const QByteArray goodSignature = fixture.Sign(good);

    QByteArray tampered = goodBytes;
    // Flips one bit in the middle byte. The length stays the same, so the signature check has to
    // notice the contents.
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 0x40);
    // The same bytes under another name, so that this signature goes to other.zip.sig and does not
    // overwrite good.zip.sig.
    const QString other = fixture.tree.Write(QStringLiteral("other.zip"), goodBytes);
    const QByteArray wronglySigned = fixture.Sign(other, "other.pem");

    // Archives that would write outside the staging folder, properly signed.
    fixture.tree.Write(QStringLiteral("escape/DazuzevDodezirorer.app/x"), "x");
    // Python writes the entry name as given, including the leading dots that point above the
    // unpacking folder.
    RunTool(QStringLiteral("/usr/bin/python3"),
        {"-c", "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\nz.writestr('../evil.txt','evil')\n"
               "z.writestr('DazuzevDodezirorer.app/x','x')\nz.close()",
         fixture.tree.Path("dotdot.zip")});
    QFile::link(QStringLiteral("/etc"), fixture.tree.Path("escape/DazuzevDodezirorer.app/link"));
    RunTool(QStringLiteral("zip"), {"-q", "-r", "-y", fixture.tree.Path("link.zip"), "DazuzevDodezirorer.app"},
        fixture.tree.Path("escape"));
    // The first entry, a, is a symbolic link to /tmp: system 3 marks Unix attributes, and 0o120777
    // in the upper 16 bits is the link type with its mode. The second entry, a/evil, would then be
    // written through it as /tmp/evil.
    RunTool(QStringLiteral("/usr/bin/python3"),
        {"-c", "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\ni=zipfile.ZipInfo('a')\n"
               "i.create_system=3\ni.external_attr=0o120777<<16\nz.writestr(i,'/tmp')\n"
               "z.writestr('a/evil','evil')\nz.close()",
         fixture.tree.Path("through.zip")});

    struct Case
    {
        const char* name;
        QByteArray archive;
        QByteArray signature;
        // A fragment of the expected failure text, found with contains. It tells the refusals
        // apart, so a case cannot pass by failing for another reason.
        const char* reason;
    };
    // The last three archives carry valid signatures of their own, so they get past the signature
    // check and must be refused for their entries.
    const Case cases[] = {
        {"tampered", tampered, goodSignature, "not signed by the maker"},
        {"unsigned", goodBytes, QByteArray(), "no signature"},
        {"wrongly signed", goodBytes, wronglySigned, "not signed by the maker"},
        {"dot-dot entry", ReadFile(fixture.tree.Path("dotdot.zip")), fixture.Sign(fixture.tree.Path("dotdot.zip")),
         "outside its own folder"},
        {"link out", ReadFile(fixture.tree.Path("link.zip")), fixture.Sign(fixture.tree.Path("link.zip")),
         "link outside"},
        {"write through a link", ReadFile(fixture.tree.Path("through.zip")),
         fixture.Sign(fixture.tree.Path("through.zip")), "link outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server is shared by the cases, so the signature of the previous one is withdrawn
        // first; otherwise the unsigned case would be offered it.
        fixture.server.Serve(QStringLiteral("/update/DazuzevDodezirorer.zip.sig"), QByteArray(), 404);
        fixture.Offer(c.archive, c.signature);
        QDownloadApp* dialog = fixture.Download();
        EXPECT_FALSE(dialog->Installed());
        EXPECT_TRUE(dialog->FailureText().contains(QString::fromUtf8(c.reason))) << dialog->FailureText().toStdString();
        EXPECT_TRUE(dialog->CloseButton->isVisible());
        EXPECT_FALSE(dialog->OkButton->isVisible());
        EXPECT_EQ(TreeHash(fixture.installed), fixture.installedHash);
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/evil")));
        delete dialog;
    }
    EXPECT_FALSE(QFile::exists(fixture.tree.Path("evil.txt")));
}

TEST(UpdateInstall, NoKeyConfiguredMeansNoInstallation)
{
    InstallFixture fixture;
    QString error;
    const QString good = fixture.tree.Path("good.zip");
    fixture.Sign(good);
    // The archive and signature are good, as the second call shows by passing with the real key,
    // so the refusal here comes from the empty key alone.
    EXPECT_FALSE(UpdateInstaller::VerifyArchiveSignature(good, good + ".sig", QString(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no update key")));
    EXPECT_TRUE(UpdateInstaller::VerifyArchiveSignature(good, good + ".sig", fixture.publicKey, &error));
}
