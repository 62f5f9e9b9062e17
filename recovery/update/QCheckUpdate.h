#pragma once

#include <QDialog>

class QFile;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;

// One update check: fetches the edition's version text from the configured
// update folder into the private staging folder, compares its first line with
// the program's version and the installed-version record, and offers a newer
// version in the update dialog. It stays hidden all its life.
class QCheckUpdate : public QDialog
{
    Q_OBJECT
public:
    // A check the user asked for (`manual`) tells how it ended; a scheduled
    // one tells only of an offer.
    explicit QCheckUpdate(QWidget* parent = nullptr, bool manual = false);
    ~QCheckUpdate() override;

    enum class Result { Running, UpToDate, Offered, Failed };
    Result CheckResult() const { return m_result; }
    // Why the check failed, for the user; never holds the address.
    QString FailureText() const { return m_failure; }

    // True when the installed-version record names exactly this version.
    static bool CheckIfCurrentVersionLatest(const QString& line);

    QProgressBar* progressBar;
    QLabel* label;

signals:
    // A check the user asked for ended without an offer.
    void NoUpdates();
    // A check the user asked for could not be made.
    void CheckFailed(const QString& reason);
    void Finished();

private slots:
    void downloadReadyReadTxt();
    void downloadFinishedTxt();

private:
    void ConnectingServer();
    void Fail(const QString& reason);
    void UpToDate();
    void End(Result result);

    QNetworkAccessManager* m_pManager;
    QString m_strStagingPath;
    QFile* m_pFile = nullptr;
    QNetworkReply* m_pReply = nullptr;
    Result m_result = Result::Running;
    QString m_failure;
    const bool m_bManual;
};
