/*
 * Holds the program-wide state object, its start values and its teardown. Construction turns the
 * character arrays below into QString style sheets, which are only stored here as text.
 * Destruction frees the file-system engines whose pointers the object holds, in two groups that
 * differ in whether CleanUp() runs first. The language lookups turn a language number into a
 * reference to a member and share one rule: a number out of range counts as English. The engine
 * headers are needed in full because delete and CleanUp() require complete types.
 */
#include "recovery/core/GlobalApp.h"

#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/optical/CDFilesys.h"
#include "recovery/filesystems/optical/HFSFileSys.h"
#include "recovery/filesystems/optical/UDFileSys.h"

// Constructed during static initialisation, so a static object in another source file must not
// count on it being ready. Its constructor reads the arrays defined further down; that works
// because they are constant-initialised, before any constructor runs.
GlobalApp pApp;

namespace {

// Adjacent literals join into one sheet. Where hover and pressed both match, the later rule wins,
// so pressed has to stay after hover. The vertical bar's 4px top and bottom margins make room for
// its 4px arrow buttons, which are placed from the margin edge. Page areas have no background, so
// the bar's own picture shows through.
const char kScrollBarStyle[] =
    "QScrollBar:vertical {"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_bg.png);"
    " background: none; width: 12px; margin: 4px 0px 4px 0px; }"
    "QScrollBar::handle:vertical {"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_body.png); min-height: 16px; }"
    "QScrollBar::handle:vertical:hover {"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_body_hover.png); }"
    "QScrollBar::handle:vertical:pressed {"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_body_pressed.png); }"
    "QScrollBar::sub-line:vertical { height: 4px; subcontrol-position: top; subcontrol-origin: margin;"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_upArrow.png); }"
    "QScrollBar::sub-line:vertical:hover {"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_upArrow_hover.png); }"
    "QScrollBar::sub-line:vertical:pressed {"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_upArrow_pressed.png); }"
    "QScrollBar::add-line:vertical { height: 4px; subcontrol-position: bottom; subcontrol-origin: margin;"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_downArrow.png); }"
    "QScrollBar::add-line:vertical:hover {"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_downArrow_hover.png); }"
    "QScrollBar::add-line:vertical:pressed {"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_downArrow_pressed.png); }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
    "QScrollBar:horizontal {"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_h_bg.png);"
    " background: none; height: 12px; margin: 0px 4px 0px 4px; }"
    "QScrollBar::handle:horizontal {"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_h_body.png); min-width: 16px; }"
    "QScrollBar::handle:horizontal:hover {"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_h_body_hover.png); }"
    "QScrollBar::handle:horizontal:pressed {"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_h_body_pressed.png); }"
    "QScrollBar::sub-line:horizontal { width: 6px; subcontrol-position: left; subcontrol-origin: margin;"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_h_leftArrow.png); }"
    "QScrollBar::sub-line:horizontal:hover {"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_h_leftArrow_hover.png); }"
    "QScrollBar::sub-line:horizontal:pressed {"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_h_leftArrow_pressed.png); }"
    "QScrollBar::add-line:horizontal { width: 6px; subcontrol-position: right; subcontrol-origin: margin;"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_h_rightArrow.png); }"
    "QScrollBar::add-line:horizontal:hover {"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_h_rightArrow_hover.png); }"
    "QScrollBar::add-line:horizontal:pressed {"
    " border-image: url(:/images/Resources/ScrollBar/scrollbar_h_rightArrow_pressed.png); }"
    "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }"
    "QAbstractScrollArea::corner { background: transparent; }";

// Both buttons are 8px high and anchored to opposite right-hand corners, so they meet without
// overlapping only in a box at least 16px high.
const char kSpinBoxStyle[] =
    "QSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; height: 8px;"
    " image: url(:/images/Preferences/img_SpinUp.png); }"
    "QSpinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right; height: 8px;"
    " image: url(:/images/Preferences/img_SpinDown.png); }";

// The ":on" state applies while the list is open and shifts the arrow by one pixel, giving a
// pressed look.
const char kComboBoxStyle[] =
    "QComboBox {border: 1px solid gray;border-radius: 1px;}"
    "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right; width: 15px;"
    " border-left-width: 1px; border-left-color: darkgray; border-left-style: solid;"
    " border-top-right-radius: 3px; border-bottom-right-radius: 3px; }"
    "QComboBox::down-arrow { image: url(:/images/Preferences/img_Arrow.png); }"
    "QComboBox::down-arrow:on { top: 1px; left: 1px; }";

// Differs from the sheet above only in the box rule: the 18px right padding keeps the text clear
// of the 15px drop-down button, and min-width follows the font size.
const char kComboBoxWideStyle[] =
    "QComboBox {border: 1px solid gray;border-radius: 3px;padding: 1px 18px 1px 3px;min-width: 5em;}"
    "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right; width: 15px;"
    " border-left-width: 1px; border-left-color: darkgray; border-left-style: solid;"
    " border-top-right-radius: 3px; border-bottom-right-radius: 3px; }"
    "QComboBox::down-arrow { image: url(:/images/Preferences/img_Arrow.png); }"
    "QComboBox::down-arrow:on { top: 1px; left: 1px; }";

// The negative margin lets the selected tab reach one pixel past its normal bottom edge.
const char kTabBarStyle[] =
    "QTabBar::tab {background: rgb(155,221,255); border: 1px solid lightgray; padding: 5px}"
    "QTabBar::tab:selected {background: rgb(51,102,176); margin-bottom: -1px}";

// The "RadioDisable" picture is the unchecked look, not that of a disabled button.
const char kRadioButtonStyle[] =
    "QRadioButton::indicator { width: 15px; height: 15px; }"
    "QRadioButton::indicator:unchecked { image: url(:/images/Preferences/img_RadioDisable.png); }"
    "QRadioButton::indicator:checked, QRadioButton::indicator:checked:hover,"
    " QRadioButton::indicator:checked:pressed { image: url(:/images/Preferences/img_RadioActive.png); }";

// Has no sheet member of its own; the constructor appends it to the wide combo box sheet.
const char kPushButtonStyle[] =
    "QPushButton{border: 1px solid gray;border-radius: 3px;min-width: 90px;min-height: 22px;}";

// Takes the pointer by reference so that the member itself becomes null, not a copy. A null
// pointer is fine, since delete ignores it.
template <typename T>
void DeleteAndClear(T*& engine)
{
    delete engine;
    engine = nullptr;
}

// For engines that need CleanUp() before their destructor. The null test is required here, because
// CleanUp() is called through the pointer.
template <typename T>
void CleanUpAndDelete(T*& engine)
{
    if (!engine)
        return;
    engine->CleanUp();
    delete engine;
    engine = nullptr;
}

} // namespace

// Must stay outside any namespace, as Q_INIT_RESOURCE cannot be used inside one.
GlobalApp::GlobalApp()
{
    // The pictures the style sheets name live in this library's resources.
    Q_INIT_RESOURCE(images);
    // Every scalar member starts as zero; the scan clock starts invalid.
    m_bRecoverType[0] = 1;
    // Together these give the bluish grey #73738D.
    m_nTextColorRed = 115;
    m_nTextColorGreen = 115;
    m_nTextColorBlue = 141;

    m_strScrollBarStyle = QString::fromLatin1(kScrollBarStyle);
    m_strSpinBoxStyle = QString::fromLatin1(kSpinBoxStyle);
    m_strComboBoxStyle = QString::fromLatin1(kComboBoxStyle);
    m_strComboBoxWideStyle = QString::fromLatin1(kComboBoxWideStyle);
    m_strTabBarStyle = QString::fromLatin1(kTabBarStyle);
    m_strRadioButtonStyle = QString::fromLatin1(kRadioButtonStyle);
    // Uses m_strComboBoxWideStyle, so it must come after that assignment; earlier, the result
    // would hold the push button rule alone. The two parts select different widget classes and do
    // not override each other.
    m_strComboButtonStyle = m_strComboBoxWideStyle + QString::fromLatin1(kPushButtonStyle);
}

// Runs at static destruction, after main() has returned. An engine that was never created is still
// null and is skipped by either helper.
GlobalApp::~GlobalApp()
{
    DeleteAndClear(m_pNTFileSys);
    DeleteAndClear(m_pDosPartition);
    DeleteAndClear(m_pExFAT);
    DeleteAndClear(m_pMacFileSys);
    DeleteAndClear(m_pAPFSEngine);
    DeleteAndClear(m_pT2M1ChipEngine);

    // These three are told to clean up while still whole objects; plain deletion would leave that
    // call out.
    CleanUpAndDelete(m_pCDFileSys);
    CleanUpAndDelete(m_pUDFileSys);
    CleanUpAndDelete(m_pHFSFileSys);
    // Windows, the splash, the optical-drive object, the found-entry list and
    // the header lists live until the process ends.
}

// The table order must match the language numbering, because the number is used directly as the
// index. The range test comes before the read, so -1 or LanguageCount gives the English translator
// instead of reading outside the table. The returned reference is to a member and stays valid as
// long as this object.
QTranslator& GlobalApp::translatorQt(int language)
{
    QTranslator* const qt[LanguageCount] = {&m_translatorQtEN, &m_translatorQtDE, &m_translatorQtFR,
                                            &m_translatorQtIT, &m_translatorQtES, &m_translatorQtJA,
                                            &m_translatorQtCN};
    return *qt[language >= 0 && language < LanguageCount ? language : LanguageEnglish];
}

// Same order and fallback as translatorQt(), so one language number picks a matching pair; a new
// language needs an entry in both tables.
QTranslator& GlobalApp::translatorApp(int language)
{
    QTranslator* const app[LanguageCount] = {&m_translatorEN, &m_translatorDE, &m_translatorFR,
                                             &m_translatorIT, &m_translatorES, &m_translatorJA,
                                             &m_translatorCN};
    return *app[language >= 0 && language < LanguageCount ? language : LanguageEnglish];
}

// Returns a reference, so callers can set the flag as well as read it; with a number out of range
// they reach the English flag.
unsigned char& GlobalApp::languageOffered(int language)
{
    // The flags are stored in another order than the translators: the last two are swapped.
    // Language 5, Japanese in the tables above, uses slot 6, and language 6, Chinese, uses slot 5;
    // 0 to 4 map to themselves.
    constexpr int kIndex[LanguageCount] = {0, 1, 2, 3, 4, 6, 5};
    return m_bLanguageOffered[kIndex[language >= 0 && language < LanguageCount ? language : LanguageEnglish]];
}
