#pragma once

#include "recovery/chrome/MainWindowFrame.h"

class RecoverSwitch;

// The page "Select What To Recover": one large switch for everything and one
// switch per kind of file (photo edition: photos, audio, videos; data edition
// also documents and e-mails). Next leads to the drive page.
class MainWindow : public MainWindowFrame
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    QString HelpPageFile() const override;

    // The switches by their state byte in pApp.m_bRecoverSwitch: 0 everything,
    // 1 documents, 2 e-mails, 3 videos, 4 audio, 5 photos. Documents and
    // e-mails exist only in the data edition.
    enum SwitchIndex { Everything = 0, Documents, Emails, Videos, Audio, Photos, SwitchCount };
    RecoverSwitch* m_pSwitch[SwitchCount] = {};
    QLabel* m_pSwitchImage[SwitchCount] = {};
    QLabel* m_pSwitchBackground[SwitchCount] = {};
    QLabel* m_pSwitchTitle[SwitchCount] = {};
    QLabel* m_pHeadingLabel = nullptr;
    QLabel* m_pCustomizeLabel = nullptr;
    QLabel* m_pLineLabel = nullptr;
    QLabel* m_pOptionArea = nullptr;
    QPushButton* m_pNextButton = nullptr;

    void SetButtonCheckability();
    void CreateRecoveryDriveButtonSize();

public slots:
    void OnNextButtonClicked();
    void OnRecoverEverythingHandle();
    void OnRecoverEverythingAutoHandle();

protected:
    void changeEvent(QEvent* event) override;

private:
    void CreateOptionWidget();
    void CreateSwitch(SwitchIndex index);
    void CreateCentralLayout();
    void ConnectSignals();
    void SetFocusPolicyToWidget();
    void RetranslatePage();
    // Settles a switch at the end it is nearer to.
    void Settle(SwitchIndex index);
    void OnTypeHandle(SwitchIndex index);
    QList<SwitchIndex> TypeSwitches() const;
    void StartGlide(SwitchIndex index);
};
