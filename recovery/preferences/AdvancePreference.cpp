/*
 * Runs an options page with three tabs that add a file type, edit or remove types in the signature
 * list, and set the filter used when saving. The types live in the linked list at
 * pApp.m_pHeaderFileHead; a table row stores a position in that list, and a change goes to the
 * list, then to disk through SignatureFile::Rewrite, then through ReloadKeepingSelection. Filter
 * entries wait in m_lstFilterEntries until SetFilter copies them to pApp.m_pFileFilterHead.
 * Opening the second or third tab rebuilds its contents, which needs the preferences window to be
 * set. Methods here that change either list themselves first ask ScanListsInUse.
 */
#include "recovery/preferences/AdvancePreference.h"

#include "platform/desktop/TextFit.h"
#include "recovery/core/FileFilterNode.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/SignatureFile.h"
#include "recovery/filetypes/tagAppendHdrFile.h"
#include "recovery/preferences/AddHeaderAdvancedWdgt.h"
#include "recovery/preferences/FileTypeIcons.h"
#include "recovery/preferences/ManuallyAddHeaderWdgt.h"
#include "recovery/preferences/PreferenceStyles.h"
#include "recovery/preferences/QPreferencesMainWindow.h"
#include "recovery/preferences/UserSignatures.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <cstdlib>
#include <cstring>

namespace {

// Looks a text up in the "AdvancePreference" context, while FormText uses "AdvancePreferenceWdgt".
// A text moved from one helper to the other finds no translation unless the catalogue has it under
// the new context, and then shows untranslated.
QString Tr(const char* text)
{
    return QCoreApplication::translate("AdvancePreference", text);
}

QString FormText(const char* text)
{
    return QCoreApplication::translate("AdvancePreferenceWdgt", text);
}

// Reads at most `width` bytes, so a record field filled to its last byte without a terminator is
// still read within its bounds.
QString FieldText(const char* field, size_t width)
{
    return QString::fromUtf8(field, static_cast<int>(strnlen(field, width)));
}

// Walks the list from the head, so the cost grows with the index. An index past the end gives
// null, and so does a negative one, for which the loop does not run at all.
tagAppendHdrFile* RecordAt(int index)
{
    tagAppendHdrFile* r = pApp.m_pHeaderFileHead;
    for (int i = 0; r && i < index; ++i)
        r = r->pNext;
    return index < 0 ? nullptr : r;
}

// Decides whether a type may be edited by average size. A type that is not built in always
// qualifies and a built-in one that is not listed never does; for the rest the id decides. Id 180
// falls in the range 175 to 236 and qualifies, id 22 matches nothing and does not.
bool SizedByAverage(const tagAppendHdrFile& r)
{
    if (!r.bBuiltIn)
        return true;
    if (!r.dwListed)
        return false;
    const int id = r.byTypeId;
    return id == 21 || id == 40 || id == 70 || id == 83 || id == 85 || id == 96 || id == 101
           || (id >= 175 && id <= 236);
}

// Edition 32 admits three categories and edition 16 admits all; under another edition value the
// table stays empty.
bool EditionLists(unsigned char category)
{
    if (pApp.m_nEdition == 32)
        return category == 3 || category == 5 || category == 6;
    return pApp.m_nEdition == 16;
}

// Nodes come from calloc and their strings from strdup in SetFilter, so both go back through free.
// The next pointer is read before its node is released, and the head is cleared at the end so that
// no reader follows freed memory.
void FreeFilter()
{
    FileFilterNode* node = pApp.m_pFileFilterHead;
    while (node) {
        FileFilterNode* next = node->pNext;
        std::free(node->pszExtension);
        std::free(node);
        node = next;
    }
    pApp.m_pFileFilterHead = nullptr;
}

// Sets the object name and word wrap, but no colour; NewSizeLabel, for one, gets its white from
// the markup RetranslateUi puts around its text.
QLabel* WhiteLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

// Hands the widget back with its own type, so a member can be created and named in one expression
// of the constructor's initialiser list.
template <typename W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace

// Builds the whole page once: geometry and styles first, then the texts, then the places that
// depend on the texts, and the connections last. The tab pages start without a parent and are
// taken over by the tab widget in addTab.
AdvancePreference::AdvancePreference(QWidget* parent)
    : QWidget(parent),
      tabWidget(Named(new QTabWidget(this), "tabWidget")),
      AddHeaderTab(Named(new QWidget, "AddHeaderTab")),
      DonotKnowRadioButton(Named(new QRadioButton(AddHeaderTab), "DonotKnowRadioButton")),
      KnowRadioButton(Named(new QRadioButton(AddHeaderTab), "KnowRadioButton")),
      frame(Named(new QFrame(AddHeaderTab), "frame")),
      label_5(Named(new QLabel(AddHeaderTab), "label_5")),
      EditHeaderTab(Named(new QWidget, "EditHeaderTab")),
      label(WhiteLabel(EditHeaderTab, "label")),
      tableWidget(Named(new QTableWidget(EditHeaderTab), "tableWidget")),
      EditSizeButton(Named(new QPushButton(EditHeaderTab), "EditSizeButton")),
      NewSizeLabel(WhiteLabel(EditHeaderTab, "NewSizeLabel")),
      NewSizelineEdit(Named(new QLineEdit(EditHeaderTab), "NewSizelineEdit")),
      NewSizeComboBox(Named(new QComboBox(EditHeaderTab), "NewSizeComboBox")),
      RemoveButton(Named(new QPushButton(EditHeaderTab), "RemoveButton")),
      SavingFilterTab(Named(new QWidget, "SavingFilterTab")),
      includeFilterFileBtn(Named(new QRadioButton(SavingFilterTab), "includeFilterFileBtn")),
      label_2(WhiteLabel(SavingFilterTab, "label_2")),
      excludeFileFilterBtn(Named(new QRadioButton(SavingFilterTab), "excludeFileFilterBtn")),
      fileFilterCmbBox(Named(new QComboBox(SavingFilterTab), "fileFilterCmbBox")),
      removeFilterBtn(Named(new QPushButton(SavingFilterTab), "removeFilterBtn")),
      addFilterBtn(Named(new QPushButton(SavingFilterTab), "addFilterBtn")),
      label_6(Named(new QLabel(SavingFilterTab), "label_6")),
      fileFilterListWidget(Named(new QListWidget(SavingFilterTab), "fileFilterListWidget")),
      RemoveFilterButton(Named(new QPushButton(SavingFilterTab), "RemoveFilterButton"))
{
    setObjectName(QStringLiteral("AdvancePreferenceWdgt"));
    setFixedSize(462, 471);
    FillPageBackground(this);
    tabWidget->setGeometry(6, 4, 450, 412);
    // The order of these calls fixes the tab numbers 0, 1 and 2 that RetranslateUi,
    // OnTabWidgetClicked and OnRemoveFilterAdded rely on. The titles stay empty until
    // RetranslateUi.
    tabWidget->addTab(AddHeaderTab, QString());
    tabWidget->addTab(EditHeaderTab, QString());
    tabWidget->addTab(SavingFilterTab, QString());
    for (QWidget* tab : {AddHeaderTab, EditHeaderTab, SavingFilterTab})
        FillPageBackground(tab);

    // Add File Type
    DonotKnowRadioButton->setGeometry(10, 12, 420, 22);
    KnowRadioButton->setGeometry(10, 40, 420, 22);
    label_5->setGeometry(10, 72, 425, 2);
    MakeSeparator(label_5);
    frame->setFrameShape(QFrame::NoFrame);
    // Room below the adding pages for texts that need more than their usual height.
    frame->setGeometry(6, 84, 430, 296);
    for (QRadioButton* radio : {DonotKnowRadioButton, KnowRadioButton, includeFilterFileBtn, excludeFileFilterBtn}) {
        QPalette palette = radio->palette();
        palette.setColor(QPalette::Active, QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::white);
        radio->setPalette(palette);
        radio->setFont(QFont(QStringLiteral("Helvetica Neue"), 10));
    }

    // Edit File Type
    label->setGeometry(10, 8, 425, 70);
    EditSizeButton->setGeometry(10, 324, 90, 20);
    RemoveButton->setGeometry(345, 324, 90, 20);
    NewSizeLabel->setGeometry(110, 322, 110, 24);
    NewSizelineEdit->setGeometry(222, 323, 60, 22);
    NewSizeComboBox->setGeometry(286, 322, 54, 24);
    tableWidget->setColumnCount(4);
    tableWidget->setColumnWidth(0, 213);
    tableWidget->setColumnWidth(1, 85);
    tableWidget->setColumnWidth(2, 99);
    // The hidden fourth column links a row to its record: its text is the type id and its
    // Qt::UserRole data the position in the list.
    tableWidget->setColumnHidden(3, true);
    tableWidget->verticalHeader()->hide();
    tableWidget->setFont(QFont(QStringLiteral("Helvetica Neue"), 10));
    tableWidget->setFocusPolicy(Qt::StrongFocus);
    tableWidget->setIconSize(QSize(16, 16));
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setStyleSheet(QStringLiteral("QHeaderView::section{background-color: rgb(66, 66, 76); border: 1px "
                                              "solid #74748D; height: 26px; color: white;}")
                               + CheckIndicatorStyle("QTableView") + pApp.m_strScrollBarStyle);
    QPalette tablePalette = tableWidget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        tablePalette.setColor(group, QPalette::Base, QColor(230, 230, 230));
        tablePalette.setColor(group, QPalette::Window, QColor(230, 230, 230));
    }
    tableWidget->setPalette(tablePalette);
    // Both buttons act on m_nSelectedHeaderRow, so they stay disabled until a click on a row has
    // set it.
    EditSizeButton->setEnabled(false);
    RemoveButton->setEnabled(false);
    NewSizelineEdit->setStyleSheet(QStringLiteral("QLineEdit{ border: 2px;border-radius: 5px;}"));
    const QString smallButton = QStringLiteral(
        "QPushButton{border-image: url(:/images/Preferences/img_MediumSmall.png)}QPushButton:hover { border-image: "
        "url(:/images/Preferences/img_MediumSmall.png)}QPushButton:pressed { border-image: "
        "url(:/images/Preferences/img_MediumSmall.png);}");
    for (QPushButton* button : {EditSizeButton, RemoveButton, addFilterBtn, removeFilterBtn})
        button->setStyleSheet(smallButton);
    FillUnitBox();
    HideNewSize();

    // Both adding pages share `frame` and lie on top of each other, so one must be hidden whenever
    // the other is shown.
    m_pManuallyAddHeaderWdgt = new ManuallyAddHeaderWdgt(frame);
    m_pAddHeaderAdvancedWdgt = new AddHeaderAdvancedWdgt(frame);
    DonotKnowRadioButton->setChecked(true);
    m_pManuallyAddHeaderWdgt->hide();
    m_pAddHeaderAdvancedWdgt->show();

    // Filter
    includeFilterFileBtn->setGeometry(10, 10, 200, 22);
    excludeFileFilterBtn->setGeometry(220, 10, 210, 22);
    fileFilterCmbBox->setEditable(true);
    MakeSeparator(label_6);
    fileFilterListWidget->setAlternatingRowColors(true);
    RemoveFilterButton->setGeometry(313, 354, 122, 20);
    RemoveFilterButton->setStyleSheet(QStringLiteral(
        "QPushButton{border-image: url(:/images/Resources/img_NotActiveMedium.png)}QPushButton:hover { "
        "border-image: url(:/images/Resources/img_NotActiveMedium.png)}QPushButton:pressed { border-image: "
        "url(:/images/Resources/img_NotActiveMedium.png);}"));
    for (QPushButton* button : {EditSizeButton, RemoveButton, addFilterBtn, removeFilterBtn, RemoveFilterButton})
        button->setFont(QFont(QStringLiteral("Helvetica Neue"), 10));

    RetranslateUi();
    // Has to follow RetranslateUi, because the heights are measured from the texts just set.
    PlaceWrappedTexts();
    connect(tableWidget, &QTableWidget::itemClicked, this, &AdvancePreference::OnItemSelectionChanged);
    connect(EditSizeButton, &QPushButton::clicked, this, &AdvancePreference::OnEditSize);
    connect(RemoveButton, &QPushButton::clicked, this, &AdvancePreference::OnRemoveHeaderListEntry);
    // The page listens to its own signal: the emit in OnEditSize runs AppendSizeInHeader at once,
    // before OnEditSize goes on to its next line.
    connect(this, &AdvancePreference::EditHeaderListSize, this, &AdvancePreference::AppendSizeInHeader);
    connect(tabWidget, &QTabWidget::currentChanged, this, &AdvancePreference::OnTabWidgetClicked);
    // setChecked does not emit clicked, so the slots and OnInitialize can set the radio buttons
    // without starting these slots again.
    connect(DonotKnowRadioButton, &QRadioButton::clicked, this, &AdvancePreference::OnShowDontKnowWidget);
    connect(KnowRadioButton, &QRadioButton::clicked, this, &AdvancePreference::OnShowKnowWidget);
    SetFlags();
    ConnectSignals();
}

// Sets the fixed texts, both at construction and after a language change. The two combo boxes are
// not covered; FillUnitBox and SetFlags refill those.
void AdvancePreference::RetranslateUi()
{
    tabWidget->setTabText(0, FormText("Add File Type"));
    tabWidget->setTabText(1, FormText("Edit File Type"));
    tabWidget->setTabText(2, FormText("Filter"));
    DonotKnowRadioButton->setText(FormText("I don't know how to add file type"));
    KnowRadioButton->setText(FormText("I know how to add file type"));
    label->setText(WhiteParagraph(FormText("Using 'Edit Size' button, edit the average size of a file type if listed "
                                           "here. Not applicable to file types that support exact file size "
                                           "recovery."),
                                  9)
                   + WhiteParagraph(FormText("You can delete user defined file types using 'Remove' button."), 9));
    EditSizeButton->setText(FormText("Edit Size"));
    NewSizeLabel->setText(QStringLiteral("<span style=\" color:#ffffff;\">%1</span>")
                              .arg(FormText("Put New Average Size")));
    RemoveButton->setText(FormText("Remove"));
    includeFilterFileBtn->setText(FormText("Include these files only"));
    excludeFileFilterBtn->setText(FormText("Exclude these files only"));
    label_2->setText(WhiteParagraph(FormText("Specify file filter while saving selected data. If not present in the "
                                             "list, put your file extensions delimited by comma in below editbox "
                                             "(e.g.  *.jpg,*.bmp,*.tiff)"),
                                    9));
    removeFilterBtn->setText(FormText("Remove"));
    addFilterBtn->setText(FormText("Add"));
    RemoveFilterButton->setText(FormText("Remove Filter"));
}

// Lays out the second and third tabs around two explanations whose height depends on the language.
// Call it again whenever their texts change.
void AdvancePreference::PlaceWrappedTexts()
{
    // A longer explanation moves the table or the filter list down; their
    // feet stay above the buttons.
    label->setMinimumHeight(0);
    // The cleared minimum lets the label shrink again after a longer text, since setGeometry
    // cannot go below a minimum height. With a fitted height of 70 the label's bottom is 77, the
    // table starts at 83 and is 231 high, so it ends at 314, above the buttons at 322 to 324.
    label->setGeometry(10, 8, 425, 0);
    FitHeightToText(label);
    const int top = label->geometry().bottom() + 6;
    tableWidget->setGeometry(10, top, 425, 314 - top);

    label_2->setMinimumHeight(0);
    label_2->setGeometry(10, 38, 425, 60);
    FitHeightToText(label_2);
    // The extra height over the usual 60. With a label 80 high it is 20: the combo box moves from
    // 104 to 124 and the list from 176 to 196, while the list shrinks from 170 to 150. It still
    // ends at 346, above the button at 354.
    const int below = label_2->height() - 60;
    fileFilterCmbBox->setGeometry(10, 104 + below, 425, 24);
    addFilterBtn->setGeometry(283, 136 + below, 72, 20);
    removeFilterBtn->setGeometry(363, 136 + below, 72, 20);
    label_6->setGeometry(10, 166 + below, 425, 2);
    fileFilterListWidget->setGeometry(10, 176 + below, 425, 170 - below);
}

// OnEditSize compares the chosen text with Tr("MB"), so the entries must be in the current
// language; changeEvent refills them for that reason. Refilling also returns the choice to KB.
void AdvancePreference::FillUnitBox()
{
    NewSizeComboBox->clear();
    NewSizeComboBox->addItems({Tr("KB"), Tr("MB")});
    NewSizeComboBox->setCurrentIndex(0);
}

void AdvancePreference::HideNewSize()
{
    NewSizeLabel->hide();
    NewSizelineEdit->hide();
    NewSizeComboBox->hide();
}

// Puts the first tab back to its starting state, with the learning page in front and both adding
// pages reset. The selected tab, the table and the filter are left alone.
void AdvancePreference::OnInitialize()
{
    DonotKnowRadioButton->setChecked(true);
    KnowRadioButton->setChecked(false);
    m_pManuallyAddHeaderWdgt->hide();
    m_pManuallyAddHeaderWdgt->OnInitialSettings();
    m_pAddHeaderAdvancedWdgt->OnReset();
    m_pAddHeaderAdvancedWdgt->show();
}

// Passes the request to the page whose radio button is checked and returns that page's answer, or
// false when neither is checked.
bool AdvancePreference::AddNewHeaderDone()
{
    if (KnowRadioButton->isChecked())
        return m_pManuallyAddHeaderWdgt->AddNewHeader();
    if (DonotKnowRadioButton->isChecked())
        return m_pAddHeaderAdvancedWdgt->AddNewHeaderAdvancedWay();
    return false;
}

void AdvancePreference::OnShowDontKnowWidget()
{
    // The two radio buttons share a parent and so exclude each other: checking one already clears
    // its partner. Checking must come first, because an exclusive button that is checked ignores
    // setChecked(false).
    DonotKnowRadioButton->setChecked(true);
    KnowRadioButton->setChecked(false);
    m_pManuallyAddHeaderWdgt->hide();
    m_pAddHeaderAdvancedWdgt->OnReset();
    m_pAddHeaderAdvancedWdgt->show();
}

void AdvancePreference::OnShowKnowWidget()
{
    KnowRadioButton->setChecked(true);
    DonotKnowRadioButton->setChecked(false);
    m_pAddHeaderAdvancedWdgt->hide();
    m_pManuallyAddHeaderWdgt->OnInitialSettings();
    m_pManuallyAddHeaderWdgt->show();
}

// Switches the window's command row to suit the tab. Without a window it returns at once, so
// neither the type table nor the filter list is filled.
void AdvancePreference::OnTabWidgetClicked(int index)
{
    if (!pPreferencesMainWindow)
        return;
    if (index == 0) {
        pPreferencesMainWindow->ShowAddNewHeaderButton();
    } else if (index == 1) {
        // Drops what an earlier visit left selected before the table is rebuilt, since the old row
        // number may then belong to another type.
        HideNewSize();
        EditSizeButton->setEnabled(false);
        RemoveButton->setEnabled(false);
        tableWidget->clearSelection();
        pPreferencesMainWindow->ShowEditSizeButton();
        OnEditHeaderInit();
    } else if (index == 2) {
        pPreferencesMainWindow->ShowFilterButton();
        intializeList();
    }
}

// Builds the table from the records that pass both EditionLists and SizedByAverage. `index` also
// counts the skipped records: if the first two are left out, the third becomes row 0 but stores
// position 2.
void AdvancePreference::OnEditHeaderInit()
{
    // The record list already holds what HeaderFile.cfg holds (every write reads
    // it back), so the table is built from it without reading the file again
    // and the user's pending type selection stays as it is.
    tableWidget->setRowCount(0);
    tableWidget->clearContents();
    int index = 0;
    for (const tagAppendHdrFile* r = pApp.m_pHeaderFileHead; r; r = r->pNext, ++index) {
        if (!EditionLists(r->byGroup) || !SizedByAverage(*r))
            continue;
        const int row = tableWidget->rowCount();
        tableWidget->insertRow(row);
        auto* type = new QTableWidgetItem(QLatin1Char(' ') + FieldText(r->szFileType, sizeof r->szFileType));
        const QIcon icon = SetIconForItem(r->byTypeId);
        if (!icon.isNull())
            type->setIcon(icon);
        auto* extension = new QTableWidgetItem(QLatin1Char(' ') + FieldText(r->szExtension, sizeof r->szExtension));
        auto* size = new QTableWidgetItem(QString::number(r->dwMaxSizeKB) + QLatin1Char(' '));
        auto* id = new QTableWidgetItem(QString::number(r->byTypeId));
        // Row and list position differ as soon as a record is skipped, so the slots find their
        // record through this value. It goes stale when a record is removed, which is why removal
        // rebuilds the table.
        id->setData(Qt::UserRole, index);
        for (QTableWidgetItem* item : {type, extension, id})
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        size->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        type->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        extension->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (QTableWidgetItem* item : {type, extension, size, id})
            item->setSizeHint(QSize(24, 24));
        tableWidget->setItem(row, 0, type);
        tableWidget->setItem(row, 1, extension);
        tableWidget->setItem(row, 2, size);
        tableWidget->setItem(row, 3, id);
    }
    tableWidget->setHorizontalHeaderLabels({QStringLiteral("  ") + Tr("File Type"), QStringLiteral("  ") + Tr("Extension"),
                                            Tr("Size (KB)") + QStringLiteral("  "), Tr("Id")});
}

// Gives the record's position in the list, or -1 when the row has no item in the fourth column;
// RecordAt turns -1 into null.
int AdvancePreference::RecordIndexOfRow(int row) const
{
    const QTableWidgetItem* id = tableWidget->item(row, 3);
    return id ? id->data(Qt::UserRole).toInt() : -1;
}

// Remembers the clicked row for OnEditSize and OnRemoveHeaderListEntry, then shows the size fields
// with the record's current size.
void AdvancePreference::OnItemSelectionChanged(QTableWidgetItem* item)
{
    if (!item)
        return;
    m_nSelectedHeaderId = 0;
    m_nSelectedHeaderRow = item->row();
    if (const QTableWidgetItem* id = tableWidget->item(m_nSelectedHeaderRow, 3))
        m_nSelectedHeaderId = id->text().toInt();
    unsigned long size = 0;
    if (const tagAppendHdrFile* r = RecordAt(RecordIndexOfRow(m_nSelectedHeaderRow))) {
        size = r->dwMaxSizeKB;
        // Built-in types can have their size edited but cannot be removed.
        RemoveButton->setEnabled(r->bBuiltIn == 0);
    }
    EditSizeButton->setEnabled(true);
    NewSizelineEdit->setText(QString::number(size));
    // The record holds its size in KB, so the unit must be KB to match the number just filled in.
    NewSizeComboBox->setCurrentIndex(0);
    NewSizeLabel->show();
    NewSizelineEdit->show();
    NewSizeComboBox->show();
}

// Checks the new size, writes it to the record and the file, then refreshes the cell and closes
// the size fields. The early returns leave the fields open, so the user can correct the number and
// try again.
void AdvancePreference::OnEditSize()
{
    bool ok = false;
    unsigned long long size = NewSizelineEdit->text().toULongLong(&ok);
    // Text that is not a whole number, such as "abc" or "1.5", becomes 0 and is turned down by the
    // range check below.
    if (!ok)
        size = 0;
    if (NewSizeComboBox->currentText() == Tr("MB"))
        size *= 1024;
    // The limits are in KB, after the unit is applied: 2 MB becomes 2048 and passes, and 2048 MB
    // becomes 2097152, the largest value accepted.
    if (size < 1 || size > 2097152) {
        pApp.ShowMessage(2, Tr("Please enter file size between 1 KB and 2048 MB"), 1);
        return;
    }
    // Asked before the record is touched, so a refused edit changes neither the list nor the file.
    if (ScanListsInUse()) {
        ShowListsInUseMessage();
        return;
    }
    tagAppendHdrFile* record = RecordAt(RecordIndexOfRow(m_nSelectedHeaderRow));
    if (!record)
        return;
    // The shipped types keep their ids: the carving engine sizes its hits by them.
    const QVector<quint8> flags = SelectedFlags();
    // Kept so that a failed write can be undone in memory; otherwise the list would show a size
    // that was never saved.
    const quint32 before = record->dwMaxSizeKB;
    record->dwMaxSizeKB = quint32(size);
    QString error;
    if (!SignatureFile::Rewrite(pApp.m_strHeaderFilePath, pApp.m_pHeaderFileHead, &error)) {
        record->dwMaxSizeKB = before;
        pApp.ShowMessage(3, error, 2);
        return;
    }
    // `record` is not used past this call, and later code should look its record up again instead
    // of keeping the pointer across a reload.
    ReloadKeepingSelection(flags);
    emit EditHeaderListSize(static_cast<unsigned long>(size));
    tableWidget->clearSelection();
    EditSizeButton->setEnabled(false);
    RemoveButton->setEnabled(false);
    HideNewSize();
}

// Replaces the size cell of the remembered row; the table deletes the old item and owns the new
// one. `size` is in KB, whatever unit was typed.
void AdvancePreference::AppendSizeInHeader(unsigned long size)
{
    auto* cell = new QTableWidgetItem(QString::number(size));
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    tableWidget->setItem(m_nSelectedHeaderRow, 2, cell);
    tableWidget->clearSelection();
    EditSizeButton->setEnabled(false);
}

// Unlinks the selected record, closes the gap in the ids, writes the file and rebuilds the table.
// The walk keeps the previous record because the list is linked in one direction.
void AdvancePreference::OnRemoveHeaderListEntry()
{
    if (ScanListsInUse()) {
        ShowListsInUseMessage();
        return;
    }
    const int removedAt = RecordIndexOfRow(m_nSelectedHeaderRow);
    tagAppendHdrFile* previous = nullptr;
    tagAppendHdrFile* record = pApp.m_pHeaderFileHead;
    for (int i = 0; record && i < removedAt; ++i) {
        previous = record;
        record = record->pNext;
    }
    // For position -1 the walk does not run and `record` is the head, so the test on removedAt
    // keeps the first type from being removed by mistake. Built-in types are refused here too,
    // whatever the state of the button.
    if (removedAt < 0 || !record || record->bBuiltIn)
        return;
    // Taken while the record is still linked, so removedAt must go along with the flags once the
    // record is gone.
    const QVector<quint8> flags = SelectedFlags();
    (previous ? previous->pNext : pApp.m_pHeaderFileHead) = record->pNext;
    // When the last record goes, the tail moves back one; when it was the only one, head and tail
    // both become null.
    if (pApp.m_pHeaderFileTail == record)
        pApp.m_pHeaderFileTail = previous;
    // The user's types after it move down one id, so their ids stay dense;
    // shipped types keep theirs.
    for (tagAppendHdrFile* r = record->pNext; r; r = r->pNext)
        if (!r->bBuiltIn && r->byTypeId > 0)
            --r->byTypeId;
    std::free(record);
    QString error;
    if (!SignatureFile::Rewrite(pApp.m_strHeaderFilePath, pApp.m_pHeaderFileHead, &error)) {
        // After a failed write the flags are passed without removedAt, because the removal did not
        // reach the file.
        ReloadKeepingSelection(flags);
        pApp.ShowMessage(3, error, 2);
    } else {
        ReloadKeepingSelection(flags, removedAt);
    }
    tableWidget->removeRow(m_nSelectedHeaderRow);
    tableWidget->clearSelection();
    HideNewSize();
    EditSizeButton->setEnabled(false);
    RemoveButton->setEnabled(false);
    if (pPreferencesMainWindow)
        pPreferencesMainWindow->ShowEditSizeButton();
    // Positions stored in the rows after the removed one are now too high by one, so all rows are
    // built again from the list.
    OnEditHeaderInit();
}

// Fills the filter combo box with the groups of the edition; an edition other than 16 or 32 gets
// none. AddFilterFileToList cuts the extensions out of these texts, so a translation must keep the
// comma-separated list in parentheses at its very end.
void AdvancePreference::SetFlags()
{
    m_lstFilterGroups.clear();
    const QString d = Tr("Document Files(*.doc,*.xls,*.ppt,*.docx,*.xlsx,*.pptx,*.cwk,*.qbb,*.pdf,*.qxd,*.qxp)");
    const QString w = Tr("Web Documents(*.html,*.htm,*.stm,*.shtml)");
    const QString g = Tr("Graphics Files(*.nef,*.crw,*.cr2,*.orf,*.sr2,*.k25,*.kdc,*.dcr,*.raf,*.mrw,*.pef,*.x3f,*.jpeg,"
                         "*.jpg,*.tiff,*.tif,*.bmp,*.png,*.gif,*.xcf,*.pat)");
    const QString c = Tr("Compressed Files(*.zip,*.sit,*.sitx,*.bz2,*.rar,*.hqx,*.tar)");
    const QString p = Tr("Programming Files(*.c,*.cpp,*.h,*.m,*.ui,*.nib,*.qrc,*.pro,*.pch)");
    const QString v = Tr("Video Files(*.avi,*.mp4,*.wmv,*.mov)");
    const QString a = Tr("Audio Files(*.wav,*.mp3,*.aiff,*.rps,*.midi,*.m4a,*.au,*.ogg,*.wma,*.rfl,*.rns)");
    const QString f = Tr("Application Files(*.fla,*.psd,*.ai,*.indd,*.eps,*.swf,*.ics,*.scpt)");
    if (pApp.m_nEdition == 32)
        m_lstFilterGroups = QStringList{g, v, a};
    else if (pApp.m_nEdition == 16)
        m_lstFilterGroups = QStringList{d, w, g, c, p, v, a, f};
    fileFilterCmbBox->clear();
    fileFilterCmbBox->addItems(m_lstFilterGroups);
    fileFilterCmbBox->setCurrentIndex(0);
    fileFilterListWidget->setStyleSheet(pApp.m_strScrollBarStyle);
    fileFilterCmbBox->setStyleSheet(pApp.IsBigSurBootable() ? pApp.m_strComboBoxStyle
                                                            : QStringLiteral("QComboBox{selection-background-color: "
                                                                             "lightGray;}"));
}

// Kept apart from SetFlags, which runs again at each language change: connecting there would make
// one click run its slot several times.
void AdvancePreference::ConnectSignals()
{
    connect(addFilterBtn, &QPushButton::clicked, this, &AdvancePreference::AddFilterFileToList);
    connect(removeFilterBtn, &QPushButton::clicked, this, &AdvancePreference::RemoveFilterFileFromList);
    connect(fileFilterCmbBox, &QComboBox::textActivated, this, &AdvancePreference::SetCmbToolTip);
    connect(RemoveFilterButton, &QPushButton::clicked, this, &AdvancePreference::OnRemoveFilterAdded);
}

// Disabling the two radio buttons also has an effect on saving: SetFilter accepts a mode only from
// an enabled button and otherwise leaves the stored filter as it is.
void AdvancePreference::EnableFilterEditing(bool enabled)
{
    if (pPreferencesMainWindow) {
        if (enabled)
            pPreferencesMainWindow->EnableFilterButton();
        else
            pPreferencesMainWindow->DisableFilterButton();
    }
    removeFilterBtn->setEnabled(enabled);
    includeFilterFileBtn->setEnabled(enabled);
    excludeFileFilterBtn->setEnabled(enabled);
}

// Loads the page from the stored filter, dropping entries that were added but not yet applied.
// Editing starts disabled and is enabled again when the stored filter has nodes.
void AdvancePreference::intializeList()
{
    fileFilterListWidget->clearSelection();
    m_lstFilterEntries.clear();
    fileFilterListWidget->clear();
    EnableFilterEditing(false);
    RemoveFilterButton->setEnabled(false);
    if (pApp.m_bFileFilterMode == 0)
        includeFilterFileBtn->setChecked(true);
    if (pApp.m_pFileFilterHead) {
        for (const FileFilterNode* node = pApp.m_pFileFilterHead; node; node = node->pNext) {
            const QString entry = QString::fromLatin1(node->pszExtension);
            fileFilterListWidget->addItem(entry);
            m_lstFilterEntries.append(entry);
        }
        RemoveFilterButton->setEnabled(true);
        EnableFilterEditing(true);
    } else {
        includeFilterFileBtn->setChecked(true);
    }
    fileFilterCmbBox->setCurrentIndex(0);
}

// Takes a group from the combo box or extensions typed by the user. "Video Files(*.avi,*.mp4)" is
// cut after the parenthesis to "*.avi,*.mp4)", loses its last character and gives two entries;
// text without a parenthesis is split as it stands.
void AdvancePreference::AddFilterFileToList()
{
    QString text = fileFilterCmbBox->currentText();
    const int open = text.indexOf(QLatin1Char('('));
    if (open >= 0) {
        text = text.mid(open + 1);
        text.chop(1);
    }
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Entries stay unique, which lets RemoveFilterFileFromList find the right one by its text.
        if (m_lstFilterEntries.contains(piece))
            continue;
        m_lstFilterEntries.append(piece);
        fileFilterListWidget->addItem(piece);
    }
    EnableFilterEditing(true);
}

void AdvancePreference::RemoveFilterFileFromList()
{
    const int row = fileFilterListWidget->currentRow();
    if (row < 0)
        return;
    m_lstFilterEntries.removeOne(fileFilterListWidget->item(row)->text());
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete fileFilterListWidget->takeItem(row);
    if (m_lstFilterEntries.isEmpty())
        EnableFilterEditing(false);
}

void AdvancePreference::SetCmbToolTip(const QString& text)
{
    fileFilterCmbBox->setToolTip(text);
}

// Replaces the stored filter with the entries on the page and records the mode: 0 for including, 1
// for excluding. With no enabled radio button checked it returns before anything is freed.
void AdvancePreference::SetFilter()
{
    unsigned char mode;
    if (includeFilterFileBtn->isChecked() && includeFilterFileBtn->isEnabled())
        mode = 0;
    else if (excludeFileFilterBtn->isChecked() && excludeFileFilterBtn->isEnabled())
        mode = 1;
    else
        return;
    if (ScanListsInUse()) {
        ShowListsInUseMessage();
        return;
    }
    FreeFilter();
    FileFilterNode* tail = nullptr;
    for (const QString& entry : m_lstFilterEntries) {
        // calloc leaves pNext null, so the newest node always ends the list. If memory runs out
        // the loop stops, and the nodes linked so far remain a proper list.
        auto* node = static_cast<FileFilterNode*>(std::calloc(1, sizeof(FileFilterNode)));
        if (!node)
            break;
        // The Latin-1 bytes are a temporary that ends with this statement, so the node needs its
        // own copy, which FreeFilter releases.
        node->pszExtension = strdup(entry.toLatin1().constData());
        (tail ? tail->pNext : pApp.m_pFileFilterHead) = node;
        tail = node;
    }
    pApp.m_bFileFilterMode = mode;
    RemoveFilterButton->setEnabled(true);
}

void AdvancePreference::OnRemoveFilterAdded()
{
    if (ScanListsInUse()) {
        ShowListsInUseMessage();
        return;
    }
    FreeFilter();
    intializeList();
    // The tab is already the current one, and selecting it again would emit nothing. Going to tab
    // 1 and back runs OnTabWidgetClicked, which sets the window's filter commands anew.
    tabWidget->setCurrentIndex(1);
    tabWidget->setCurrentIndex(2);
}

// The texts must change before PlaceWrappedTexts measures them. FillUnitBox and SetFlags then
// rebuild the combo boxes, which returns both to their first entry.
void AdvancePreference::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        RetranslateUi();
        PlaceWrappedTexts();
        FillUnitBox();
        SetFlags();
    }
    QWidget::changeEvent(event);
}
