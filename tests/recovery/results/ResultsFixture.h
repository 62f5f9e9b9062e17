/*
 * Points the global pApp at a drive record owned by the running test and empties both settings
 * stores, so that what one test leaves there does not reach the next. Tests then adjust the drive
 * or the preview setting, build entries by hand and look up the resulting tree rows by id. The
 * window variant runs the same preparation first, because its ScanResults is created against that
 * global state.
 */
#pragma once

#include "platform/plist/PlistFormat.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/ResultsSink.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/core/SettingsStores.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <cstring>
#include <functional>
#include <memory>

// A scan's state starts clean in every test; the drive record is a plain
// volume unless a test makes it a whole disk.
class ResultsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static, so one directory serves the whole process; the paths must be set before a store
        // is opened, or the user's own settings would be cleared.
        static QTemporaryDir settingsDir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(PlistFormat(), QSettings::UserScope, settingsDir.path());
        OpenSettingsStore(QStringLiteral("Zuderaz"), QStringLiteral("VeduZezadavoRora"))->clear();
        OpenSettingsStore(QStringLiteral("Zuderaz"), QStringLiteral("RiduzErivodezIduv"))->clear();
        std::memset(&m_drive, 0, sizeof m_drive);
        const QString name = QStringLiteral("Volume");
        // Lengths are in bytes: the six UTF-16 units of "Volume" give 12.
        std::memcpy(m_drive.wszDisplayName, name.utf16(), static_cast<size_t>(name.size()) * 2);
        m_drive.dwNameLength = static_cast<uint32_t>(name.size() * 2);
        m_drive.dwParentId = 3;
        pApp.m_pCurrentDrive = &m_drive;
        pApp.m_nEdition = 16;
        pApp.m_bQuickScan = 1;
        pApp.m_bDeepScan = 0;
        pApp.m_bCDMode = 0;
        pApp.m_bStopProcess = 0;
    }

    void SetPreviewSetting(bool on)
    {
        // The edition picks the store, so call this after MakeWholeDiskPhotoScan, which changes
        // the edition to 32.
        const QString app = pApp.m_nEdition == 32 ? QStringLiteral("RiduzErivodezIduv")
                                                   : QStringLiteral("VeduZezadavoRora");
        OpenSettingsStore(QStringLiteral("Zuderaz"), app)->setValue(QStringLiteral("ShowPreviewDuringScanning"), on);
    }

    void MakeWholeDiskPhotoScan()
    {
        pApp.m_nEdition = 32;
        m_drive.dwParentId = 0;
        m_drive.dwDiskType = 1;
    }

public:
    static tagNTDIR Entry(unsigned long long id, unsigned long long parent, bool folder, uint8_t code)
    {
        tagNTDIR e{};
        e.qwEntryId = id;
        e.qwParentId = parent;
        e.bAttributes = folder ? 0x10 : 0x20;
        e.bFileSystem = code;
        e.llFileSize = folder ? 0 : 100;
        return e;
    }

protected:
    static QString NameOf(const tagNTDIR* r)
    {
        return r && r->pName ? QString::fromUtf16(r->pName) : QString();
    }

    static QTreeWidgetItem* FindItem(const QList<QTreeWidgetItem*>& tops, unsigned long long id)
    {
        QTreeWidgetItem* found = nullptr;
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
            // Column 1 holds the id as text. Text that is not a number converts to 0, so looking
            // for id 0 also matches such rows. The first match in parent-before-child order is
            // kept.
            if (!found && item->text(1).toULongLong() == id)
                found = item;
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i));
        };
        for (QTreeWidgetItem* top : tops)
            walk(top);
        return found;
    }

    tagDriveInfo m_drive;
};

// The same with a results window open for the scan.
class ResultsWindowFixture : public ResultsFixture
{
protected:
    void SetUp() override
    {
        ResultsFixture::SetUp();
        m_window = std::make_unique<ScanResults>();
        m_window->OnInit();
    }
    void TearDown() override
    {
        // The list is emptied and the window destroyed while m_drive, which pApp still points to,
        // exists.
        m_window->CleanList();
        m_window.reset();
    }

    QTreeWidgetItem* Item(unsigned long long id) const { return FindItem(m_window->TopLevelItems(), id); }

    std::unique_ptr<ScanResults> m_window;
};
