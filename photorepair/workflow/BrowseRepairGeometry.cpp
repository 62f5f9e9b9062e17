// The window's per-language geometry, its title-strip dragging and the two
// small slots of the run (progress value, the result list's Select All box).
#include "photorepair/workflow/BrowseRepair.h"

#include "photorepair/shell/ZuderazTalwickApp.h"
#include "photorepair/workflow/DrgDrp.h"
#include "platform/desktop/TextFit.h"

#include <algorithm>

#include <QCheckBox>
#include <QFrame>
#include <QGraphicsView>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Places in the geometry table, in the order SetFixedSizeWidget applies them.
enum Place {
    // These values index m_Geometry, and GeometryWidgets must list its widgets in exactly this
    // order, or a widget takes another's rectangle. A new place goes before kPlaces, which is
    // thereby the table size, and needs an entry in the widget list and in one of the two
    // rectangle tables.
    P_frame, P_UpdateBtn, P_AddFilesBtn, P_Add_FilesmainString, P_HelpBtn, P_MiniMaBtn_2, P_RemovFileBtn,
    P_StartRepairFilesBtn, P_TopLabel, P_checkBox1, P_closeBtn_2, P_image_label, P_label, P_label_2,
    P_label_ProcFileName, P_frame2, P_UpdateBtn_2, P_BackBtn_2, P_HelpBtn_1, P_MiniMaBtn, P_Percnt_Label,
    P_Preview_Label, P_SaveRepairBtn_2, P_SelectAll_labl, P_ShowLabl, P_StopRepairProcessBtn_2, P_checkBox1_2,
    P_checkBox3, P_closeBtn, P_graphicsView, P_label_3, P_label_4, P_label_5, P_label_RepairFileName, P_progressBar_2,
    P_topLabel_2, P_m_MoreToolsButton, kPlaces
};

// The order must match the rectangles inside each kByLanguage row, since the value is used
// directly as the column index.
enum LanguageColumn { English, German, French, Italian, Spanish, Chinese, Japanese, kColumns };

// One place with a single rectangle, given as x, y, width and height in the coordinates of the
// widget's parent.
struct Common
{
    Place place;
    QRect rect;
};

// The rectangles every language shares.
const Common kCommon[] = {
    {P_frame, {0, 0, 849, 600}},
    {P_UpdateBtn, {408, 35, 43, 25}},
    {P_Add_FilesmainString, {130, 210, 600, 20}},
    {P_HelpBtn, {362, 35, 43, 25}},
    {P_MiniMaBtn_2, {26, 10, 12, 12}},
    {P_RemovFileBtn, {125, 495, 32, 32}},
    {P_TopLabel, {0, 0, 849, 71}},
    {P_checkBox1, {25, 210, 20, 20}},
    {P_closeBtn_2, {6, 10, 12, 12}},
    {P_image_label, {25, 90, 400, 40}},
    {P_label_ProcFileName, {25, 160, 600, 20}},
    {P_frame2, {0, 0, 849, 598}},
    {P_UpdateBtn_2, {408, 35, 43, 25}},
    {P_BackBtn_2, {10, 35, 43, 25}},
    {P_HelpBtn_1, {362, 35, 43, 25}},
    {P_MiniMaBtn, {28, 10, 12, 12}},
    {P_Percnt_Label, {742, 478, 80, 20}},
    {P_Preview_Label, {422, 180, 400, 290}},
    {P_graphicsView, {422, 180, 400, 290}},
    {P_checkBox1_2, {20, 148, 20, 20}},
    {P_closeBtn, {8, 10, 12, 12}},
    {P_label_RepairFileName, {422, 478, 316, 20}},
    {P_progressBar_2, {422, 500, 400, 12}},
    {P_topLabel_2, {0, 1, 849, 71}},
};

// One place with a rectangle for each language column. A place belongs either here or in kCommon;
// if it were in both, this table would win because FillGeometry applies it last.
struct ByLanguage
{
    Place place;
    QRect rect[kColumns];
};

// The rectangles that differ by language: English, German, French, Italian,
// Spanish, Chinese, Japanese.
const ByLanguage kByLanguage[] = {
    {P_AddFilesBtn,
     {{25, 495, 91, 32}, {25, 495, 120, 32}, {25, 495, 100, 32}, {25, 495, 100, 32}, {25, 495, 100, 32},
      {25, 495, 120, 32}, {25, 495, 100, 32}}},
    {P_StartRepairFilesBtn,
     {{707, 545, 117, 32}, {707, 545, 117, 32}, {700, 545, 117, 32}, {700, 545, 117, 32}, {700, 545, 117, 32},
      {700, 545, 117, 32}, {700, 545, 117, 32}}},
    {P_label,
     {{296, 6, 245, 21}, {296, 6, 245, 21}, {296, 6, 245, 21}, {296, 6, 245, 21}, {296, 6, 245, 21},
      {296, 6, 245, 21}, {320, 6, 245, 21}}},
    {P_label_2,
     {{50, 210, 65, 20}, {42, 210, 127, 20}, {42, 210, 127, 20}, {42, 210, 127, 20}, {42, 210, 127, 20},
      {42, 210, 127, 20}, {42, 210, 127, 20}}},
    {P_label_3,
     {{20, 86, 233, 21}, {20, 86, 233, 21}, {20, 86, 233, 21}, {20, 86, 233, 21}, {20, 86, 245, 21},
      {20, 86, 233, 21}, {20, 86, 233, 21}}},
    {P_label_4,
     {{286, 6, 245, 21}, {286, 6, 245, 21}, {286, 6, 245, 21}, {286, 6, 245, 21}, {286, 6, 245, 21},
      {286, 6, 245, 21}, {320, 6, 245, 21}}},
    {P_label_5,
     {{20, 114, 805, 21}, {20, 108, 805, 32}, {20, 108, 805, 32}, {20, 108, 805, 32}, {20, 108, 805, 32},
      {20, 108, 805, 32}, {20, 108, 805, 32}}},
    {P_SelectAll_labl,
     {{40, 148, 67, 20}, {40, 148, 113, 20}, {40, 148, 113, 20}, {40, 148, 113, 20}, {40, 148, 113, 20},
      {40, 148, 113, 20}, {40, 148, 113, 20}}},
    {P_checkBox3,
     {{142, 148, 23, 20}, {158, 148, 19, 20}, {158, 148, 19, 20}, {158, 148, 19, 20}, {158, 148, 19, 20},
      {158, 148, 19, 20}, {158, 148, 19, 20}}},
    {P_ShowLabl,
     {{162, 148, 107, 20}, {178, 148, 139, 20}, {178, 148, 139, 20}, {178, 148, 139, 20}, {178, 148, 139, 20},
      {178, 148, 139, 20}, {178, 148, 139, 20}}},
    {P_SaveRepairBtn_2,
     {{645, 532, 175, 32}, {618, 532, 205, 32}, {604, 532, 213, 32}, {612, 532, 205, 32}, {612, 532, 205, 32},
      {608, 532, 205, 32}, {608, 532, 205, 32}}},
    {P_StopRepairProcessBtn_2,
     {{702, 532, 117, 32}, {702, 532, 117, 32}, {702, 532, 117, 32}, {702, 532, 117, 32}, {702, 532, 117, 32},
      {694, 532, 117, 32}, {702, 532, 117, 32}}},
    {P_m_MoreToolsButton,
     {{750, 40, 80, 20}, {750, 40, 88, 20}, {750, 40, 80, 20}, {750, 40, 80, 20}, {750, 40, 80, 20},
      {750, 40, 80, 20}, {725, 40, 105, 20}}},
};

// Builds with the fixed Chinese interface hide the help buttons and move the
// update buttons left into their place.
const QRect kUpdateBesideNoHelp(355, 35, 43, 25);

// The title strip: presses in the top 67 rows drag the window.
const QRect kDragArea(0, 0, 920, 67);

} // namespace

QVector<QWidget*> BrowseRepair::GeometryWidgets() const
{
    // The position in this list is the Place value, so the first entry is P_frame and the last is
    // P_m_MoreToolsButton.
    return {frame, UpdateBtn, AddFilesBtn, Add_FilesmainString, HelpBtn, MiniMaBtn_2, RemovFileBtn,
            StartRepairFilesBtn, TopLabel, checkBox1, closeBtn_2, image_label, label, label_2,
            label_ProcFileName, frame2, UpdateBtn_2, BackBtn_2, HelpBtn_1, MiniMaBtn, Percnt_Label,
            Preview_Label, SaveRepairBtn_2, SelectAll_labl, ShowLabl, StopRepairProcessBtn_2, checkBox1_2,
            checkBox3, closeBtn, graphicsView, label_3, label_4, label_5, label_RepairFileName, progressBar_2,
            topLabel_2, m_MoreToolsButton};
}

// Writes the shared rectangles first and then the column of the given language. The argument is a
// LanguageColumn and must lie below kColumns, as it indexes the rows unchecked. Only the table
// changes here; the widgets move when SetFixedSizeWidget applies it.
void BrowseRepair::FillGeometry(int language)
{
    // Resizing to the same size keeps the old entries, so a place skipped below holds what an
    // earlier fill left there, or an empty rectangle on the first fill.
    m_Geometry.resize(kPlaces);
    const bool noHelp = m_app.bRavelindLanguage;
    for (const Common& common : kCommon) {
        const bool update = common.place == P_UpdateBtn || common.place == P_UpdateBtn_2;
        const bool help = common.place == P_HelpBtn || common.place == P_HelpBtn_1;
        if (noHelp && language == Chinese && help)
            continue;
        if (noHelp && language == Japanese && update)
            continue;
        // With the fixed Chinese interface the update buttons start at x 355 instead of 408,
        // covering the spot at 362 where the help buttons would be.
        m_Geometry[common.place] = noHelp && language == Chinese && update ? kUpdateBesideNoHelp : common.rect;
    }
    for (const ByLanguage& row : kByLanguage)
        m_Geometry[row.place] = row.rect[language];
}

void BrowseRepair::SetEnglishGeometry() { FillGeometry(English); }
void BrowseRepair::SetGermanGeometry() { FillGeometry(German); }
void BrowseRepair::SetFrenchGeometry() { FillGeometry(French); }
void BrowseRepair::SetItalianGeometry() { FillGeometry(Italian); }
void BrowseRepair::SetSpanishGeometry() { FillGeometry(Spanish); }
void BrowseRepair::SetChainesGeometry() { FillGeometry(Chinese); }
void BrowseRepair::SetJapaneseGeometry() { FillGeometry(Japanese); }

// Picks the table of the language flag that is set, places the widgets from it and then adjusts
// for the real text widths. A language flag must be set by the first call, because the loop below
// reads an entry of m_Geometry for every widget.
void BrowseRepair::SetFixedSizeWidget()
{
    // The tests are independent, so if several flags were set the last one tested would decide the
    // layout.
    if (m_app.bEnLocale)
        SetEnglishGeometry();
    if (m_app.bGermanLocale)
        SetGermanGeometry();
    if (m_app.bFrenchLocale)
        SetFrenchGeometry();
    if (m_app.bItalian)
        SetItalianGeometry();
    if (m_app.bSpanish)
        SetSpanishGeometry();
    if (m_app.bChinese)
        SetChainesGeometry();
    if (m_app.bJapanese)
        SetJapaneseGeometry();
    // Pins the window to its present size, so that the user cannot resize it away from these
    // absolute positions.
    setFixedSize(width(), height());
    const QVector<QWidget*> widgets = GeometryWidgets();
    for (int place = 0; place < widgets.size(); ++place)
        widgets[place]->setGeometry(m_Geometry[place]);
    // Has to follow the placing, since it measures gaps from the positions just set and its
    // changes would otherwise be overwritten.
    FitCaptions();
}

// The headings and the captions beside the boxes keep their whole text in a
// wider face than the layout was made for; the thumbnail box and its caption
// move right when Select All needs their room.
void BrowseRepair::FitCaptions()
{
    // Both gaps are measured before a caption is fitted, so they hold the layout's own spacing. In
    // the German column the caption ends at 40 + 113 - 1 = 152 and the box starts at 158, a gap of
    // 6; in the English one it is 142 - 106 = 36. The lower limits of 4 and 2 apply where the
    // rectangles touch or overlap.
    const int boxGap = std::max(checkBox3->x() - SelectAll_labl->geometry().right(), 4);
    const int captionGap = std::max(ShowLabl->x() - checkBox3->geometry().right(), 2);
    for (QWidget* caption : {static_cast<QWidget*>(label_2), static_cast<QWidget*>(SelectAll_labl),
                             static_cast<QWidget*>(ShowLabl), static_cast<QWidget*>(label_3)})
        FitWidthToText(caption);
    // The maximum means the box moves only to the right. If the German caption grew to 150 wide it
    // would end at 189, putting the box at 195.
    checkBox3->move(std::max(checkBox3->x(), SelectAll_labl->geometry().right() + boxGap), checkBox3->y());
    // Comes after the box has moved, because it starts from the box's new right edge. With the box
    // at 195 and 19 wide, that edge is 213 and the caption goes to 215.
    ShowLabl->move(std::max(ShowLabl->x(), checkBox3->geometry().right() + captionGap), ShowLabl->y());
    // The hints under the heading take up to two lines in this face; the box
    // grows upwards so that it never reaches the boxes below it.
    const int twoLines = 2 * label_5->fontMetrics().lineSpacing() + 2;
    // The box is anchored to the Select All box below it. With a line spacing of 20, twoLines is
    // 42, and as that box is at y 148 the hints start at 104 and end at 145, leaving two free
    // rows.
    if (label_5->height() < twoLines)
        label_5->setGeometry(label_5->x(), checkBox1_2->y() - 2 - twoLines, label_5->width(), twoLines);
    // The save button keeps its right edge and grows to the left for its text.
    const int saveRight = m_Geometry.value(P_SaveRepairBtn_2, SaveRepairBtn_2->geometry()).right();
    FitWidthToText(SaveRepairBtn_2);
    // The right edge comes from the table and not from the button, so repeated calls do not make
    // it drift. QRect::right() is x + width - 1, hence the + 1: in English the edge is 819, and a
    // width of 200 gives x 620, which ends at 819 again.
    SaveRepairBtn_2->move(saveRight + 1 - SaveRepairBtn_2->width(), SaveRepairBtn_2->y());
}

void BrowseRepair::mousePressEvent(QMouseEvent* event)
{
    // The press, move and release handlers share m_drag, which carries the state of one drag from
    // call to call.
    RepairDialogStyle::PressInStrip(this, event, kDragArea, &m_drag);
}

void BrowseRepair::mouseMoveEvent(QMouseEvent* event)
{
    RepairDialogStyle::MoveWhileDragging(this, event, m_drag);
}

void BrowseRepair::mouseReleaseEvent(QMouseEvent*)
{
    RepairDialogStyle::ReleaseStrip(&m_drag);
}

void BrowseRepair::MinimiseWin()
{
    showMinimized();
}

void BrowseRepair::OnSetFileProgressvalue(unsigned int value)
{
    // The signal carries an unsigned value while QProgressBar takes an int, so the value must fit
    // in one.
    progressBar_2->setValue(static_cast<int>(value));
}

// Ticks the result list's Select All box and then locks it, so the user cannot change it until
// other code enables it again.
void BrowseRepair::OnSetCheckBoxEnabled()
{
    checkBox1_2->setCheckState(Qt::Checked);
    checkBox1_2->setEnabled(false);
}
