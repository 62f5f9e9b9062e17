/*
 * Carries an accepted update from download to installed bundle within one dialog. Constructing the
 * dialog starts the transfer: downloadExe queues the archive and its signature, Fetch stores one
 * of them in the staging folder, and downloadFinished takes the next name or goes on to Install.
 * Install runs the UpdateInstaller steps and shows the success text with OK; an error along the
 * way leads to Fail, which shows the reason with Close. m_pFile and m_pReply serve the transfer in
 * progress and are replaced for the second file, so the two must run one after the other.
 */
#include "recovery/update/QDownloadApp.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/update/UpdateInstaller.h"
#include "recovery/update/UpdateRules.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/CentreDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <cstring>

namespace {

QString DefaultInstalledBundle()
{
    // The program lies in <product>.app/Contents/Resources/<program>.app/Contents/MacOS.
    QDir dir(QCoreApplication::applicationDirPath());
    // Five steps up: from /Applications/P.app/Contents/Resources/R.app/Contents/MacOS through the
    // inner Contents, R.app, Resources and the outer Contents to /Applications/P.app. If the
    // bundles ever nest differently this count must follow, because Install replaces whatever lies
    // at the resulting path.
    for (int i = 0; i < 5; ++i)
        dir.cdUp();
    return dir.absolutePath();
}

// Reads a fixed-size text field up to its first zero byte, but no further than 32 bytes, so a
// 32-byte field filled to the end needs no terminator.
QString FieldText(const char* field)
{
    return QString::fromLatin1(field, int(strnlen(field, 32)));
}

}  // namespace

std::function<QString()> QDownloadApp::s_installedBundle = DefaultInstalledBundle;
std::function<void()> QDownloadApp::s_endProgram = [] { QCoreApplication::quit(); };

QDownloadApp::QDownloadApp(QWidget* parent)
    : FramelessDialog("QDownloadApp", "", parent),
      label(new QLabel(m_pBackgroundFrame)),
      DownLoadLabel(new QLabel(m_pBackgroundFrame)),
      InfoLabel(new QLabel(m_pBackgroundFrame)),
      ExeDownLoadProgressBar(new QProgressBar(m_pBackgroundFrame)),
      TransferRateLabel(new QLabel(m_pBackgroundFrame)),
      TimeElapsedLabel(new QLabel(m_pBackgroundFrame)),
      RestartLabel(new QLabel(m_pBackgroundFrame)),
      DownLoadProgressLabel(new QLabel(m_pBackgroundFrame)),
      OkButton(new QPushButton(m_pBackgroundFrame)),
      CloseButton(new QPushButton(m_pBackgroundFrame)),
      m_networkManager(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("DownloadUpdate"));
    // Escape and the window system's close would only hide the dialog while
    // the download and the bundle swap go on unseen: the person leaves it
    // by its own buttons, Close once it has failed, OK once it has installed.
    m_bOwnerClosesOnly = true;
    const char* names[] = {"label", "DownLoadLabel", "InfoLabel", "TransferRateLabel", "TimeElapsedLabel",
                           "RestartLabel", "DownLoadProgressLabel"};
    QLabel* labels[] = {label, DownLoadLabel, InfoLabel, TransferRateLabel, TimeElapsedLabel, RestartLabel,
                        DownLoadProgressLabel};
    for (int i = 0; i < 7; ++i) {
        labels[i]->setObjectName(QLatin1String(names[i]));
        // Index 0 is the picture label, which holds no text and so needs neither wrapping nor a
        // text colour.
        if (i > 0) {
            labels[i]->setWordWrap(true);
            DressWhiteText(labels[i], 12);
        }
    }
    QFont bold(QStringLiteral("Helvetica Neue"), 13);
    bold.setBold(true);
    DownLoadLabel->setFont(bold);
    RestartLabel->setTextFormat(Qt::RichText);
    ExeDownLoadProgressBar->setObjectName(QStringLiteral("ExeDownLoadProgressBar"));
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    DressDialogButton(OkButton);
    DressDialogButton(CloseButton);
    retranslateUi();
    ApplyFrame();
    OkButton->hide();
    RestartLabel->hide();
    CloseButton->hide();
    connect(OkButton, &QPushButton::clicked, this, &QDownloadApp::OnOk);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    // The transfer starts here, before the dialog is laid out or shown. Replies report through the
    // event loop, so the rest of the constructor runs before the first data is handled.
    downloadExe();
    ApplyLayouts();
    setWindowTitle(EditionTitle("QDownloadApp"));
    label->setPixmap(QPixmap(pApp.m_nEdition == 32
                                 ? QStringLiteral(":/images/Resources/img_VovirUdarorudSoftwareUpdate.png")
                                 : QStringLiteral(":/images/Resources/img_DovaRevezaziSoftwareUpdate.png")));
    // The picture fills the whole background frame, so it goes to the bottom of the stack, beneath
    // the texts and buttons.
    label->lower();
    OkButton->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_ActiveSmall.png")));
    CloseButton->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveSmall.png")));
    ExeDownLoadProgressBar->setStyleSheet(QStringLiteral(
        "QProgressBar:horizontal{border: 1px solid gray; border-radius: 3px; background-color:#242437;padding: "
        "0px;}QProgressBar::chunk:horizontal{background-color: rgb(1,169,26);margin-right: 0px;width: 1px}"));
    ExeDownLoadProgressBar->setTextVisible(false);
    MoveWindowCentre(this, 50);
    RestartLabel->setText(SuccessText());
}

QDownloadApp::~QDownloadApp()
{
    delete m_pFile;
}

// The twelve rectangles stand in the order of the widgets in PlacedWidgets, so a change to one
// list needs the same change in the other. RestartLabel overlaps the download texts, and OK and
// Close share one place (x + 239, for example 135 + 239 = 374), which works because Install and
// Fail choose what is visible.
DialogGeometry QDownloadApp::GeometryFor(LanguageType language) const
{
    const int x = (language == LanguageGerman || language == LanguageFrench || language == LanguageItalian
                   || language == LanguageSpanish)
                      ? 130
                      : 135;
    return MakeGeometry(490, 384,
                        {{0, 0, 490, 30}, {0, 30, 490, 354}, {0, 0, 490, 354}, {x, 43, 354, 25}, {x, 86, 354, 48},
                         {x, 144, 341, 20}, {x, 175, 357, 32}, {x, 213, 357, 32}, {x, 30, 341, 261},
                         {x, 295, 260, 20}, {x + 239, 297, 103, 20}, {x + 239, 297, 103, 20}});
}

QList<QWidget*> QDownloadApp::PlacedWidgets() const
{
    return {m_pTitleLabel,      m_pBackgroundFrame, label,        DownLoadLabel,         InfoLabel, ExeDownLoadProgressBar,
            TransferRateLabel, TimeElapsedLabel,   RestartLabel, DownLoadProgressLabel, OkButton,  CloseButton};
}

QString QDownloadApp::SuccessText() const
{
    const bool photo = pApp.m_nEdition == 32;
    // The three texts go in with a single arg call, so a percent sign and digit inside one
    // translation is not taken for the place of the next.
    return QStringLiteral("<html><body><p><span style=\" font-weight:600;\">%1</span><br/>%2</p><p></p><p>%3</p>"
                          "</body></html>")
        .arg(Translated("Update successfully installed"),
             photo ? Translated("Update of Zuderaz Photo Recovery downloaded and installed successfully.")
                   : Translated("Update of Zuderaz Data Recovery downloaded and installed successfully."),
             photo ? Translated("Click on OK and restart Zuderaz Photo Recovery to run updated Zuderaz Photo Recovery.")
                   : Translated("Click on OK and restart Zuderaz Data Recovery to run updated Zuderaz Data Recovery."));
}

void QDownloadApp::retranslateUi()
{
    setWindowTitle(Translated("Software Update"));
    DownLoadLabel->setText(Translated("Downloading Files"));
    DownLoadProgressLabel->setText(Translated("Downloading under progress..."));
    OkButton->setText(Translated("OK"));
    CloseButton->setText(Translated("Close"));
    RestartLabel->setText(SuccessText());
}

// Clears away the staged version text, which has served its purpose once the offer is accepted,
// then works out the folder and file names and starts the first of the two transfers.
void QDownloadApp::downloadExe()
{
    const QString staging = UpdateStagingPath();
    QFile::remove(staging + QLatin1Char('/') + VersionFileName());
    m_strDownloadName = ArchiveName();
    QString reason;
    const QUrl folder = UpdateFolderUrl(&reason);
    if (folder.isEmpty() || staging.isEmpty()) {
        // Put off to the event loop because the constructor is still running: its last line writes
        // the success text into RestartLabel and would cover the reason. The delay also lets the
        // creator connect to Finished first.
        QTimer::singleShot(0, this, [this, reason] { Fail(reason.isEmpty() ? Translated("No private folder for the download could be made.") : reason); });
        return;
    }
    // Fetch appends the file name directly to this text, so the address has to end with a slash.
    m_strFolderUrl = folder.toString();
    // The archive, then its detached signature.
    m_pending = QStringList{m_strDownloadName, m_strDownloadName + QStringLiteral(".sig")};
    InfoLabel->setText(Translated("Please wait as this process will take several ") +
                       Translated("seconds to few minutes "));
    // Started once for both files, so the elapsed time shown goes on counting through the
    // signature's transfer.
    m_downloadTime.start();
    Fetch(m_pending.takeFirst());
}

// Opens the staging file for one name and requests it. The former QFile is deleted first, which is
// why downloadFinished must be done with it before calling here again. An existing file of the
// same name is emptied, so remains of an earlier attempt can't mix with the new data.
void QDownloadApp::Fetch(const QString& name)
{
    delete m_pFile;
    m_pFile = new QFile(UpdateStagingPath() + QLatin1Char('/') + name);
    if (!m_pFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Fail(Translated("The download could not be stored."));
        return;
    }
    QNetworkRequest request(QUrl(m_strFolderUrl + name));
    // Redirects are not followed. The reply then ends with a status such as 302, which
    // downloadFinished refuses because it accepts 200 alone.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_pReply = m_networkManager->get(request);
    connect(m_pReply, &QNetworkReply::finished, this, &QDownloadApp::downloadFinished);
    connect(m_pReply, &QNetworkReply::readyRead, this, &QDownloadApp::downloadReadyRead);
    connect(m_pReply, &QNetworkReply::downloadProgress, this, &QDownloadApp::OnDownloadProgress);
}

void QDownloadApp::downloadReadyRead()
{
    m_pFile->write(m_pReply->readAll());
}

void QDownloadApp::OnDownloadProgress(qint64 received, qint64 total)
{
    ExeDownLoadProgressBar->reset();
    ExeDownLoadProgressBar->setMaximum(int(total));
    ExeDownLoadProgressBar->setValue(int(received));
    const qint64 seconds = m_downloadTime.elapsed() / 1000;
    const double receivedMB = double(received) / 1048576.0;
    TimeElapsedLabel->setText(Translated("Time Elapsed: ") + QString::number(seconds) + Translated(" sec ")
                              + QLatin1Char('(') + QString::number(receivedMB, 'f', 2) + Translated(" MB of  ")
                              + QString::number(double(total) / 1048576.0, 'f', 2) + Translated(" MB copied) "));
    // Within the first second there is no whole second to divide by.
    if (seconds == 0)
        return;
    // Counts whole megabytes over whole seconds: 5.7 MB after 2 seconds gives 5 * 1024 / 2 = 2560
    // KB/sec. Below 1 MB the result is 0 and the label keeps its text, so the tiny signature
    // leaves the archive's last rate standing.
    const qint64 rate = qint64(receivedMB) * 1024 / seconds;
    if (rate > 0)
        TransferRateLabel->setText(Translated("Transfer Rate: ") + QString::number(rate) + Translated(" KB/sec "));
}

void QDownloadApp::downloadFinished()
{
    m_pFile->close();
    // Deleted later, not at once, because this slot is running on a signal of that very reply.
    m_pReply->deleteLater();
    const int status = m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_pReply->error() != QNetworkReply::NoError || status != 200) {
        m_pFile->remove();
        // An empty queue together with the .sig name means the archive had already arrived and the
        // signature was the file that failed, which gets its own message.
        Fail(m_pending.isEmpty() && m_pFile->fileName().endsWith(QLatin1String(".sig"))
                 ? Translated("The update has no signature. It was not installed.")
                 : Translated("The update could not be downloaded."));
        return;
    }
    if (!m_pending.isEmpty()) {
        Fetch(m_pending.takeFirst());
        return;
    }
    Install();
}

// Runs once both files are in the staging folder. It hides the transfer widgets, since
// RestartLabel takes their place, and then verifies, unpacks and swaps on the calling thread, so
// the dialog doesn't respond until these steps are over.
void QDownloadApp::Install()
{
    for (QWidget* w : std::initializer_list<QWidget*>{InfoLabel, DownLoadLabel, TimeElapsedLabel, TransferRateLabel,
                                                      ExeDownLoadProgressBar, DownLoadProgressLabel})
        w->hide();
    const QString staging = UpdateStagingPath();
    const QString archive = staging + QLatin1Char('/') + m_strDownloadName;
    const QString unpacked = staging + QStringLiteral("/unpacked");
    QDir(unpacked).removeRecursively();
    m_strAppPath = s_installedBundle();
    m_strAppParentPath = QFileInfo(m_strAppPath).absolutePath();
    QString error;
    // The order carries the guarantee: && stops at the first failure, so an archive that fails the
    // signature check is not unpacked and a refused unpacking never reaches the installed bundle.
    // The step that failed has put its message in error.
    const bool done = UpdateInstaller::VerifyArchiveSignature(archive, archive + QStringLiteral(".sig"),
                                                              UpdatePublicKey(), &error)
                      && UpdateInstaller::UnpackArchive(archive, unpacked, &error)
                      && UpdateInstaller::SwapInBundle(unpacked + QLatin1Char('/') + BundleName(), m_strAppPath, &error);
    // The staged files go whatever the outcome, so a later attempt starts with a new download.
    QFile::remove(archive);
    QFile::remove(archive + QStringLiteral(".sig"));
    QDir(unpacked).removeRecursively();
    if (!done) {
        Fail(error);
        return;
    }
    m_bInstalled = true;
    OkButton->show();
    RestartLabel->show();
    emit Finished();
}

// Ends the attempt and turns the dialog into an error notice: the title line stays, RestartLabel
// carries the reason, and Close is the way out.
void QDownloadApp::Fail(const QString& reason)
{
    m_failure = reason;
    for (QWidget* w : std::initializer_list<QWidget*>{InfoLabel, TimeElapsedLabel, TransferRateLabel,
                                                      ExeDownLoadProgressBar, DownLoadProgressLabel})
        w->hide();
    DownLoadLabel->setText(Translated("Update failed"));
    DownLoadLabel->show();
    // RestartLabel is set to rich text, so a < or & in the reason would otherwise be read as
    // markup.
    RestartLabel->setText(reason.toHtmlEscaped());
    // Moved below DownLoadLabel, which stays visible here and ends at y = 68. The regular place
    // starts at y = 30 and would cover it.
    RestartLabel->setGeometry(RestartLabel->x(), 80, RestartLabel->width(), 180);
    RestartLabel->show();
    CloseButton->show();
    // Nothing is in progress any more, so the bar on leaving set in the constructor is lifted.
    m_bOwnerClosesOnly = false;
    emit Finished();
}

// Rewrites the installed-version record from the softwareUpdate fields, dropping all earlier keys
// first. It runs on OK and not at the end of Install, so until the click the record still names
// the former version. The sync writes it out before the program ends.
void QDownloadApp::ApplicationSettings()
{
    const auto record = OpenVersionRecord();
    record->clear();
    record->setValue(QStringLiteral("VInfoType"), FieldText(softwareUpdate.kind));
    record->setValue(QStringLiteral("VNo"), FieldText(softwareUpdate.version));
    record->setValue(QStringLiteral("VUpdate"), FieldText(softwareUpdate.title));
    record->sync();
}

void QDownloadApp::OnOk()
{
    ApplicationSettings();
    // An orderly end: the user starts the program again to run the new version.
    s_endProgram();
}
