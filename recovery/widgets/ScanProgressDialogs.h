#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QLabel;
class QMovie;
class QProgressBar;

// The busy dialog shown while the results window builds its Deleted List.
class FileMask : public FramelessDialog
{
    Q_OBJECT
public:
    explicit FileMask(QWidget* parent = nullptr);
    ~FileMask() override;

    void OnScanningStart();
    void OnScanningFinish();

    QProgressBar* progressBar;
    QLabel* MovieLabel;
    QLabel* SearchLabel;

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override {}

private:
    QMovie* m_pMovie = nullptr;
};

// The notice shown while an engine switches from its quick to a deep scan.
class SwitchToDeepScanDialog : public FramelessDialog
{
    Q_OBJECT
public:
    explicit SwitchToDeepScanDialog(QWidget* parent = nullptr);
    ~SwitchToDeepScanDialog() override;

    void OnScanningStart();
    void OnScanningFinish();

    QLabel* ProgressLabel;
    QLabel* DetailsLabel;

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;

private:
    QMovie* m_pMovie = nullptr;
};

// Starts a fresh scanning animation in `label`, replacing `movie`.
void StartScanAnimation(QMovie*& movie, QLabel* label);
void StopScanAnimation(QMovie*& movie, QLabel* label);
