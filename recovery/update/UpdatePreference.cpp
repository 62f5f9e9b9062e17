/*
 * Lets the user choose whether and how often to look for updates, and starts the checks. The
 * choice lives in the preferences store: the constructor fills in first-run values and shows what
 * is stored, and closeEvent writes the widgets back. Scheduled checks read the store and not the
 * widgets, so a changed choice counts only after the dialog has closed. The QCheckUpdate objects
 * are children of this dialog, which has to live as long as they run.
 */
#include "recovery/update/UpdatePreference.h"

#include "platform/desktop/TextFit.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/update/QCheckUpdate.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>

namespace {

const QString kCheckForUpdate = QStringLiteral("CheckForUpdate");
const QString kUpdateInterval = QStringLiteral("UpdateInterval");
// Despite its name this holds the day on which a check is due: a weekday number, a day of the
// month, or the word Daily.
const QString kLastUpdateCheck = QStringLiteral("LastUpdateCheck");
// Room between the check box's text and the interval list.
constexpr int kUpdateListGap = 8;

}  // namespace

// Storing the due day and testing for it both take the date from here, so replacing this one
// function moves both.
std::function<QDate()> UpdatePreference::s_today = [] { return QDate::currentDate(); };

UpdatePreference::UpdatePreference(QWidget* parent)
    : FramelessDialog("UpdatePreference", "Update", parent),
      CheckForUpdateCheckBox(new QCheckBox(m_pBackgroundFrame)),
      comboBoxUpdates(new QComboBox(m_pBackgroundFrame)),
      UpdateDescLabel(new QLabel(m_pBackgroundFrame)),
      CheckUpdateButton(new QPushButton(m_pBackgroundFrame)),
      CloseButton(new QPushButton(m_pBackgroundFrame))
{
    setObjectName(QStringLiteral("UpdateDlg"));
    CheckForUpdateCheckBox->setObjectName(QStringLiteral("CheckForUpdateCheckBox"));
    comboBoxUpdates->setObjectName(QStringLiteral("comboBoxUpdates"));
    UpdateDescLabel->setObjectName(QStringLiteral("UpdateDescLabel"));
    CheckUpdateButton->setObjectName(QStringLiteral("CheckUpdateButton"));
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CheckForUpdateCheckBox->setChecked(true);
    CheckForUpdateCheckBox->setFocusPolicy(Qt::NoFocus);
    DressWhiteText(CheckForUpdateCheckBox, 10);
    CheckForUpdateCheckBox->setStyleSheet(QStringLiteral(
        "QCheckBox::indicator:checked {image: url(:/images/Resources/img_SelectCheckBox.png);}QCheckBox::indicator:"
        "unchecked {image: url(:/images/Resources/img_UnSelectCheckBox.png);}QCheckBox::indicator:indeterminate "
        "{image: url(:/images/Resources/img_PartiallyCheckBox.png);}"));
    comboBoxUpdates->setFont(QFont(QStringLiteral("Helvetica Neue"), 10));
    comboBoxUpdates->setFocusPolicy(Qt::NoFocus);
    UpdateDescLabel->setWordWrap(true);
    DressWhiteText(UpdateDescLabel, 11);
    DressDialogButton(CheckUpdateButton, 10);
    DressDialogButton(CloseButton, 10);
    CheckUpdateButton->setFocusPolicy(Qt::NoFocus);
    CloseButton->setFocusPolicy(Qt::NoFocus);
    retranslateUi();
    ApplyFrame();
    connect(CheckUpdateButton, &QPushButton::clicked, this, &UpdatePreference::CheckUpdate);
    connect(CheckForUpdateCheckBox, &QCheckBox::stateChanged, this, &UpdatePreference::OnCheckUpdateChange);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    // First-run values must be in the store before GetInitialSettings reads it; a missing setting
    // would be shown as switched off.
    ByDefaultSettings();
    GetInitialSettings();
    ApplyLayouts();
    CheckUpdateButton->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveMedium.png")));
    CloseButton->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveSmall.png")));
}

// The seven rectangles follow the order of PlacedWidgets. Only the check box width, the button
// width and the list's left edge depend on the language.
DialogGeometry UpdatePreference::GeometryFor(LanguageType language) const
{
    int box = 210, button = 143, listX = 245;
    switch (language) {
    case LanguageGerman: box = 220; button = 143; listX = 260; break;
    case LanguageFrench: box = 310; button = 187; listX = 320; break;
    case LanguageItalian: box = 310; button = 185; listX = 320; break;
    case LanguageSpanish: box = 252; button = 209; listX = 286; break;
    case LanguageChinese:
    case LanguageJapanese: box = 141; button = 143; listX = 194; break;
    default: break;
    }
    return MakeGeometry(480, 220,
                        {{0, 0, 480, 30}, {0, 30, 480, 190}, {34, 20, box, 21}, {listX, 18, 121, 26},
                         {37, 56, 419, 63}, {34, 130, button, 23}, {362, 130, 87, 23}});
}

QList<QWidget*> UpdatePreference::PlacedWidgets() const
{
    return {m_pTitleLabel, m_pBackgroundFrame, CheckForUpdateCheckBox, comboBoxUpdates,
            UpdateDescLabel, CheckUpdateButton, CloseButton};
}

void UpdatePreference::PlaceExtras()
{
    // The texts are never cut, and the interval list stands clear of the check box's text.
    FitWidthToText(CheckForUpdateCheckBox);
    FitWidthToText(CheckUpdateButton);
    const int textEnd = CheckForUpdateCheckBox->x() + TextFitWidth(CheckForUpdateCheckBox);
    // The list only ever moves right. With the box at x = 34, a text 230 wide ends at 264 and
    // pushes the list from 245 to 272; a text 180 wide leaves it at 245.
    comboBoxUpdates->move(qMax(comboBoxUpdates->x(), textEnd + kUpdateListGap), comboBoxUpdates->y());
}

void UpdatePreference::retranslateUi()
{
    CheckForUpdateCheckBox->setText(Translated("Check for updates automatically"));
    CheckUpdateButton->setText(Translated("Check for Updates "));
    CloseButton->setText(Translated("Close"));
    UpdateDescLabel->setText(pApp.m_nEdition == 32
                                 ? Translated("Click on 'Check for Updates' below to check for new updates for Zuderaz "
                                              "Photo Recovery. An active internet connection is required.")
                                 : Translated("Click on 'Check for Updates' below to check for new updates for Zuderaz "
                                              "Data Recovery. An active internet connection is required."));
    // The list is still empty during the constructor's call, and GetInitialSettings fills it
    // later. On a later language change the refill loses the selection, so it is restored from the
    // store.
    if (comboBoxUpdates->count()) {
        FillIntervals();
        ShowStoredSettings();
    }
}

// The position is what gets stored as the interval, 0 daily, 1 weekly and 2 monthly, so the order
// must not change.
void UpdatePreference::FillIntervals()
{
    comboBoxUpdates->clear();
    comboBoxUpdates->addItems({Translated("Daily"), Translated("Weekly"), Translated("Monthly")});
}

// Applies only while neither setting exists, so a stored choice is kept. The defaults are a weekly
// check, switched on and due on today's weekday: on a Wednesday "3" is stored, which makes a check
// due that same day.
void UpdatePreference::ByDefaultSettings()
{
    const auto store = OpenPreferencesStore();
    if (store->contains(kUpdateInterval) || store->contains(kCheckForUpdate))
        return;
    store->setValue(kUpdateInterval, QStringLiteral("1"));
    store->setValue(kCheckForUpdate, true);
    store->setValue(kLastUpdateCheck, QString::number(s_today().dayOfWeek()));
}

void UpdatePreference::ShowStoredSettings()
{
    const auto store = OpenPreferencesStore();
    if (store->value(kCheckForUpdate, false).toBool()) {
        CheckForUpdateCheckBox->setChecked(true);
        comboBoxUpdates->setEnabled(true);
        const QString interval = store->value(kUpdateInterval).toString();
        // Any other value, such as the empty text stored when checks are off, leaves the list's
        // selection as it is.
        if (interval == QLatin1String("0") || interval == QLatin1String("1") || interval == QLatin1String("2"))
            comboBoxUpdates->setCurrentIndex(interval.toInt());
    } else {
        CheckForUpdateCheckBox->setChecked(false);
        comboBoxUpdates->setEnabled(false);
    }
}

void UpdatePreference::GetInitialSettings()
{
    FillIntervals();
    if (pApp.IsBigSurBootable())
        comboBoxUpdates->setStyleSheet(pApp.m_strComboBoxStyle);
    ShowStoredSettings();
}

void UpdatePreference::SetFinalUpdateSettings()
{
    const auto store = OpenPreferencesStore();
    const int index = comboBoxUpdates->currentIndex();
    if (!comboBoxUpdates->currentText().isEmpty())
        store->setValue(kUpdateInterval, QString::number(index));
    if (CheckForUpdateCheckBox->isChecked()) {
        store->setValue(kUpdateInterval, QString::number(index));
        store->setValue(kCheckForUpdate, true);
        // Today becomes the due day, so closing the dialog also resets the schedule. On Wednesday
        // the 14th, weekly stores "3" (Monday is 1) and monthly stores "14".
        const QDate today = s_today();
        if (index == 0)
            store->setValue(kLastUpdateCheck, QStringLiteral("Daily"));
        else if (index == 1)
            store->setValue(kLastUpdateCheck, QString::number(today.dayOfWeek()));
        else if (index == 2)
            store->setValue(kLastUpdateCheck, QString::number(today.day()));
    } else {
        // The empty interval is what really stops scheduled checks: OnPeriodicallyCheckUpdate
        // looks at the interval alone, not at the CheckForUpdate flag. It also replaces the value
        // written above.
        store->setValue(kUpdateInterval, QString());
        store->setValue(kCheckForUpdate, false);
    }
}

void UpdatePreference::closeEvent(QCloseEvent* event)
{
    SetFinalUpdateSettings();
    FramelessDialog::closeEvent(event);
}

void UpdatePreference::CheckUpdate()
{
    if (pApp.m_nBootMode == 32) {
        pApp.ShowMessage(2, Translated("Update option is not available."), 1);
        return;
    }
    m_pCheckUpdate = new QCheckUpdate(this, true);
    // Connected after construction, so a result emitted inside the constructor would be missed;
    // QCheckUpdate has to report later.
    connect(m_pCheckUpdate, &QCheckUpdate::NoUpdates, this, &UpdatePreference::OnNoUpdateAvailable);
    connect(m_pCheckUpdate, &QCheckUpdate::CheckFailed, this, &UpdatePreference::OnCheckFailed);
    m_pCheckUpdate->hide();
}

void UpdatePreference::OnCheckUpdateChange(int state)
{
    // State 0 is Qt::Unchecked; the interval matters only while checks are on.
    comboBoxUpdates->setEnabled(state != 0);
}

void UpdatePreference::OnNoUpdateAvailable()
{
    pApp.ShowMessage(2, Translated("Your Software has all latest updates installed."), 1);
}

void UpdatePreference::OnCheckFailed(const QString& reason)
{
    pApp.ShowMessage(3, Translated("Could not check for updates."), reason);
}

// Starts a check if today matches the stored schedule and returns it, or returns null when none is
// due. The stored day is not changed here, so a weekly "3" comes due every Wednesday. A missing or
// non-numeric day converts to 0, which matches no weekday or day of the month. The result belongs
// to this dialog, not to the caller.
QCheckUpdate* UpdatePreference::OnPeriodicallyCheckUpdate()
{
    const auto store = OpenPreferencesStore();
    const QString interval = store->value(kUpdateInterval).toString();
    const QDate today = s_today();
    bool due = false;
    if (interval == QLatin1String("1"))
        due = store->value(kLastUpdateCheck).toString().toInt() == today.dayOfWeek();
    else if (interval == QLatin1String("2"))
        due = store->value(kLastUpdateCheck).toString().toInt() == today.day();
    else if (interval == QLatin1String("0"))
        due = true;
    if (!due)
        return nullptr;
    auto* check = new QCheckUpdate(this);
    check->hide();
    return check;
}

// Honours the same boot mode condition as CheckUpdate, but without a message, as the user asked
// for nothing. The returned pointer can be dropped because the dialog owns the check.
void UpdatePreference::OnCheckUpdateInitially()
{
    if (pApp.m_nBootMode != 32)
        OnPeriodicallyCheckUpdate();
}
