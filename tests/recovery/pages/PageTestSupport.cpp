#include "tests/recovery/pages/PageTestSupport.h"

#include "platform/DiskFacts.h"
#include "platform/PlistFormat.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/RecordFields.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestTree.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QDialog>
#include <QLabel>
#include <QSettings>
#include <QThread>
#include <QTextEdit>

#include <gtest/gtest.h>

QString DiskFolder()
{
    static TestTree tree;
    static const QString folder = [] {
        const QString path = tree.MakeDir(QStringLiteral("disks"));
        const int status =
            QProcess::execute(QStringLiteral(SUITE_SOURCE_DIR "/tests/fixtures/make_scan_disks.sh"), {path});
        EXPECT_EQ(status, 0);
        return path;
    }();
    return folder;
}

void UseDiskFolder()
{
    DiskFacts::SetImageFolder(DiskFolder());
    BuildDriveList();
}

tagDriveInfo* VolumeNamed(const QString& name)
{
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwParentId != 0 && Utf16Text(record->wszDisplayName, record->dwNameLength, 128) == name)
            return record;
    }
    return nullptr;
}

bool WaitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        // Sleeps between rounds: a spinning window thread starves the scan
        // threads of a small machine.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void WritePageKeys(const QString& plistPath, bool enablePage, bool deepScanSlider)
{
    QSettings plist(plistPath, PlistFormat());
    plist.setValue(QStringLiteral("EnablePage"), enablePage);
    plist.setValue(QStringLiteral("DeepScanSlider"), deepScanSlider);
}

void CatchNextMessage(QString* text)
{
    AnswerNextModal([text](QDialog* dialog) {
        text->clear();
        for (const QTextEdit* edit : dialog->findChildren<QTextEdit*>())
            *text += edit->toPlainText();
        if (text->isEmpty()) {
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                *text += label->text() + QLatin1Char('\n');
        }
        dialog->done(QDialog::Rejected);
    });
}

void Shot(const QString& name)
{
    const QString folder = qEnvironmentVariable("SUITE_SHOTS_DIR");
    if (folder.isEmpty())
        return;
    // Let the windows paint first.
    WaitFor([] { return false; }, 700);
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), folder + QLatin1Char('/') + name + QStringLiteral(".png")});
}
