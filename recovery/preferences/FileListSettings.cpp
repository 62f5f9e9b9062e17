/*
 * Lets the user choose which file types are recovered, in groups that fold out one at a time. Each
 * group has a heading with a tick box and a table whose rows are built from the listed records of
 * the global list at pApp.m_pHeaderFileHead. A tick goes straight into the record's bSelected, and
 * the group box is then worked out from its rows; ticking the group box works the other way round.
 * OnInitialSettings must run to fill the tables, and FileList_OnOk applies the choice unless the
 * lists are in use. The edition decides which groups exist.
 */
#include "recovery/preferences/FileListSettings.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/tagAppendHdrFile.h"
#include "recovery/preferences/FileTypeIcons.h"
#include "recovery/preferences/PreferenceStyles.h"
#include "recovery/preferences/UserSignatures.h"
#include "recovery/widgets/WidgetImages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("FileListSettings", text);
}

// Indexed by GroupKind, so the names must keep the order of that enum.
const char* const kObjectNames[FileListSettings::GroupCount] = {"Photo", "Audio", "Video", "Document",
                                                                "Archive", "Application", "Text"};

// In edition 16 the Photo group also holds audio and video, as CategoriesOf shows, so its heading
// names all three.
QString HeadingOf(FileListSettings::GroupKind group, unsigned char edition)
{
    switch (group) {
    case FileListSettings::Photo:
        return edition == 16 ? Tr("Photo, Audio & Video formats") : Tr("Photo formats");
    case FileListSettings::Audio: return Tr("Audio formats");
    case FileListSettings::Video: return Tr("Video formats");
    case FileListSettings::Document: return Tr("Document formats");
    case FileListSettings::Archive: return Tr("Archive formats");
    case FileListSettings::Application: return Tr("Application formats");
    case FileListSettings::Text: return Tr("Text & other formats");
    default: return QString();
    }
}

// Stops at the field's width, so a name that fills its field without a terminator is still read
// within bounds.
QString FieldText(const char* field, size_t width)
{
    return QString::fromUtf8(field, static_cast<int>(strnlen(field, width)));
}

// Gives null past the end of the list. Callers pass the position that DisplayGroupList stored in
// the row, which holds as long as no record is added or removed.
tagAppendHdrFile* RecordAt(int index)
{
    tagAppendHdrFile* r = pApp.m_pHeaderFileHead;
    for (int i = 0; r && i < index; ++i)
        r = r->pNext;
    return r;
}

}  // namespace

// Makes the heading widgets for all groups, including those the edition leaves out; CreateWidget
// hides the latter and gives them no table. The edition is copied here and fixes the groups for
// the life of the page.
FileListSettings::FileListSettings(QWidget* parent)
    : QWidget(parent),
      InformationFrame(new QFrame(this)),
      InformationLabel(new QLabel(InformationFrame)),
      m_pScrollArea(new QScrollArea(this)),
      m_pFrameWidget(nullptr),
      m_nTableWidgetHeight(pApp.m_nEdition == 32 ? 252 : 190),
      m_nEdition(pApp.m_nEdition)
{
    setObjectName(QStringLiteral("FileListSettings"));
    setFixedSize(462, 471);
    FillPageBackground(this);
    InformationFrame->setObjectName(QStringLiteral("InformationFrame"));
    InformationFrame->setFixedSize(440, 50);
    InformationLabel->setObjectName(QStringLiteral("InformationLabel"));
    InformationLabel->setGeometry(3, 0, 440, 46);
    InformationLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 10));
    InformationLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    InformationLabel->setWordWrap(true);
    for (int g = 0; g < GroupCount; ++g) {
        const QString name = QLatin1String(kObjectNames[g]);
        GroupFrame[g] = new QFrame(this);
        GroupFrame[g]->setObjectName(name + QStringLiteral("Frame"));
        GroupFrame[g]->setFixedSize(440, 31);
        GroupPixmapLabel[g] = new QLabel(GroupFrame[g]);
        GroupPixmapLabel[g]->setObjectName(name + QStringLiteral("GroupPixmapLabel"));
        GroupPixmapLabel[g]->setGeometry(0, 0, 440, 31);
        GroupLabel[g] = new QLabel(GroupFrame[g]);
        GroupLabel[g]->setObjectName(name + QStringLiteral("GroupLabel"));
        GroupLabel[g]->setGeometry(0, 0, 440, 31);
        GroupCheckBox[g] = new QCheckBox(GroupFrame[g]);
        GroupCheckBox[g]->setObjectName(name + QStringLiteral("CheckBox"));
        GroupCheckBox[g]->setGeometry(7, 6, 20, 20);
        GroupButton[g] = new QPushButton(GroupFrame[g]);
        GroupButton[g]->setObjectName(name + QStringLiteral("GroupButton"));
        GroupButton[g]->setGeometry(30, 9, 15, 15);
        GroupButton[g]->setCheckable(true);
    }
    InformationLabel->setText(QStringLiteral("<html><head/><body><p><span style=\" color:#ffffff;\">%1</span></p>"
                                             "</body></html>")
                                  .arg(Tr("For faster scanning and better recovery results, select only those file "
                                          "types that are to be recovered (applicable in 'Deep Scan' only).")));
    // CreateWidget makes the tables that CreateFileFormatList sets up, so the order cannot be
    // swapped.
    CreateWidget();
    CreateFileFormatList();
}

// Also gives the order in which the groups are filled and refreshed; an unknown edition shows no
// groups.
QList<FileListSettings::GroupKind> FileListSettings::EditionGroups() const
{
    if (m_nEdition == 32)
        return {Photo, Audio, Video};
    if (m_nEdition == 16)
        return {Photo, Document, Archive, Application, Text};
    return {};
}

// Maps a group to the byGroup values it covers. Edition 16 has no separate Audio and Video groups,
// so Photo takes over their categories 5 and 3.
QList<int> FileListSettings::CategoriesOf(GroupKind group) const
{
    switch (group) {
    case Photo: return m_nEdition == 16 ? QList<int>{3, 5, 6} : QList<int>{6};
    case Audio: return {5};
    case Video: return {3};
    case Document: return {2};
    case Archive: return {7};
    case Application: return {1};
    case Text: return {4, 8};
    default: return {};
    }
}

void FileListSettings::CreateWidget()
{
    InitWidgetImages();
    const QList<GroupKind> groups = EditionGroups();
    auto* outer = new QVBoxLayout;
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(InformationFrame);
    m_nFrameHeight = InformationFrame->height();
    for (int g = 0; g < GroupCount; ++g) {
        // Frames of groups outside the edition are hidden and stay out of the layout, so they add
        // nothing to the height.
        if (!groups.contains(GroupKind(g))) {
            GroupFrame[g]->hide();
            continue;
        }
        QPalette palette = GroupLabel[g]->palette();
        palette.setColor(QPalette::Active, QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(69, 69, 109));
        GroupLabel[g]->setPalette(palette);
        GroupLabel[g]->setFont(QFont(QStringLiteral("Helvetica Neue"), 10));
        GroupPixmapLabel[g]->setPixmap(QPixmap(QStringLiteral(":/images/Preferences/img_Blank.png")));
        GroupPixmapLabel[g]->setScaledContents(true);
        // The picture and the heading label cover the whole frame, so the tick box and the button
        // must lie above them to receive clicks.
        GroupCheckBox[g]->raise();
        GroupButton[g]->raise();
        GroupTable[g] = new QTableWidget(this);
        GroupTable[g]->setObjectName(QLatin1String(kObjectNames[g]) + QStringLiteral("TableWidget"));
        GroupTable[g]->setFixedSize(440, m_nTableWidgetHeight);
        GroupTable[g]->setFocusPolicy(Qt::StrongFocus);
        GroupTable[g]->hide();
        outer->addWidget(GroupFrame[g]);
        outer->addWidget(GroupTable[g]);
        m_nFrameHeight += GroupFrame[g]->height();

        GroupButton[g]->setChecked(false);
        GroupButton[g]->setStyleSheet(QStringLiteral(
            "QPushButton{border-image: url(:/images/Preferences/img_FileListAdd.png)}QPushButton:checked { "
            "border-image: url(:/images/Preferences/img_FileListExpand.png);}"));
        connect(GroupButton[g], &QPushButton::clicked, this, [this, g] { OnGroupButtonClicked(GroupKind(g)); });
        GroupTable[g]->setStyleSheet(CheckIndicatorStyle("QTableView") + pApp.m_strScrollBarStyle
                                     + QStringLiteral("QTableWidget::item:pressed,QTableWidget::item:selected"
                                                      "{background-color:#3399FF;}"));
        GroupCheckBox[g]->setStyleSheet(CheckIndicatorStyle("QCheckBox"));
    }
    RetranslateHeadings();
    m_pFrameWidget = new QLabel(m_pScrollArea);
    m_pFrameWidget->resize(m_nFrameWidth, m_nFrameHeight);
    // The layout moves the frames and tables into this widget, and it has to be set before
    // setWidget, as QScrollArea requires.
    m_pFrameWidget->setLayout(outer);
    m_pScrollArea->setObjectName(QStringLiteral("ScrollArea"));
    m_pScrollArea->setFrameShape(QFrame::NoFrame);
    m_pScrollArea->setGeometry(10, 5, 440, 419);
    m_pScrollArea->setFocusPolicy(Qt::StrongFocus);
    m_pScrollArea->setWidget(m_pFrameWidget);
    m_pScrollArea->setAutoFillBackground(false);
    m_pScrollArea->viewport()->setAutoFillBackground(false);
}

// The fifteen spaces keep the heading clear of the tick box and the button, which lie over the
// left end of the label.
void FileListSettings::RetranslateHeadings()
{
    for (GroupKind g : EditionGroups())
        GroupLabel[g]->setText(QString(15, QLatin1Char(' ')) + HeadingOf(g, m_nEdition));
}

void FileListSettings::SetHeaderLabels(QTableWidget* table)
{
    table->setHorizontalHeaderLabels({Tr("File Type"), Tr("Extension"), Tr("Size(KB)"), Tr("Id")});
}

void FileListSettings::CreateFileFormatList()
{
    for (GroupKind g : EditionGroups()) {
        QTableWidget* table = GroupTable[g];
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setColumnCount(4);
        table->setColumnWidth(0, 254);
        table->setColumnWidth(1, 85);
        table->setColumnWidth(2, 85);
        table->setColumnHidden(3, true);
        table->setFont(QFont(QStringLiteral("Helvetica Neue"), 10));
        SetHeaderLabels(table);
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->setIconSize(QSize(16, 16));
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // clicked is not emitted by setCheckState, so ApplyGroupState can change the box without
        // overwriting the ticks of the rows.
        connect(GroupCheckBox[g], &QCheckBox::clicked, this, [this, g](bool checked) { OnGroupChecked(g, checked); });
        connect(table, &QTableWidget::itemClicked, this,
                [this, g](QTableWidgetItem* item) { OnGroupItemSelectionChanged(g, item); });
        connect(table, &QTableWidget::cellClicked, this,
                [this, g](int row, int column) { GroupUpdateHeaderList(g, row, column); });
        // A tick changed without a click (Space on the current row) reaches
        // the record and the group box as a click's does.
        connect(table, &QTableWidget::itemChanged, this,
                [this, g](QTableWidgetItem* item) { OnGroupTickChanged(g, item); });
        GroupCheckBox[g]->setCheckState(Qt::Checked);
    }
}

// Tells whether a type shows "Exact Size" instead of a number. Ids below 20 do, 20 and 21 do not,
// and from 22 to 174 all do but those in the table: 41 does, 40 does not. Above 174 the two ids
// tested early are the exceptions, so that test must stay ahead of the range check.
bool FileListSettings::IsExactSize(int id)
{
    if (id < 20)
        return true;
    // Tape archives and SQLite databases are measured by their headers,
    // though their ids lie among those grown to the next signature.
    if (id == 236 || id == 240)
        return true;
    if (id < 22 || id > 174)
        return false;
    static const int kSizedByAverage[] = {38, 39, 40, 70, 83, 85, 101};
    return std::find(std::begin(kSizedByAverage), std::end(kSizedByAverage), id) == std::end(kSizedByAverage);
}

QString FileListSettings::GetFileSize(int id, unsigned long size)
{
    return IsExactSize(id) ? Tr("Exact Size") : QString::number(size);
}

// Fills a group's table from the global list. `index` counts all records, listed or not, so the
// number stored in a row is the place RecordAt expects.
void FileListSettings::DisplayGroupList(GroupKind group)
{
    QTableWidget* table = GroupTable[group];
    if (!table)
        return;
    const QList<int> categories = CategoriesOf(group);
    // Listed records of the group by name; of two equal names the later record first.
    QList<QPair<int, const tagAppendHdrFile*>> rows;
    int index = 0;
    for (const tagAppendHdrFile* r = pApp.m_pHeaderFileHead; r; r = r->pNext, ++index)
        if (r->dwListed && categories.contains(r->byGroup))
            rows.append({index, r});
    // The comparison is by character code, so upper case sorts before lower case. Positions are
    // unique, so equal names still get a fixed order: of two at positions 4 and 9, the one at 9
    // comes first.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        const QString left = FieldText(a.second->szFileType, sizeof a.second->szFileType);
        const QString right = FieldText(b.second->szFileType, sizeof b.second->szFileType);
        if (left != right)
            return left < right;
        return a.first > b.first;
    });

    table->setRowCount(0);
    table->clearContents();
    for (const auto& row : rows) {
        const tagAppendHdrFile* r = row.second;
        const int at = table->rowCount();
        table->insertRow(at);
        auto* type = new QTableWidgetItem(FieldText(r->szFileType, sizeof r->szFileType));
        type->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Any value other than 0 or 1 leaves the item without a check state: the row shows no box,
        // and OnGroupTickChanged ignores it.
        if (r->bSelected == 1)
            type->setCheckState(Qt::Checked);
        else if (r->bSelected == 0)
            type->setCheckState(Qt::Unchecked);
        // Set, like the tick, before the item enters the table. An itemChanged raised by setItem
        // then finds the right record with the same state and changes nothing.
        type->setData(Qt::UserRole, row.first);
        const QIcon icon = SetIconForItem(r->byTypeId);
        if (!icon.isNull())
            type->setIcon(icon);
        table->setItem(at, 0, type);
        table->setItem(at, 1, new QTableWidgetItem(FieldText(r->szExtension, sizeof r->szExtension)));
        table->setItem(at, 2, new QTableWidgetItem(GetFileSize(r->byTypeId, r->dwMaxSizeKB)));
        table->setItem(at, 3, new QTableWidgetItem(QString::number(r->byTypeId)));
        for (int c = 1; c < 4; ++c)
            table->item(at, c)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    SetHeaderLabels(table);
}

void FileListSettings::ResizeContents()
{
    m_pFrameWidget->resize(m_nFrameWidth, m_nFrameHeight);
}

// Fills the tables and returns the page to its starting look, with Photo open. All tables are
// hidden first because OnGroupButtonClicked toggles. Edition 16 counts 50 + 5 * 31 = 205, and 395
// with a table of 190; edition 32 counts 50 + 3 * 31 = 143, and also 395 with a table of 252. Both
// fit the scroll area's 419.
void FileListSettings::OnInitialSettings()
{
    const QList<GroupKind> groups = EditionGroups();
    for (GroupKind g : groups)
        DisplayGroupList(g);
    m_nFrameWidth = GroupFrame[Photo]->width();
    m_nFrameHeight = InformationFrame->height();
    for (GroupKind g : groups)
        m_nFrameHeight += GroupFrame[g]->height();
    ResizeContents();
    for (GroupKind g : groups) {
        GroupButton[g]->setChecked(g == Photo);
        GroupTable[g]->hide();
    }
    if (!groups.isEmpty())
        OnGroupButtonClicked(Photo);
    // Counts ticks in the rows, so it must come after the tables are filled.
    UpdateCheckBoxInitially();
}

// Opens or closes one table and closes any other that is open. m_nFrameHeight must follow each
// show and hide, or the contents are cut off or leave a gap. In edition 16, opening Document while
// Photo is open goes from 395 to 585, and closing Photo brings it back to 395.
void FileListSettings::OnGroupButtonClicked(GroupKind group)
{
    QTableWidget* table = GroupTable[group];
    if (!table)
        return;
    // isHidden reads the table's own flag, so this also works while the page itself is not on
    // screen; isVisible would then be false for an open table.
    if (!table->isHidden()) {
        m_nFrameHeight -= m_nTableWidgetHeight;
        GroupButton[group]->setChecked(false);
        table->hide();
    } else {
        m_nFrameHeight += m_nTableWidgetHeight;
        GroupButton[group]->setChecked(true);
        table->show();
    }
    ResizeContents();
    for (GroupKind other : EditionGroups()) {
        if (other == group || GroupTable[other]->isHidden())
            continue;
        m_nFrameHeight -= m_nTableWidgetHeight;
        ResizeContents();
        GroupButton[other]->setChecked(false);
        GroupTable[other]->hide();
    }
}

// Carries the group's tick to the records first and the rows second. The itemChanged of each row
// then finds its record already in agreement, and OnGroupTickChanged returns without recounting
// the group. Records that are not listed in the table are changed as well.
void FileListSettings::OnGroupChecked(GroupKind group, bool checked)
{
    // A box once set to partially checked becomes tristate, and a click on it when empty stops at
    // the partial state with `checked` true. This line turns that into a full tick.
    GroupCheckBox[group]->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    const QList<int> categories = CategoriesOf(group);
    for (tagAppendHdrFile* r = pApp.m_pHeaderFileHead; r; r = r->pNext)
        if (categories.contains(r->byGroup))
            r->bSelected = checked ? 1 : 0;
    QTableWidget* table = GroupTable[group];
    for (int row = 0; table && table->item(row, 0); ++row)
        table->item(row, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Leaves the clicked item as the one selected and remembers the id of its row, or 0 when the row
// has none.
void FileListSettings::OnGroupItemSelectionChanged(GroupKind group, QTableWidgetItem* item)
{
    if (!item)
        return;
    m_nSelectedId[group] = 0;
    QTableWidget* table = GroupTable[group];
    for (int row = 0; table->item(row, 0); ++row)
        table->item(row, 0)->setSelected(false);
    item->setSelected(true);
    const QTableWidgetItem* id = table->item(item->row(), 3);
    if (id && !id->text().isEmpty())
        m_nSelectedId[group] = id->text().toInt();
}

// Copies the tick of a clicked first-column cell to its record, then refreshes the group box.
// Writing again what OnGroupTickChanged already wrote does no harm.
void FileListSettings::GroupUpdateHeaderList(GroupKind group, int row, int column)
{
    if (column != 0)
        return;
    QTableWidget* table = GroupTable[group];
    // The row keeps the place of its own record, so of several records with one
    // id the clicked one is changed.
    if (const QTableWidgetItem* cell = table->item(row, 0)) {
        if (tagAppendHdrFile* r = RecordAt(cell->data(Qt::UserRole).toInt()))
            r->bSelected = cell->data(Qt::CheckStateRole).toInt() == Qt::Checked ? 1 : 0;
    }
    ApplyGroupState(group);
}

void FileListSettings::OnGroupTickChanged(GroupKind group, QTableWidgetItem* item)
{
    // Changes in other columns carry no tick; changeEvent, for one, rewrites the size cells and
    // ends here.
    if (!item || item->column() != 0)
        return;
    const QVariant state = item->data(Qt::CheckStateRole);
    tagAppendHdrFile* r = RecordAt(item->data(Qt::UserRole).toInt());
    if (!state.isValid() || !r)
        return;
    const quint8 selected = state.toInt() == Qt::Checked ? 1 : 0;
    // Rows filled from the records, or ticked with their group box, already agree.
    if (r->bSelected == selected)
        return;
    r->bSelected = selected;
    ApplyGroupState(group);
}

// Derives the group box from its rows: with five rows, no tick leaves it unchecked, three make it
// partial and five check it. A group without rows is unchecked. Counting stops at the first row
// without an item.
void FileListSettings::ApplyGroupState(GroupKind group)
{
    QTableWidget* table = GroupTable[group];
    int rows = 0;
    int ticked = 0;
    for (; table && table->item(rows, 0); ++rows)
        if (table->item(rows, 0)->data(Qt::CheckStateRole).toInt() == Qt::Checked)
            ++ticked;
    if (rows == 0 || ticked == 0)
        GroupCheckBox[group]->setCheckState(Qt::Unchecked);
    else if (ticked < rows)
        GroupCheckBox[group]->setCheckState(Qt::PartiallyChecked);
    else
        GroupCheckBox[group]->setCheckState(Qt::Checked);
}

void FileListSettings::UpdateCheckBoxInitially()
{
    for (GroupKind g : EditionGroups())
        ApplyGroupState(g);
}

// The slots have already put the ticks into the records, so this step applies them. False means
// that the lists were in use and nothing was applied.
bool FileListSettings::FileList_OnOk()
{
    if (ScanListsInUse()) {
        ShowListsInUseMessage();
        return false;
    }
    ApplySelection();
    return true;
}

void FileListSettings::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        InformationLabel->setText(
            QStringLiteral("<html><head/><body><p><span style=\" color:#ffffff;\">%1</span></p></body></html>")
                .arg(Tr("For faster scanning and better recovery results, select only those file types that are to "
                        "be recovered (applicable in 'Deep Scan' only).")));
        RetranslateHeadings();
        for (GroupKind g : EditionGroups()) {
            QTableWidget* table = GroupTable[g];
            SetHeaderLabels(table);
            // The hidden id column tells which size cells hold words rather than numbers, and
            // those alone are translated again. The rows are not rebuilt, so ticks and selection
            // survive a language change.
            for (int row = 0; table->item(row, 3); ++row)
                if (IsExactSize(int(table->item(row, 3)->text().toUInt())))
                    table->item(row, 2)->setText(Tr("Exact Size"));
        }
    }
    QWidget::changeEvent(event);
}
