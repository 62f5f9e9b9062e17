/*
 * Fetches a one-line version text from the update server and decides whether to offer an update.
 * The constructor starts the request at once; readyRead collects the reply in a staging file and
 * finished evaluates it. Each outcome passes through End, which stores the result and emits
 * Finished. Manual checks also get NoUpdates or CheckFailed, while other checks report through
 * Finished alone. An event loop must be running for any of this to arrive.
 */
#include "recovery/update/QCheckUpdate.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/update/QMinorUpdate.h"
#include "recovery/update/UpdateRules.h"

#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QSettings>
#include <QTimer>

namespace {

// A version text is one short line; anything longer is not one.
constexpr qint64 kMaxVersionFile = 4096;

}  // namespace

QCheckUpdate::QCheckUpdate(QWidget* parent, bool manual)
    : QDialog(parent),
      progressBar(new QProgressBar(this)),
      label(new QLabel(this)),
      m_pManager(new QNetworkAccessManager(this)),
      m_bManual(manual)
{
    setObjectName(QStringLiteral("CheckUpdate"));
    setFixedSize(322, 100);
    setWindowTitle(tr("Zuderaz Data Recovery"));
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setGeometry(50, 50, 261, 23);
    // An empty range shows a busy indicator, as no progress is measured.
    progressBar->setRange(0, 0);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(50, 20, 231, 17);
    label->setText(QStringLiteral("<b>%1</b>").arg(tr("Checking For Update ...")));
    setModal(true);
    ConnectingServer();
}

QCheckUpdate::~QCheckUpdate()
{
    // The file object has no parent to delete it; the pointer is still null if the check failed
    // before creating it.
    delete m_pFile;
}

void QCheckUpdate::ConnectingServer()
{
    hide();
    m_strStagingPath = UpdateStagingPath();
    QString reason;
    const QUrl folder = UpdateFolderUrl(&reason);
    // A reason given by UpdateFolderUrl takes precedence over a missing staging folder.
    if (m_strStagingPath.isEmpty() && reason.isEmpty())
        reason = tr("No private folder for the download could be made.");
    if (!reason.isEmpty()) {
        // After the caller has connected to the signals.
        QTimer::singleShot(0, this, [this, reason] { Fail(reason); });
        return;
    }
    m_strStagingPath += QLatin1Char('/') + VersionFileName();
    QFile::remove(m_strStagingPath);
    m_pFile = new QFile(m_strStagingPath);
    if (!m_pFile->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        QTimer::singleShot(0, this, [this] { Fail(tr("The version file could not be stored.")); });
        return;
    }
    // The two parts are joined as text, so the folder address has to end with a slash.
    QNetworkRequest request(QUrl(folder.toString() + VersionFileName()));
    // A redirect is not followed; its status is not 200, so downloadFinishedTxt reports it as a
    // failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(30000);
    m_pReply = m_pManager->get(request);
    connect(m_pReply, &QNetworkReply::readyRead, this, &QCheckUpdate::downloadReadyReadTxt);
    connect(m_pReply, &QNetworkReply::finished, this, &QCheckUpdate::downloadFinishedTxt);
}

void QCheckUpdate::downloadReadyReadTxt()
{
    const QByteArray data = m_pReply->readAll();
    // With 4000 bytes stored, another 200 would pass the limit of 4096. The abort makes the reply
    // finish with an error, and downloadFinishedTxt then cleans up and reports it.
    if (m_pFile->size() + data.size() > kMaxVersionFile) {
        m_pReply->abort();
        return;
    }
    m_pFile->write(data);
}

bool QCheckUpdate::CheckIfCurrentVersionLatest(const QString& line)
{
    // Compares text for equality only. Without a recorded version nothing matches, and the
    // decision falls to CompareVersions.
    const QString installed = OpenVersionRecord()->value(QStringLiteral("VNo")).toString().trimmed();
    return !installed.isEmpty() && installed == line;
}

void QCheckUpdate::downloadFinishedTxt()
{
    // Deletion is deferred because this slot runs inside the reply's own signal.
    m_pReply->deleteLater();
    const int status = m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Both tests are needed: a reply can finish without a network error and still carry a status
    // other than 200.
    if (m_pReply->error() != QNetworkReply::NoError || status != 200) {
        m_pFile->close();
        QFile::remove(m_strStagingPath);
        Fail(tr("The update server could not be reached or did not answer."));
        return;
    }
    m_pFile->flush();
    // Writing left the position at the end, so it goes back to the start before the first line is
    // read.
    m_pFile->seek(0);
    const QString line = QString::fromUtf8(m_pFile->readLine()).trimmed();
    m_pFile->close();

    VersionNumber offered;
    VersionNumber current;
    ParseVersion(QString::fromLatin1(kBuiltInVersion), &current);
    // Parsing comes before any comparison, so an error page or other stray text is reported as
    // unreadable rather than taken for a version.
    if (!ParseVersion(line, &offered)) {
        Fail(tr("The update server's version file could not be read."));
        return;
    }
    if (CheckIfCurrentVersionLatest(line)) {
        UpToDate();
        return;
    }
    const UpdateKind kind = CompareVersions(current, offered);
    if (kind == UpdateKind::None) {
        UpToDate();
        return;
    }
    const bool major = kind == UpdateKind::Major;
    if (!FillSoftwareUpdate(major ? tr("Major") : tr("Minor"), line, major ? tr("Major Update") : tr("Minor Update"))) {
        Fail(tr("The update server's version file could not be read."));
        return;
    }
    // Set before End, so that receivers of Finished already see it.
    UpdateVersionAvailable = true;
    hide();
    auto* offer = new QMinorUpdate(this);
    offer->show();
    End(Result::Offered);
}

void QCheckUpdate::UpToDate()
{
    hide();
    UpdateVersionAvailable = false;
    if (m_bManual)
        emit NoUpdates();
    End(Result::UpToDate);
}

void QCheckUpdate::Fail(const QString& reason)
{
    hide();
    UpdateVersionAvailable = false;
    // Stored before the signals, so a slot of either one can read the reason.
    m_failure = reason;
    if (m_bManual)
        emit CheckFailed(reason);
    End(Result::Failed);
}

void QCheckUpdate::End(Result result)
{
    // The result must be in place before Finished is emitted, since slots connected directly run
    // within the emit.
    m_result = result;
    emit Finished();
}
