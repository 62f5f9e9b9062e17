/*
 * Runs the splash as a chain of timer ticks and thread signals. The fade-in timer raises the
 * opacity and then starts the watcher thread; a drive-refresh signal starts the loader, whose own
 * signal lands in OnInitialize, which announces the new list and starts the fade-out. The last
 * fade-out tick hides the window and opens the first page once. Later refreshes take the same path
 * through the hidden window, so these slots must bear being called again. The edition and
 * property-list path in pApp must be filled beforehand, because the constructor reads both.
 */
#include "recovery/core/QWaitClass.h"

#include "platform/plist/PlistFormat.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/widgets/InterfaceLanguage.h"

#include <QBitmap>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QSettings>
#include <QTimer>

#include <cstring>

namespace {

// Reads one value from the program's own property list; `fallback` comes back when the key is
// missing.
QVariant AppSetting(const char* key, const QVariant& fallback)
{
    QSettings settings(pApp.m_strAppPlistPath, PlistFormat());
    return settings.value(QLatin1String(key), fallback);
}

// Shows the first page with the keyboard focus, asked for once the page has
// a window on the screen to take it.
void ShowActive(QWidget* page)
{
    page->show();
    page->activateWindow();
}

} // namespace

QWaitClass::QWaitClass(QWidget* parent) : QDialog(parent)
{
    SetupForm();
    pApp.m_pWaitDlg = this;
    if (pApp.m_nEdition == 32) {
        ImageLabel->setPixmap(QPixmap(QStringLiteral(":/images/WithText/img_VovirUdarorudSplash.png")));
        pApp.m_strProductName = QStringLiteral("Vuvazove");
    } else if (pApp.m_nEdition == 16) {
        ImageLabel->setPixmap(QPixmap(QStringLiteral(":/images/WithText/img_DovaRevezaziSplash.png")));
        pApp.m_strProductName = QStringLiteral("DazuzevDodezirorer");
    }
    // Title bars carry the edition's name as its dialogs and About box say
    // it, not the run-together bundle name.
    if (!pApp.m_strProductName.isEmpty())
        pApp.m_strProductTitle = EditionTitle("QWaitClass");

    QString copyright = AppSetting("CopyrightText", QString()).toString();
    if (copyright.isEmpty())
        copyright = tr("Copyright (C) Zuderaz Talwick. All rights reserved.");
    CopyrightLabel->setText(copyright);

    setWindowFlags(Qt::SplashScreen);
    m_fFadeInLevel = 0;
    setWindowOpacity(0.0);

    connect(&m_devicesLoad, SIGNAL(OnLoadingDevices()), this, SLOT(OnInitialize()));
    connect(&m_driveInsertEjectInfo, SIGNAL(OnDriveRefresh()), this, SLOT(GetDriveRefresh()));
    m_pFadeInTimer = new QTimer(this);
    m_pFadeInTimer->start(50);
    connect(m_pFadeInTimer, SIGNAL(timeout()), this, SLOT(OnTimerLoadSlot()));
}

void QWaitClass::SetupForm()
{
    setObjectName(QStringLiteral("WaitDlg"));
    resize(500, 300);
    setWindowModality(Qt::ApplicationModal);
    QPalette palette = this->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, QColor(230, 230, 230));
        palette.setColor(group, QPalette::Window, QColor(230, 230, 230));
    }
    setPalette(palette);
    setWindowTitle(QCoreApplication::translate("WaitDlg", "Zuderaz Talwick"));

    // Created first so that it lies beneath the two other labels: Qt stacks later siblings on top.
    ImageLabel = new QLabel(this);
    ImageLabel->setObjectName(QStringLiteral("ImageLabel"));
    ImageLabel->setGeometry(0, 0, 500, 300);
    ImageLabel->setAutoFillBackground(false);
    ImageLabel->setTextFormat(Qt::PlainText);
    ImageLabel->setScaledContents(false);

    ProgressLabel = new QLabel(this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressLabel->setGeometry(190, 167, 280, 16);
    ProgressLabel->setFrameShape(QFrame::NoFrame);

    CopyrightLabel = new QLabel(this);
    CopyrightLabel->setObjectName(QStringLiteral("CopyrightLabel"));
    CopyrightLabel->setGeometry(45, 255, 430, 41);
    QFont font = CopyrightLabel->font();
    font.setPointSize(10);
    CopyrightLabel->setFont(font);
    QPalette textPalette = CopyrightLabel->palette();
    textPalette.setColor(QPalette::Active, QPalette::WindowText, QColor(255, 255, 255));
    textPalette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(255, 255, 255));
    textPalette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(69, 69, 69));
    CopyrightLabel->setPalette(textPalette);

    ImageLabel->setText(QString());
    ProgressLabel->setText(QString());
    CopyrightLabel->setText(QString());
}

// Each 50 ms tick applies the current level and then adds 0.1, so the fade takes about ten ticks,
// or half a second. The tick that brings the level to 1.0 starts the progress animation and the
// watcher, and creates the fade-out timer, which OnInitialize takes as the sign that the fade-in
// is over.
void QWaitClass::OnTimerLoadSlot()
{
    setWindowOpacity(m_fFadeInLevel);
    m_fFadeInLevel = static_cast<float>(static_cast<double>(m_fFadeInLevel) + 0.1);
    if (m_fFadeInLevel < 1.0f)
        return;
    m_pMovie = new QMovie(QStringLiteral(":/images/Resources/img_InitProgress.gif"));
    ProgressLabel->setMovie(m_pMovie);
    m_pMovie->start();
    m_fFadeOutLevel = 1.0f;
    m_autoRefreshThread.start();
    m_pFadeOutTimer = new QTimer(this);
    m_pFadeInTimer->stop();
}

void QWaitClass::GetDriveRefresh()
{
    // A change reported while the loader reads the disks may come after
    // that read: the list is built once more when this build ends, or the
    // disk would stay missing until the next change.
    if (m_devicesLoad.isRunning() && m_devicesLoad.Building())
        m_bBuildAgain = true;
    emit WidgetDisable();
    m_devicesLoad.start();
}

void QWaitClass::OnInitialize()
{
    if (m_pMovie)
        m_pMovie->stop();
    emit IntimateToRefreshDrives();
    // Builds again for a change noted during the last build. Without the wait, start() could meet
    // the thread still running, and QThread ignores a start in that state.
    if (m_bBuildAgain) {
        m_bBuildAgain = false;
        // The loader reported from its last statement; it ends at once.
        m_devicesLoad.wait();
        GetDriveRefresh();
    }
    if (m_pFadeOutTimer) {
        m_pFadeOutTimer->start(50);
        // Later refreshes come through here as well; the unique connection keeps OnTimerSlot from
        // running several times per tick.
        connect(m_pFadeOutTimer, SIGNAL(timeout()), this, SLOT(OnTimerSlot()), Qt::UniqueConnection);
    }
}

// Counts down from 1.0 as the fade-in counted up. After the first run the level rests at 0, so a
// later refresh needs a single tick: the level goes to -0.1, the window is hidden again, no second
// page opens and the timer stops.
void QWaitClass::OnTimerSlot()
{
    setWindowOpacity(m_fFadeOutLevel);
    m_fFadeOutLevel = static_cast<float>(static_cast<double>(m_fFadeOutLevel) - 0.1);
    if (m_fFadeOutLevel > 0.0f)
        return;
    hide();
    if (!pApp.m_bFirstWindowCreated && (pApp.m_nEdition == 32 || pApp.m_nEdition == 16))
        OpenFirstWindow();
    m_fFadeOutLevel = 0;
    m_pFadeOutTimer->stop();
}

void QWaitClass::OpenFirstWindow()
{
    if (AppSetting("EnablePage", false).toBool()) {
        auto* page = new MainWindow(nullptr);
        pApp.m_pFirstMainWindow = page;
        pApp.m_bFirstWindowCreated = 1;
        ShowActive(page);
        return;
    }
    // Set before the page is built, because the fade-out timer is still running and a tick handled
    // meanwhile must not open a second page.
    pApp.m_bFirstWindowCreated = 1;
    // The "Recover Everything" choice of each edition.
    static const unsigned char data[7] = {1, 1, 0, 1, 1, 1, 1};
    static const unsigned char photo[7] = {0, 0, 0, 0, 1, 1, 1};
    // The size of m_bRecoverType decides how much is copied, so each table needs at least as many
    // entries as that array.
    memcpy(pApp.m_bRecoverType, pApp.m_nEdition == 16 ? data : photo, sizeof(pApp.m_bRecoverType));
    auto* page = new DriveListWindow(nullptr);
    pApp.m_pFirstDriveListWindow = page;
    if (AppSetting("DeepScanSlider", false).toBool()) {
        page->OnSetSliderInit();
        page->OnSetSliderImage();
        page->OnSliderFrameInit();
    }
    ShowActive(page);
    if (pApp.m_nEdition == 32)
        page->OnSingleRemovableMedia();
}

void QWaitClass::mousePressEvent(QMouseEvent* event)
{
    // Keeps the distance from the frame's corner to the cursor. With the cursor at (300, 200) and
    // the corner at (100, 50) it is (200, 150); dragging to (310, 205) then puts the corner at
    // (110, 55).
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    event->accept();
}

void QWaitClass::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPos() - m_dragOffset);
    event->accept();
}

// Cuts the window to a mask of its new size: pixels painted in color1 stay visible, those left in
// color0 do not. With corner radii of 0 the whole rectangle is kept.
void QWaitClass::resizeEvent(QResizeEvent* event)
{
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setBrush(Qt::color1);
    painter.setPen(Qt::color1);
    painter.drawRoundedRect(rect(), 0, 0);
    painter.end();
    setMask(mask);
    QDialog::resizeEvent(event);
}
