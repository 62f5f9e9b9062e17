#pragma once

#include "recovery/widgets/FramelessDialog.h"

#include <QElapsedTimer>

#include <functional>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;

// Downloads the release archive and its detached signature into the private
// staging folder, checks the signature, unpacks the archive there and swaps
// the new bundle in for the installed one. Any failure says so, offers Close
// and leaves the installed program as it was.
class QDownloadApp : public FramelessDialog
{
    Q_OBJECT
public:
    explicit QDownloadApp(QWidget* parent = nullptr);
    ~QDownloadApp() override;

    // Where the installed product bundle lies; tests point it elsewhere.
    static std::function<QString()> s_installedBundle;
    // How OK ends the program; tests keep their own event loop running.
    static std::function<void()> s_endProgram;

    bool Installed() const { return m_bInstalled; }
    QString FailureText() const { return m_failure; }

    QLabel* label;
    QLabel* DownLoadLabel;
    QLabel* InfoLabel;
    QProgressBar* ExeDownLoadProgressBar;
    QLabel* TransferRateLabel;
    QLabel* TimeElapsedLabel;
    QLabel* RestartLabel;
    QLabel* DownLoadProgressLabel;
    QPushButton* OkButton;
    QPushButton* CloseButton;

signals:
    void Finished();

public slots:
    void downloadFinished();
    void downloadReadyRead();
    void OnDownloadProgress(qint64 received, qint64 total);
    void OnOk();

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;

private:
    void downloadExe();
    void Fetch(const QString& name);
    void Install();
    void Fail(const QString& reason);
    void ApplicationSettings();
    QString SuccessText() const;

    QElapsedTimer m_downloadTime;
    QNetworkAccessManager* m_networkManager;
    QNetworkReply* m_pReply = nullptr;
    QFile* m_pFile = nullptr;
    QString m_strAppPath;
    QString m_strAppParentPath;
    QString m_strDownloadName;
    QString m_strFolderUrl;
    QStringList m_pending;
    bool m_bInstalled = false;
    QString m_failure;
};
