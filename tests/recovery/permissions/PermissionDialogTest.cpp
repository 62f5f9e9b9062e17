/*
 * Checks the gates that decide whether a scan or an image creation may go on when a kernel
 * extension or a permission is involved. The step functions turn a PermissionFacts into a decision
 * without showing anything; the Run...Gate functions act on it, show the dialogs and return
 * whether the operation goes on. The tests build the facts by hand and arrange the answer to a
 * dialog before calling the gate that opens it. Staging is followed through a running request
 * counter and pApp.m_bKextAllowed, while StagingWatch notes any program really started. The
 * remaining tests cover the dialogs' layout and links and the version check.
 */
#include "platform/tools/ToolRunner.h"
#include "recovery/permissions/KextDialogs.h"
#include "recovery/permissions/KextStager.h"
#include "recovery/permissions/PermissionGate.h"
#include "recovery/permissions/T2M1Dialogs.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestTree.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Records every run of the programs that staging an extension would need.
struct StagingWatch
{
    StagingWatch()
    {
        for (const char* program : {"cp", "chmod", "chown", "kextutil"}) {
            ToolRunner::SetStandIn(QLatin1String(program), [this, program](const QStringList&) {
                runs << QLatin1String(program);
                return ToolOutput::Printed(QString());
            });
        }
    }
    ~StagingWatch()
    {
        for (const char* program : {"cp", "chmod", "chown", "kextutil"})
            ToolRunner::SetStandIn(QLatin1String(program), {});
    }
    // Program names in the order they were started; empty means that nothing was run.
    QStringList runs;
};

// The starting point for the tables: everything is set so that the chip and the consent alone
// choose the step, and a test then changes single facts. Chip 32 is a T2 Mac, 16 Apple silicon and
// 0 neither. extensionSource is not set here, so tests of the image gate set it themselves.
PermissionFacts MacFacts(unsigned char chip, PermissionFacts::Consent consent)
{
    PermissionFacts facts;
    facts.sipEnabled = true;
    facts.fullDiskAccess = true;
    facts.recordMarked = true;
    facts.chipKind = chip;
    facts.startupVolume = true;
    facts.deepScan = true;
    facts.consent = consent;
    return facts;
}

} // namespace

// Goes through all four pairs of mark and startup volume. The gate gets no parent window and no
// answer is arranged, because no dialog may open.
TEST(PermissionGate, LinuxFactsNeverShowADialog)
{
    WidgetTestState state;
    pApp.m_bSIPEnabled = 0;
    pApp.m_bFullDiskAccess = 1;
    pApp.m_bKextAllowed = 0;
    StagingWatch watch;
    for (bool marked : {false, true}) {
        for (bool startup : {false, true}) {
            const PermissionFacts facts = MachineFacts(marked, 0, startup);
            EXPECT_EQ(DriveScanStep(facts), PermissionStep::Proceed);
            EXPECT_TRUE(RunDriveScanGate(nullptr, facts));
        }
    }
    EXPECT_TRUE(watch.runs.isEmpty());
}

// The order of the questions shows in the rows: with everything else equal, missing full disk
// access comes before the missing record. Without a deep scan a T2 Mac proceeds, while chip 0
// still gets the notice.
TEST(PermissionGate, MacFactsChooseTheirDialog)
{
    // Each lambda is called on the spot and changes one fact of the starting point, so the row
    // shows what that fact alone does. For example, chip 32 without a record gives KextNotice, and
    // the same facts with protection off give Proceed.
    const struct { PermissionFacts facts; PermissionStep step; } cases[] = {
        {MacFacts(32, PermissionFacts::NoRecord), PermissionStep::KextNotice},
        {MacFacts(32, PermissionFacts::NotAllowed), PermissionStep::KextPending},
        {MacFacts(32, PermissionFacts::Allowed), PermissionStep::StageAndProceed},
        {MacFacts(16, PermissionFacts::NoRecord), PermissionStep::RecoveryMode},
        {[] { auto f = MacFacts(32, PermissionFacts::NoRecord); f.fullDiskAccess = false; return f; }(),
         PermissionStep::FullDiskAccess},
        {[] { auto f = MacFacts(32, PermissionFacts::NoRecord); f.deepScan = false; return f; }(), PermissionStep::Proceed},
        {[] { auto f = MacFacts(0, PermissionFacts::NoRecord); f.deepScan = false; return f; }(), PermissionStep::KextNotice},
        {[] { auto f = MacFacts(32, PermissionFacts::NoRecord); f.sipEnabled = false; return f; }(), PermissionStep::Proceed},
        {[] { auto f = MacFacts(32, PermissionFacts::NoRecord); f.startupVolume = false; return f; }(), PermissionStep::Proceed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DriveScanStep(c.facts), c.step);
}

// An unmarked source never leads to a dialog: it is staged quietly if the extension is allowed and
// otherwise just proceeds. A marked one asks according to the consent, except on Apple silicon,
// where image creation proceeds although a drive scan would ask for recovery mode.
TEST(PermissionGate, CreateImageStepsFollowTheMarkAndTheConsent)
{
    // MacFacts is a marked extension source with protection on.
    const auto with = [](unsigned char chip, PermissionFacts::Consent consent, bool marked, bool source) {
        PermissionFacts facts = MacFacts(chip, consent);
        // Turned off so that extensionSource alone makes the disk count here; the row with both
        // false proceeds.
        facts.startupVolume = false;
        facts.recordMarked = marked;
        facts.extensionSource = source;
        return facts;
    };
    const struct
    {
        const char* what;
        PermissionFacts facts;
        PermissionStep step;
    } cases[] = {
        {"unmarked, allowed", with(0, PermissionFacts::Allowed, false, true), PermissionStep::StageQuietly},
        {"unmarked, not allowed", with(0, PermissionFacts::NotAllowed, false, true), PermissionStep::Proceed},
        {"unmarked, no record", with(0, PermissionFacts::NoRecord, false, true), PermissionStep::Proceed},
        {"marked, allowed", with(0, PermissionFacts::Allowed, true, true), PermissionStep::StageAndProceed},
        {"marked, not allowed", with(0, PermissionFacts::NotAllowed, true, true), PermissionStep::KextPending},
        {"marked, no record", with(0, PermissionFacts::NoRecord, true, true), PermissionStep::KextNotice},
        {"marked T2 disk, no record", with(32, PermissionFacts::NoRecord, true, true), PermissionStep::KextNotice},
        {"marked Apple-silicon disk", with(16, PermissionFacts::NoRecord, true, true), PermissionStep::Proceed},
        {"not a whole disk or startup volume", with(0, PermissionFacts::NoRecord, true, false),
         PermissionStep::Proceed},
        {"protection off", [&] { auto f = with(0, PermissionFacts::NoRecord, true, true); f.sipEnabled = false;
                                 return f; }(), PermissionStep::Proceed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreateImageStep(c.facts), c.step) << c.what;

    // This machine's own answers: protection off, so no step for any source.
    pApp.m_bSIPEnabled = 0;
    // The facts are marked and made an extension source by hand, so only the protection being off
    // can be what leads to Proceed.
    PermissionFacts here = MachineFacts(true, 0, false);
    here.extensionSource = true;
    EXPECT_EQ(CreateImageStep(here), PermissionStep::Proceed);
}

// Both kinds of source are staged when the extension is allowed, but only the marked one also sets
// m_bKextAllowed.
TEST(PermissionGate, CreateImageGateStagesAndMarksOnlyForAMarkedSource)
{
    WidgetTestState state;
    StagingWatch watch;
    QWidget window;
    PermissionFacts facts = MacFacts(0, PermissionFacts::Allowed);
    facts.extensionSource = true;
    // The counter runs on across tests, so only the difference from this value means anything.
    const int before = KernelExtensionStageRequests();
    pApp.m_bKextAllowed = 0;
    facts.recordMarked = false;
    // Consent is Allowed, so the gate opens no dialog and none has to be answered.
    EXPECT_TRUE(RunCreateImageGate(&window, facts));
    EXPECT_EQ(KernelExtensionStageRequests(), before + 1);
    // Quiet staging raises the counter but leaves the flag alone.
    EXPECT_EQ(pApp.m_bKextAllowed, 0);
    facts.recordMarked = true;
    EXPECT_TRUE(RunCreateImageGate(&window, facts));
    EXPECT_EQ(KernelExtensionStageRequests(), before + 2);
    EXPECT_EQ(pApp.m_bKextAllowed, 1);
    // Two requests were counted, yet none of the watched programs was started.
    EXPECT_TRUE(watch.runs.isEmpty());

    // Cancel on the notice keeps the user on the window; so does closing it.
    facts.consent = PermissionFacts::NoRecord;
    // The consent now has no record, so a marked source leads to the notice.
    AnswerNextModal([](QDialog* shown) {
        auto* notice = qobject_cast<KEXTMessageDialog*>(shown);
        ASSERT_NE(notice, nullptr);
        notice->CancelButton->click();
    });
    EXPECT_FALSE(RunCreateImageGate(&window, facts));
    AnswerNextModal([](QDialog* shown) { shown->reject(); });
    EXPECT_FALSE(RunCreateImageGate(&window, facts));
    pApp.m_bKextAllowed = 0;
}

// Going on from the notice to the approval steps counts one staging request but starts none of the
// watched programs, and the scan does not follow.
TEST(PermissionGate, NoticeThenApprovalStagesNothing)
{
    WidgetTestState state;
    StagingWatch watch;
    const int before = KernelExtensionStageRequests();
    AnswerNextModal([](QDialog* shown) {
        auto* notice = qobject_cast<KEXTMessageDialog*>(shown);
        ASSERT_NE(notice, nullptr);
        // Return must not press a button of the notice by accident; the dialog has to stay open.
        QTest::keyClick(notice, Qt::Key_Return);
        EXPECT_TRUE(notice->isVisible());
        // Arranged inside the first answer and before Next is clicked, because that click is what
        // leads to the approval dialog.
        AnswerNextModal([](QDialog* next) {
            auto* approval = qobject_cast<AllowKEXTLoadDialog*>(next);
            ASSERT_NE(approval, nullptr);
            // The approval has two stages: Finished and the hint stay hidden until Next is
            // clicked, and Next then disappears.
            EXPECT_FALSE(approval->FinishedButton->isVisible());
            EXPECT_FALSE(approval->HintLabel->isVisible());
            approval->NextButton->click();
            EXPECT_TRUE(approval->FinishedButton->isVisible());
            EXPECT_TRUE(approval->HintLabel->isVisible());
            EXPECT_FALSE(approval->NextButton->isVisible());
            approval->CloseButton->click();
        });
        notice->NextButton->click();
    });
    QWidget window;
    // The gate returns false even though the person went through the steps: showing them is not
    // yet an approval.
    EXPECT_FALSE(RunDriveScanGate(&window, MacFacts(32, PermissionFacts::NoRecord)));
    EXPECT_EQ(KernelExtensionStageRequests(), before + 1);
    EXPECT_TRUE(watch.runs.isEmpty());

    // Allowed: staged without a dialog, and the scan goes on.
    EXPECT_TRUE(RunDriveScanGate(&window, MacFacts(32, PermissionFacts::Allowed)));
    // One request from the notice and one from this call.
    EXPECT_EQ(KernelExtensionStageRequests(), before + 2);
    EXPECT_TRUE(watch.runs.isEmpty());
    pApp.m_bKextAllowed = 0;
}

// Neither answer lets the scan go on: OK on the full disk access dialog only closes it.
TEST(PermissionGate, CancelOnTheNoticeStopsAndFullDiskAccessOkStops)
{
    WidgetTestState state;
    QWidget window;
    AnswerNextModal([](QDialog* shown) { qobject_cast<KEXTMessageDialog*>(shown)->CancelButton->click(); });
    EXPECT_FALSE(RunDriveScanGate(&window, MacFacts(32, PermissionFacts::NoRecord)));

    auto facts = MacFacts(16, PermissionFacts::NoRecord);
    // With access, chip 16 without a record would lead to recovery mode; without it, the access
    // dialog has to come first.
    facts.fullDiskAccess = false;
    AnswerNextModal([](QDialog* shown) {
        auto* access = qobject_cast<T2M1FullDiskAccessDialog*>(shown);
        ASSERT_NE(access, nullptr);
        access->OpenSecurityButton->click();   // not available here; the dialog stays
        EXPECT_TRUE(access->isVisible());
        access->OKButton->click();
    });
    EXPECT_FALSE(RunDriveScanGate(&window, facts));
}

// Builds all six dialogs anew for each of the eight pairs of edition and language, since both are
// set before the constructors run.
TEST(PermissionDialogs, SizesTitlesAndVariants)
{
    WidgetTestState state;
    for (unsigned char edition : {32, 16}) {
        pApp.m_nEdition = edition;
        for (LanguageType language : {LanguageEnglish, LanguageFrench, LanguageJapanese, LanguageChinese}) {
            SetLanguage(language);
            const QString title = edition == 32 ? QStringLiteral("Zuderaz Photo Recovery") : QStringLiteral("Zuderaz Data Recovery");
            // The order is shared with the sizes below and with the fixed indices 2 to 5 further
            // down, whose static_casts are valid only while each dialog keeps its place.
            std::unique_ptr<FramelessDialog> dialogs[] = {
                std::make_unique<AllowKEXTLoadDialog>(), std::make_unique<AllowKEXTPendingDialog>(),
                std::make_unique<KEXTMessageDialog>(), std::make_unique<T2M1RecoveryModeInfo>(),
                std::make_unique<T2M1MessageDialog>(32), std::make_unique<T2M1FullDiskAccessDialog>()};
            const QSize sizes[] = {{900, 573}, {900, 573}, {520, 230}, {900, 590}, {520, 230}, {900, 602}};
            for (int i = 0; i < 6; ++i) {
                EXPECT_EQ(dialogs[i]->size(), sizes[i]) << i;
                EXPECT_EQ(dialogs[i]->windowTitle(), title) << i;
            }
            auto* notice = static_cast<KEXTMessageDialog*>(dialogs[2].get());
            const bool eastern = language == LanguageJapanese || language == LanguageChinese;
            // Japanese and Chinese texts start 9 pixels lower than the others.
            EXPECT_EQ(notice->label->y(), eastern ? 19 : 10);
            auto* offer = static_cast<T2M1MessageDialog*>(dialogs[4].get());
            EXPECT_EQ(offer->EnableExtensionButton->geometry(),
                      language == LanguageFrench ? QRect(200, 150, 170, 20) : QRect(220, 150, 150, 20));
            auto* access = static_cast<T2M1FullDiskAccessDialog*>(dialogs[5].get());
            // The dialogs are never shown here, so isVisible would be false for every child.
            // isVisibleTo tells whether the child would appear once its dialog does.
            EXPECT_EQ(access->Step3DescPhotoLabel->isVisibleTo(access), edition == 32);
            EXPECT_EQ(access->HelpButton->isVisibleTo(access), language != LanguageChinese);
            auto* steps = static_cast<T2M1RecoveryModeInfo*>(dialogs[3].get());
            EXPECT_EQ(steps->RecoveryModeButton->isVisibleTo(steps), language != LanguageChinese);
            // These widths apply when no property list sets SupportWidth; the links test below
            // sets it to 230.
            EXPECT_EQ(steps->SupportLinkButton->width(), language == LanguageChinese ? 150 : 195);
        }
    }
    // The offer for chip 16 has the button about SIP in place of the one that enables the
    // extension.
    T2M1MessageDialog silicon(16);
    EXPECT_TRUE(silicon.DisableSIPButton->isVisibleTo(&silicon));
    EXPECT_FALSE(silicon.EnableExtensionButton->isVisibleTo(&silicon));
}

// The addresses come from a property list written for the test, so the path has to be set before
// the dialogs are built.
TEST(PermissionDialogs, LinksGoToTheUrlHandler)
{
    WidgetTestState state;
    TestTree tree;
    pApp.m_strAppPlistPath = tree.Write(QStringLiteral("own.plist"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>EmailToSupport_EN</key><string>help@example.com</string>"
        "<key>M1RecoveryModeLink_EN</key><string>https://example.com/sip</string>"
        "<key>SupportWidth</key><integer>230</integer></dict>\n</plist>\n");
    // The space and the # are there on purpose: a # put into a URL unescaped starts the fragment
    // and would cut the path short.
    pApp.m_strProductResourcesPath = tree.MakeDir(QStringLiteral("Res #2"));
    tree.Write(QStringLiteral("Res #2/help_en/Assign_Full_Disk_Access.htm"), "<html></html>");
    // Must exist before the first click, so that the links land in its list instead of being
    // opened.
    UrlCatcher catcher({"https", "mailto", "file"});
    T2M1RecoveryModeInfo steps;
    EXPECT_EQ(steps.SupportLinkButton->text(), QStringLiteral("help@example.com"));
    EXPECT_EQ(steps.SupportLinkButton->width(), 230);
    steps.RecoveryModeButton->click();
    steps.SupportLinkButton->click();
    T2M1FullDiskAccessDialog access;
    access.HelpButton->click();
    // Stops the test if a link is lacking, since the lines below index the list.
    ASSERT_EQ(catcher.urls.size(), 3);
    EXPECT_EQ(catcher.urls[0].toString(), QStringLiteral("https://example.com/sip"));
    EXPECT_EQ(catcher.urls[1].toString(), QStringLiteral("mailto:help@example.com"));
    EXPECT_EQ(catcher.urls[2].toLocalFile(), pApp.m_strProductResourcesPath + QStringLiteral("/help_en/Assign_Full_Disk_Access.htm"));
    pApp.m_strAppPlistPath.clear();
}

// Despite its name the function is no open-ended comparison: 13.0 gives false. A version needs 11
// or 12 followed by a dot, so a bare 11 fails, while spaces around 11.0 do no harm.
TEST(KextStager, NewerAlertOnlyForElevenAndTwelve)
{
    for (const char* version : {"11.7.10", "12.6", " 11.0 "})
        EXPECT_TRUE(IsHigherOSVersion(QLatin1String(version))) << version;
    for (const char* version : {"10.15.7", "13.0", "11", ""})
        EXPECT_FALSE(IsHigherOSVersion(QLatin1String(version))) << version;
}

// Five of the six pairs of chip and mark reach the gate; each goes on without a dialog, without
// staging and without reading the facts again.
TEST(DeepScanGate, LinuxFactsAreNotApplicable)
{
    WidgetTestState state;
    pApp.m_bSIPEnabled = 0;
    pApp.m_bKextAllowed = 0;
    StagingWatch watch;
    const int before = KernelExtensionStageRequests();
    int refreshed = 0;
    for (unsigned char chip : {0, 16, 32}) {
        for (bool marked : {false, true}) {
            PermissionFacts facts = MachineFacts(marked, chip, false);
            // Protection is off here, so the database is never read.
            EXPECT_EQ(facts.consent, PermissionFacts::NoRecord);
            if (chip == 16 && marked)
                continue;   // Apple silicon offers by the mark alone (below)
            EXPECT_EQ(DeepScanFirstStep(facts), DeepScanStep::NotApplicable);
            // The callback would supply fresh facts after an offer; here it only counts, and the
            // count has to stay 0.
            EXPECT_TRUE(RunDeepScanGate(nullptr, facts, [&] { ++refreshed; return facts; }));
        }
    }
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(KernelExtensionStageRequests(), before);
    EXPECT_EQ(pApp.m_bKextAllowed, 0);
    EXPECT_TRUE(watch.runs.isEmpty());
}

// The same offer dialog can end in three ways, and the gate must tell Cancel from a plain close:
// the first stops the scan, the second lets it go on without the extension.
TEST(DeepScanGate, OffersAndTheirAnswers)
{
    WidgetTestState state;
    QWidget window;
    pApp.m_bKextAllowed = 0;
    const int before = KernelExtensionStageRequests();

    // Apple silicon: How to disable SIP shows the instructions and ends; Cancel ends; closing otherwise goes on.
    AnswerNextModal([](QDialog* shown) {
        auto* offer = qobject_cast<T2M1MessageDialog*>(shown);
        ASSERT_NE(offer, nullptr);
        EXPECT_TRUE(offer->DisableSIPButton->isVisible());
        EXPECT_FALSE(offer->EnableExtensionButton->isVisible());
        // Arranged before the button is clicked, because that click leads to the instructions.
        AnswerNextModal([](QDialog* next) {
            ASSERT_NE(qobject_cast<T2M1RecoveryModeInfo*>(next), nullptr);
            next->close();
        });
        offer->DisableSIPButton->click();
    });
    // The empty callback fits all three Apple silicon calls: none of these answers needs the facts
    // read again.
    EXPECT_FALSE(RunDeepScanGate(&window, MacFacts(16, PermissionFacts::NoRecord), {}));
    AnswerNextModal([](QDialog* shown) { qobject_cast<T2M1MessageDialog*>(shown)->CancelButton->click(); });
    EXPECT_FALSE(RunDeepScanGate(&window, MacFacts(16, PermissionFacts::NoRecord), {}));
    AnswerNextModal([](QDialog* shown) { shown->reject(); });
    EXPECT_TRUE(RunDeepScanGate(&window, MacFacts(16, PermissionFacts::NoRecord), {}));

    // T2 without a record: Enable Extension reads the facts again; still no
    // record opens the approval steps with Next shown, and no scan follows.
    QDialog* guided = nullptr;
    AnswerNextModal([](QDialog* shown) {
        auto* offer = qobject_cast<T2M1MessageDialog*>(shown);
        ASSERT_NE(offer, nullptr);
        EXPECT_TRUE(offer->EnableExtensionButton->isVisible());
        AnswerNextModal([](QDialog* next) {
            auto* approval = qobject_cast<AllowKEXTLoadDialog*>(next);
            ASSERT_NE(approval, nullptr);
            EXPECT_TRUE(approval->NextButton->isVisible());
            EXPECT_FALSE(approval->FinishedButton->isVisible());
            approval->CloseButton->click();
        });
        offer->EnableExtensionButton->click();
    });
    int refreshed = 0;
    // Gives back the same facts as before, as if the person had approved nothing in the meantime.
    const auto none = [&] { ++refreshed; return MacFacts(32, PermissionFacts::NoRecord); };
    EXPECT_FALSE(RunDeepScanGate(&window, MacFacts(32, PermissionFacts::NoRecord), none,
                                 [&](QDialog* guidance) { guided = guidance; }));
    EXPECT_EQ(refreshed, 1);
    // The pointer is used after the gate has returned, so the dialog passed to the hook has to
    // outlive the call.
    EXPECT_NE(qobject_cast<AllowKEXTLoadDialog*>(guided), nullptr);

    // Allowed by the time Enable Extension is pressed: staged and the scan goes on.
    AnswerNextModal([](QDialog* shown) { qobject_cast<T2M1MessageDialog*>(shown)->EnableExtensionButton->click(); });
    // The first facts say NotAllowed and the fresh ones Allowed; the fresh ones have to decide.
    EXPECT_TRUE(RunDeepScanGate(&window, MacFacts(32, PermissionFacts::NotAllowed), [] {
        return MacFacts(32, PermissionFacts::Allowed);
    }));
    EXPECT_EQ(pApp.m_bKextAllowed, 1);
    // Just one request for the whole test: neither the Apple silicon answers nor the approval
    // steps above added any.
    EXPECT_EQ(KernelExtensionStageRequests(), before + 1);
    pApp.m_bKextAllowed = 0;
}

// Escape acts as the window system's close on these frameless dialogs. Closing
// the extension notice gives up the operation, as Cancel does: without the
// extension the startup disk cannot be read. Closing the deep-scan offer lets
// the read-only deep scan go on without the extension. Neither stages it.
TEST(PermissionGate, ClosingTheNoticeGivesUpAndClosingTheOfferScansWithoutTheExtension)
{
    WidgetTestState state;
    StagingWatch watch;
    QWidget window;
    pApp.m_bKextAllowed = 0;
    using Gate = std::function<bool(QWidget*)>;
    // The three gates share one signature, so a plain function pointer is enough to wrap each of
    // them. It is captured by value because the returned closure outlives this call.
    const auto kextGate = [](bool (*run)(QWidget*, const PermissionFacts&, const GuidanceHook&)) {
        return [run](QWidget* w) {
            PermissionFacts facts = MacFacts(32, PermissionFacts::NoRecord);
            // MacFacts leaves this unset, and without it the image gate would proceed and show no
            // notice.
            facts.extensionSource = true;
            return run(w, facts, {});
        };
    };
    const auto deepGate = [](unsigned char chip) {
        // Also captured by value: a reference to the parameter would dangle once the closure is
        // returned.
        return [chip](QWidget* w) { return RunDeepScanGate(w, MacFacts(chip, PermissionFacts::NoRecord), {}); };
    };
    const struct
    {
        const char* name;
        Gate gate;
        // Class name of the dialog expected to open, so that a gate showing the wrong one is
        // noticed even if its result fits.
        const char* dialog;
        bool goesOn;
    } cases[] = {
        {"drive scan", kextGate(RunDriveScanGate), "KEXTMessageDialog", false},
        {"whole-disk scan", kextGate(RunWholeDiskScanGate), "KEXTMessageDialog", false},
        {"image creation", kextGate(RunCreateImageGate), "KEXTMessageDialog", false},
        {"deep scan on a T2 Mac", deepGate(32), "T2M1MessageDialog", true},
        {"deep scan on Apple silicon", deepGate(16), "T2M1MessageDialog", true},
    };
    const struct
    {
        const char* name;
        // Works on a dialog already on screen; only then does it have the window handle that the
        // second way closes.
        std::function<void(QDialog*)> close;
    } ways[] = {
        {"Escape", [](QDialog* shown) { QTest::keyClick(shown, Qt::Key_Escape); }},
        {"window system", [](QDialog* shown) { shown->windowHandle()->close(); }},
    };
    const int before = KernelExtensionStageRequests();
    // Five gates with two ways of closing make ten runs, and the trace names the one that fails.
    for (const auto& c : cases) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(c.name) + " closed by " + way.name);
            QString shownClass;
            bool closed = false;
            AnswerNextModal([&](QDialog* shown) {
                shownClass = QLatin1String(shown->metaObject()->className());
                way.close(shown);
                // Lets a close that arrives as an event take effect before the dialog's visibility
                // is read.
                QCoreApplication::processEvents();
                closed = !shown->isVisible();
                // If the dialog ignored the close, it is ended here by force; otherwise the gate
                // would keep waiting in it and the test would hang instead of failing.
                if (!closed)
                    shown->done(-1);
            });
            // Opens the dialog and returns only once the answer above has closed it.
            EXPECT_EQ(c.gate(&window), c.goesOn);
            EXPECT_EQ(shownClass, QLatin1String(c.dialog));
            EXPECT_TRUE(closed);
        }
    }
    // Compared once after all ten runs: closing must not add a request, whereas Next on the notice
    // does.
    EXPECT_EQ(KernelExtensionStageRequests(), before);
    EXPECT_EQ(pApp.m_bKextAllowed, 0);
    EXPECT_TRUE(watch.runs.isEmpty());
}
