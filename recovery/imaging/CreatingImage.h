#pragma once

#include "recovery/imaging/ImagingWindowFrame.h"
#include "recovery/imaging/QCreateImageThread.h"

class QCreateImageGraph;
class QLabel;
class QPushButton;

// The image-creation progress window: the source, the round gauge, the sector
// being read and Stop. One window per image; at the end the Image Created
// window takes its place.
class CreatingImage : public ImagingWindowFrame
{
    Q_OBJECT
public:
    explicit CreatingImage(QWidget* parent = nullptr);
    ~CreatingImage() override;

    QString HelpPageFile() const override;
    // Starts the copy of sectors start..end (exclusive) into `path`.
    void SetDiskSelected(const QString& path, const QString& start, const QString& end);

    QCreateImageThread m_ImageThread;
    QCreateImageGraph* m_pGauge = nullptr;
    QPushButton* m_pStopButton = nullptr;
    QLabel* m_pDriveKindLabel = nullptr;
    QLabel* m_pDriveNameLabel = nullptr;
    QLabel* m_pStartSectorValue = nullptr;
    QLabel* m_pEndSectorValue = nullptr;
    QLabel* m_pSavingAtLabel = nullptr;
    QLabel* m_pImagePathLabel = nullptr;
    QLabel* m_pSectorReadLabel = nullptr;
    QLabel* m_pStartSectorLabel = nullptr;
    QLabel* m_pEndSectorLabel = nullptr;
    QLabel* m_pGaugeCaption = nullptr;
    QString m_strImagePath;

signals:
    // The Image Created window is up; tests and callers may look at it.
    void ImageCreatedShown(QWidget* window);

public slots:
    void CreateImageDisplayLableForDisk(const QString& name, unsigned long start, unsigned long end, unsigned int);
    void CreateImageMaxProgressForDisk(unsigned long maximum);
    void CreateImageProgValForDisk(unsigned long value);
    void CreateImageSectorReadForDisk(const QString& line, const QString& processed);
    void OnCreateImageSuccessResult();
    void OnCreateImageAbortResult();
    void OnCreateImageFailedResult();
    void OnDiskSpaceLow();
    void OnStop();
    // Asked once the copy stands still for the question Stop raised.
    void AskStop(QObject* asker);
    void OnThisPage() override;

protected:
    void changeEvent(QEvent* event) override;
    // The copy runs, also in the moments before it marks the worker busy.
    bool IsBusy() const override;

private:
    // The window's own texts, in the interface language.
    void RetranslatePage();
    void ShowResult(const QString& message);
    // An image that ended before its last sector: set aside under a name that
    // says so, the notice naming it, then back to the choice of source.
    void ShowIncomplete(const QString& heading, const QString& text);

    bool m_bDiskFull = false;
};
