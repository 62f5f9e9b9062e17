/*
 * Builds the fonts, buttons and tree that give the imaging windows one look, and starts the scan
 * of the current drive record. The factories return widgets without a parent, so the caller has to
 * place them in a layout or give them one. StartImageScan depends on shared state:
 * pApp.m_pCurrentDrive must be set beforehand, and the mode and source flags in pApp are written
 * before the results window starts. Checks and the password question come first, so a refusal
 * there leaves the calling window untouched.
 */
#include "recovery/imaging/ImagingWidgets.h"

#include "recovery/chrome/MainWindowFrame.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/WipeText.h"
#include "recovery/filesystems/apfs/ApfsPasswordHint.h"
#include "recovery/pages/ScanSource.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scan/WorkerChoice.h"
#include "recovery/widgets/PasswordDialogs.h"

#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const char* const kTreeStyle =
    "QHeaderView::section{background-color: rgb(66,66,76);border: 1px solid #74748D;height:26px;margin: 0px;"
    "color: white;}"
    "QTreeView::item:selected{background-color:#3399FF;}";

const char* const kActionStyle =
    "QPushButton{border-image: url(:/images/SearchLostVolume/img_Search.png)}"
    "QPushButton:disabled { border-image: url(:/images/SearchLostVolume/img_SearchDisable.png);}";

} // namespace

QFont ImagingFont(int points)
{
    QFont font(QStringLiteral("Helvetica Neue"));
    font.setPointSize(points);
    return font;
}

QPushButton* ImagingButton(const QString& objectName, QSize size, int points)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setFixedSize(size);
    button->setFont(ImagingFont(points));
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton{border-image: url(:/images/Resources/img_NotActiveSmall.png);"
                                         "color: white;}"));
    return button;
}

QPushButton* ImagingActionButton(const QString& objectName)
{
    QPushButton* button = ImagingButton(objectName, {150, 45}, 16);
    // A new sheet replaces the one from ImagingButton as a whole, its white text colour included;
    // the palette below supplies the white instead.
    button->setStyleSheet(QLatin1String(kActionStyle));
    QPalette palette = button->palette();
    // The disabled group is set as well, so the caption stays white while the button cannot be
    // pressed.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::ButtonText, Qt::white);
    button->setPalette(palette);
    return button;
}

QTreeWidget* ImagingTree(const QString& objectName, const QStringList& headers)
{
    auto* tree = new QTreeWidget;
    tree->setObjectName(objectName);
    tree->setColumnCount(headers.size());
    tree->setHeaderLabels(headers);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setFont(ImagingFont(10));
    // Header cells in Helvetica Neue 14, as the drive page's lists have them.
    tree->header()->setFont(ImagingFont(14));
    tree->setTextElideMode(Qt::ElideMiddle);
    tree->setMinimumWidth(255);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setStyleSheet(QLatin1String(kTreeStyle));
    tree->setColumnWidth(0, 450);
    tree->header()->setStretchLastSection(true);
    QPalette palette = tree->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, QColor(225, 225, 239));
        palette.setColor(group, QPalette::AlternateBase, QColor(206, 206, 223));
    }
    tree->setPalette(palette);
    tree->setAlternatingRowColors(true);
    return tree;
}

bool StartImageScan(MainWindowFrame* from, ImageScanKind kind)
{
    if (!pApp.m_pCurrentDrive)
        return false;
    // A whole image skips this test and the password question below: both look at a single volume.
    if (kind != ImageScanKind::WholeImage && !SourceCanBeScanned(pApp.m_pCurrentDrive, false))
        return false;
    // A volume enciphered by software is read only with its password;
    // without one the scan would read ciphertext. Cancel abandons the scan.
    QString password;
    // Declared after the string, so it is destroyed first, while the string still exists, on every
    // return below.
    const TextWiper wiper(password);
    if (kind != ImageScanKind::WholeImage && ChooseScanWorker(pApp.m_pCurrentDrive, false) == ScanWorker::APFSPassword
        && AskApfsPassword(&password, ApfsPasswordHint(*pApp.m_pCurrentDrive)) == PasswordAnswer::Cancel)
        return false;
    pApp.m_bCDMode = 0;
    // A record without a parent (dwParentId 0) sets the flag to 1; a volume under a disk, say with
    // dwParentId 3, sets it to 0.
    pApp.m_bImageSource = pApp.m_pCurrentDrive->dwParentId == 0 ? 1 : 0;
    ScanResults* window = ReplaceResultsWindow();
    QObject::connect(window, &ScanResults::OnGoBack, from, &MainWindowFrame::OnThisPage);
    // The position is saved while the window is still shown, for the results window to take over
    // or for this one to take back.
    SaveWindowGeometry(from);
    from->hide();
    window->SetPassword(password);
    // Quick is the fall-through case: a kind added to ImageScanKind without a branch here would
    // start the ordinary scan.
    const bool started = kind == ImageScanKind::WholeImage ? window->OnHardDriveScanFromDriveWindow()
                         : kind == ImageScanKind::Deep     ? window->OnDeepScanFromDriveWindow()
                                                           : window->OnStartScanningProcess();
    if (!started) {
        RestoreWindowGeometry(from);
        from->show();
        return false;
    }
    RestoreWindowGeometry(window);
    window->show();
    return true;
}
