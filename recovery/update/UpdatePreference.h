#pragma once

#include "recovery/widgets/FramelessDialog.h"

#include <QDate>

#include <functional>

class QCheckBox;
class QComboBox;
class QCheckUpdate;
class QPushButton;

// The update settings: automatic checks on or off, daily, weekly or monthly,
// and a check by hand. It also decides at start whether a check is due.
class UpdatePreference : public FramelessDialog
{
    Q_OBJECT
public:
    explicit UpdatePreference(QWidget* parent = nullptr);

    // Today's date for the schedule; tests fix it.
    static std::function<QDate()> s_today;

    void OnCheckUpdateInitially();
    // Starts a check when one is due; returns it (null when none is due).
    QCheckUpdate* OnPeriodicallyCheckUpdate();
    void ByDefaultSettings();
    void GetInitialSettings();

    QCheckBox* CheckForUpdateCheckBox;
    QComboBox* comboBoxUpdates;
    QLabel* UpdateDescLabel;
    QPushButton* CheckUpdateButton;
    QPushButton* CloseButton;
    QCheckUpdate* m_pCheckUpdate = nullptr;

public slots:
    // Stores what the dialog shows; every way out of the dialog does.
    void SetFinalUpdateSettings();
    void CheckUpdate();
    void OnCheckUpdateChange(int state);
    void OnNoUpdateAvailable();
    void OnCheckFailed(const QString& reason);

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
    void PlaceExtras() override;
    // Close, Escape and the window manager's close keep the settings alike.
    void closeEvent(QCloseEvent* event) override;

private:
    void FillIntervals();
    void ShowStoredSettings();
};
