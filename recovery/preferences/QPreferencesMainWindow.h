#pragma once

#include "recovery/widgets/FramelessDialog.h"

#include <QVector>

class AdvancePreference;
class FileListSettings;
class GeneralPreference;
class QPushButton;

// The Preferences window, made once and shown by every page's "Settings...":
// the General, Supported File Types and Advanced options pages under three
// picture buttons in its title strip, and a row of command buttons. Closing it
// in any way stores the pages in a fixed order.
class QPreferencesMainWindow : public FramelessDialog
{
    Q_OBJECT
public:
    explicit QPreferencesMainWindow(QWidget* parent = nullptr);

    // Prepares the window before it is shown: the General page with freshly
    // loaded settings.
    void OnInitialize();
    void OnAddHeaderInitialize();
    void OnMoveCenter();

    // The command row as the Advanced options page's tabs want it.
    void ShowAddNewHeaderButton();
    void ShowEditSizeButton();
    void ShowFilterButton();
    void DisableFilterButton();
    void EnableFilterButton();

    QLabel* PreviewFrame;
    QLabel* AddHeaderFrame;
    QLabel* FileListFrame;
    FileListSettings* m_pFileListSettings;
    QPushButton* CloseButton;
    QPushButton* m_pGeneralButton;
    QPushButton* m_pFileListButton;
    QPushButton* m_pAdvanceButton;
    GeneralPreference* m_pGeneralPreference;
    AdvancePreference* m_pAdvancePreference;
    QPushButton* AddNewHeaderButton;
    QPushButton* SetFilterButton;

public slots:
    void OnGeneralOptions();
    void OnAdvancedOptions();
    void OnFileListOptions();
    void OnFinalSettingsClicked();
    void OnAddNewHeaderClicked();
    void OnSetFilterClicked();

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void SetLayout();
    void StoreOtherPages();
    // False when the file-type choice could not be applied yet.
    bool StorePages();
    // False when the window is to stay open (Close and every close request).
    bool StoreForClosing();
    void ShowPage(QPushButton* button, QLabel* frame, QWidget* page, QSize size);

    QSize m_size{462, 530};
    // The records' selected flags as the window was shown, and whether a
    // close has been refused since.
    QVector<quint8> m_shownChoice;
    bool m_bChoiceRefused = false;
};
