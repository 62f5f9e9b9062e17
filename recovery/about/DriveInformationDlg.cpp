/*
 * Shows the details of one drive record in two text tabs with a usage bar above them. The
 * constructor builds the empty dialog; GetDriveDetails then fills it and sends the record to
 * GetContainerVolumeDetails for an APFS volume or to GetVolumeDetails for others. Both ask
 * diskutil about the drive, clear the tabs, add entries through WriteEntry and colour the bar
 * through DrawUsage. Whether the bar is hidden is shared state: the filling methods set it, and
 * FitTexts reads it to close or reopen the gap above the tabs.
 */
#include "recovery/about/DriveInformationDlg.h"

#include "platform/tools/ToolRunner.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/about/DriveInfoText.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>

using namespace DriveInfoText;

// The two tab pages are created without a parent; addTab hands them to tabWidget, which owns them
// from then on together with the text fields inside them.
DriveInformationDlg::DriveInformationDlg(QWidget* parent)
    : FramelessDialog("DriveInformationDlg", "Drive Information", parent),
      DriveImageLabel(new QLabel(m_pBackgroundFrame)),
      DriveNameLabel(new QLabel(m_pBackgroundFrame)),
      GraphLabel(new QLabel(m_pBackgroundFrame)),
      Label1(new QLabel(m_pBackgroundFrame)),
      Label2(new QLabel(m_pBackgroundFrame)),
      Label3(new QLabel(m_pBackgroundFrame)),
      Label4(new QLabel(m_pBackgroundFrame)),
      tabWidget(new QTabWidget(m_pBackgroundFrame)),
      DeviceDetailsTab(new QWidget),
      textEdit1(new QTextEdit(DeviceDetailsTab)),
      OtherDetailsTab(new QWidget),
      textEdit2(new QTextEdit(OtherDetailsTab)),
      OkButton(new QPushButton(m_pBackgroundFrame))
{
    setObjectName(QStringLiteral("DriveInformationDialog"));
    // The two arrays run in parallel, so a label added to one needs its name at the same place in
    // the other and a higher loop count.
    const char* names[] = {"DriveImageLabel", "DriveNameLabel", "GraphLabel", "Label1", "Label2", "Label3", "Label4"};
    QLabel* labels[] = {DriveImageLabel, DriveNameLabel, GraphLabel, Label1, Label2, Label3, Label4};
    for (int i = 0; i < 7; ++i)
        labels[i]->setObjectName(QLatin1String(names[i]));
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    textEdit1->setObjectName(QStringLiteral("textEdit1"));
    textEdit2->setObjectName(QStringLiteral("textEdit2"));
    OkButton->setObjectName(QStringLiteral("OkButton"));
    DriveImageLabel->setScaledContents(true);
    DriveNameLabel->setWordWrap(true);
    DressWhiteText(DriveNameLabel, 14);
    Label1->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_Used.png")));
    Label3->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_Unused.png")));
    // The titles stay empty here because retranslateUi sets them by index, 0 for the device tab
    // and 1 for the other. The tabs must therefore be added in this order and before that call.
    tabWidget->addTab(DeviceDetailsTab, QString());
    tabWidget->addTab(OtherDetailsTab, QString());
    tabWidget->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    for (QTextEdit* edit : {textEdit1, textEdit2}) {
        edit->setReadOnly(true);
        edit->setFrameShape(QFrame::NoFrame);
        edit->setGeometry(1, 0, 358, 221);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Base, QColor(96, 96, 109));
        edit->setPalette(palette);
        edit->setStyleSheet(pApp.m_strScrollBarStyle);
    }
    DressDialogButton(OkButton, 11);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    retranslateUi();
    ApplyFrame();
    OkButton->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_ActiveSmall.png")));
    ApplyLayouts();
}

DialogGeometry DriveInformationDlg::GeometryFor(LanguageType language) const
{
    // These are the widths of the two legend texts. The first starts at 94 and the second colour
    // box at 240, so used may reach 146 at most before they overlap; the second text starts at 255
    // in a dialog 400 wide.
    int used = 68, available = 91;
    switch (language) {
    case LanguageGerman: used = 131; available = 131; break;
    case LanguageItalian: used = 121; available = 121; break;
    case LanguageSpanish: used = 116; available = 121; break;
    case LanguageJapanese: used = 120; break;
    default: break;
    }
    return MakeGeometry(400, 458,
                        {{0, 0, 400, 30}, {0, 30, 400, 429}, {90, 10, 48, 48}, {145, 17, 240, 32}, {79, 70, 260, 18},
                         {79, 100, 12, 16}, {94, 100, used, 16}, {240, 100, 12, 16}, {255, 100, available, 16},
                         {18, 130, 364, 251}, {309, 395, 72, 20}});
}

void DriveInformationDlg::PlaceExtras()
{
    // The table's body reaches one row past the dialog.
    m_pTitleLabel->setGeometry(m_pTitleLabel->geometry().adjusted(1, 1, -1, 0));
    // A one-pixel border stays free around the content. The title becomes 1, 1 with 398 by 29 and
    // its bottom row is 29, so at a height of 458 the frame starts at row 30, is 427 high and ends
    // at row 456.
    m_pBackgroundFrame->setGeometry(1, m_pTitleLabel->geometry().bottom() + 1, width() - 2,
                                    height() - m_pTitleLabel->geometry().bottom() - 2);
    // The name takes the picture's top and height, 10 and 48, in place of its own 17 and 32, so
    // its two lines are centred beside the picture.
    DriveNameLabel->setGeometry(DriveNameLabel->x(), DriveImageLabel->y(), DriveNameLabel->width(),
                                DriveImageLabel->height());
    DriveNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Moves the tabs into the bar's place when the bar is hidden and back when it returns. Hiding it
// gives a shift of 70 - 130 = -60, which moves OK from 395 to 335 and takes 60 off the frame and
// the dialog. The shift is measured from where the tabs are now, so a repeated call changes
// nothing.
void DriveInformationDlg::FitTexts()
{
    // Rectangles 4, 9 and 10 of the table: the bar, the tabs and OK.
    const QList<QRect>& rects = Geometry().rects;
    // Once the bar has been shown explicitly, isHidden is false even while the dialog itself is
    // not on screen; isVisible would still be false then.
    const int tabsTop = GraphLabel->isHidden() ? rects[4].y() : rects[9].y();
    const int shift = tabsTop - tabWidget->y();
    if (shift == 0)
        return;
    for (QWidget* below : {static_cast<QWidget*>(tabWidget), static_cast<QWidget*>(OkButton)})
        below->move(below->x(), below->y() + shift);
    m_pBackgroundFrame->resize(m_pBackgroundFrame->width(), m_pBackgroundFrame->height() + shift);
    setFixedHeight(height() + shift);
}

QList<QWidget*> DriveInformationDlg::PlacedWidgets() const
{
    // The order is that of the rectangles in GeometryFor. FitTexts also relies on it, taking the
    // bar at index 4 and the tabs at index 9.
    return {m_pTitleLabel, m_pBackgroundFrame, DriveImageLabel, DriveNameLabel, GraphLabel, Label1,
            Label2,        Label3,             Label4,          tabWidget,      OkButton};
}

void DriveInformationDlg::retranslateUi()
{
    // The size and colour travel in the markup, so they must stay in the string when the text
    // changes. Entries already written to the tabs keep their language until the dialog is filled
    // again.
    Label2->setText(QStringLiteral("<span style=\"font-size:11pt; color:#ffffff;\">%1</span>").arg(Tr("Used Space")));
    Label4->setText(
        QStringLiteral("<span style=\"font-size:11pt; color:#ffffff;\">%1</span>").arg(Tr("Available Space")));
    tabWidget->setTabText(0, Tr("Device Details"));
    tabWidget->setTabText(1, Tr("Other Details"));
    OkButton->setText(Tr("OK"));
}

QString DriveInformationDlg::GetSize(long long bytes)
{
    // A difference of two figures the system gave may come out below zero;
    // no space is shown as none.
    return pApp.GetSizeString(qMax(bytes, 0LL));
}

// Returns the byte count of the first free-space line that can be read, or 0 when there is none.
long long DriveInformationDlg::GetFreeSpaceInVolume(const QString& infoText)
{
    for (const QString& line : infoText.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString number;
        QString unit;
        // The three-word names are tested first because they contain the shorter ones below.
        // "Volume Free Space: 100.0 GB (100000000000 Bytes)" splits at the spaces so that part 5
        // is "(100000000000" and part 6 is "Bytes)"; a line with fewer than seven parts is passed
        // over.
        if (line.contains(QLatin1String("Volume Free Space:")) || line.contains(QLatin1String("Container Free Space:"))
            || line.contains(QLatin1String("Volume Available Space:"))) {
            if (parts.size() < 7)
                continue;
            number = parts[5];
            unit = parts[6];
        } else if (line.contains(QLatin1String("Free Space:")) || line.contains(QLatin1String("Available Space:"))) {
            // The name is one word shorter here, so the count and its unit each stand one place
            // earlier.
            if (parts.size() < 6)
                continue;
            number = parts[4];
            unit = parts[5];
        } else {
            continue;
        }
        number.remove(QLatin1Char('('));
        unit.remove(QLatin1Char(')'));
        if (unit.contains(QLatin1String("B"), Qt::CaseInsensitive))
            return number.toLongLong();
    }
    return 0;
}

// Writes through a cursor of its own at the end of the document, so a selection made by the user
// is not replaced. The text goes in as plain text: a volume name with angle brackets shows as it
// is.
void DriveInformationDlg::WriteEntry(QTextEdit* edit, const QString& label, const QString& value, int breaks)
{
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat bold;
    bold.setFont(QFont(QStringLiteral("Helvetica Neue"), 11, QFont::Bold));
    bold.setForeground(Qt::white);
    QTextCharFormat plain;
    plain.setFont(QFont(QStringLiteral("Helvetica Neue"), 11));
    plain.setForeground(Qt::white);
    cursor.insertText(label, bold);
    cursor.insertText(value, plain);
    for (int i = 0; i < breaks; ++i)
        cursor.insertBlock();
}

// Takes a line such as "Total Size: 500.1 GB (500107862016 Bytes) (exactly ...)", drops what
// follows the byte count and puts the program's own size text before it. A line without a value
// gives an empty string, which callers leave out.
QString DriveInformationDlg::SizeValue(const QString& line) const
{
    const QStringList parts = line.split(QStringLiteral(": "), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return QString();
    QString value = parts[1];
    value.remove(QStringLiteral("  "));
    value = value.trimmed();
    if (value.isEmpty())
        return QString();
    const QString bytes = Tr("Bytes)");
    value.replace(QStringLiteral("GB"), Tr("GB")).replace(QStringLiteral("MB"), Tr("MB")).replace(QStringLiteral("KB"), Tr("KB"));
    // The closing word is translated before it is searched for, because the cut and the pattern
    // below both look for the translated form.
    value.replace(QStringLiteral("Bytes)"), bytes);
    const int at = value.indexOf(bytes);
    value = (at >= 0 ? value.left(at) : value) + bytes;
    // The system counts in thousands, the rest of the program in 1024s: the
    // size is given by the byte count as every other size of the program,
    // so that it matches the one under the drive's name.
    const QRegularExpressionMatch count =
        QRegularExpression(QStringLiteral("\\((\\d+) ") + QRegularExpression::escape(bytes) + QLatin1Char('$')).match(value);
    // If the count is missing or too large for 64 bits, read stays false and the system's own
    // wording is kept.
    bool read = false;
    const long long exact = count.hasMatch() ? count.captured(1).toLongLong(&read) : 0;
    if (read)
        value = GetSize(exact) + QStringLiteral(" (") + count.captured(1) + QLatin1Char(' ') + bytes;
    return value;
}

void DriveInformationDlg::DrawUsage(int percent)
{
    // The bar has 320 steps: 40 percent colours 128 of them. Values below 0 or above 100 are held
    // at the ends.
    m_nUsedStops = qBound(0, percent * 320 / 100, 320);
    QLinearGradient gradient(0, 0, GraphLabel->width() - 1, 0);
    float position = 0;
    // Each step is 1/320 of the width, so the last stop, number 319, lies at about 0.997 and stays
    // within the 0 to 1 that setColorAt accepts. So many stops keep the change from green to grey
    // within one step instead of a long blend.
    for (int stop = 0; stop < 320; ++stop, position += 0.003125f)
        gradient.setColorAt(position, stop < m_nUsedStops ? QColor(41, 203, 65) : QColor(240, 240, 240));
    GraphLabel->clear();
    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Window, QBrush(gradient));
    // The gradient is painted as the label's background, so it needs the automatic fill below to
    // appear.
    GraphLabel->setPalette(palette);
    GraphLabel->setAutoFillBackground(true);
}

QString DriveInformationDlg::DiskutilInfo(const tagDriveInfo* drive)
{
    // The root volume is asked by its mount point; others by identifier or device.
    QString target;
    if (drive->bBootVolume == 1 && !drive->bHidden)
        target = QStringLiteral("/");
    else if (drive->szVolumeIdentifier[0])
        target = QString::fromLatin1(drive->szVolumeIdentifier);
    else if (drive->bMapKind == 0)
        target = Utf16(drive->wszDevicePath, 64);
    // Without a target no tool is started. The empty text matches no key, so GetVolumeDetails then
    // leaves the entries out and hides the bar.
    if (target.isEmpty())
        return QString();
    return QString::fromUtf8(ToolRunner::Run(QStringLiteral("diskutil"), {QStringLiteral("info"), target}).text);
}

// Looks for the English words of the tool's output before YesNo translates them for the entry. A
// value with neither word leaves the picture as it was.
void DriveInformationDlg::WriteEjectable(QTextEdit* edit, const QString& value)
{
    if (value.isEmpty())
        return;
    // The picture follows what the system says of the drive.
    if (value.contains(QLatin1String("Yes")))
        DriveImageLabel->setPixmap(QPixmap(QStringLiteral(":/images/DriveWindow/img_ExternalDrive.png")));
    if (value.contains(QLatin1String("No")))
        DriveImageLabel->setPixmap(QPixmap(QStringLiteral(":/images/DriveWindow/img_Drive.png")));
    WriteEntry(edit, Tr("Ejectable : "), YesNo(value), 1);
}

void DriveInformationDlg::ClearDetails()
{
    textEdit1->clear();
    textEdit2->clear();
    // Set after clearing, on the one paragraph left; the blocks WriteEntry adds take over its
    // format.
    textEdit1->setAlignment(Qt::AlignLeft);
    textEdit2->setAlignment(Qt::AlignLeft);
}

// The record must point to a tagDriveInfo and is read at once, so it may not be null.
void DriveInformationDlg::GetDriveDetails(void* record)
{
    auto* drive = static_cast<tagDriveInfo*>(record);
    if (drive->dwParentId != 0 && drive->bAPFSVolume) {
        GetContainerVolumeDetails(drive);
        return;
    }
    // The search only finds out whether a volume stands at or after this record in the list; the
    // details are still those of the record given. If none follows, the dialog is left as it is.
    const tagDriveInfo* volume = drive;
    while (volume && volume->dwParentId == 0)
        volume = volume->pNext;
    if (!volume)
        return;
    DriveImageLabel->show();
    DriveNameLabel->show();
    GetVolumeDetails(drive);
}

void DriveInformationDlg::GetVolumeDetails(void* record)
{
    const auto* drive = static_cast<const tagDriveInfo*>(record);
    const QString name = Utf16(drive->wszDisplayName, 128);
    DriveNameLabel->setText(name + QStringLiteral("\n(") + QString::fromLatin1(drive->szSizeText) + QLatin1Char(')'));
    // The neutral picture comes first, because an ejectable line read further down may replace it.
    DriveImageLabel->setPixmap(QPixmap(QStringLiteral(":/images/DriveWindow/img_Volume.png")));

    const QString info = DiskutilInfo(drive);
    ClearDetails();
    struct Key
    {
        const char* key;
        const char* label;
        bool device;
    };
    // The first key contained in a line wins, so longer keys must stand before those they contain:
    // "Partition Type:" before "Type:", and "Volume Name:" before "Name:". The flag picks the tab,
    // true for textEdit1 and false for textEdit2.
    static const Key kKeys[] = {
        {"Device Identifier:", "Device Identifier : ", true}, {"Device Node:", "Device Node : ", false},
        {"Part of Whole:", "Part Of Whole : ", false},        {"Device / Media Name:", "Device / Media Name : ", true},
        {"Volume Name:", "Volume Name : ", true},             {"Mounted:", "Mounted : ", false},
        {"Mount Point:", "Mount Point : ", true},             {"File System:", "File System : ", true},
        {"Partition Type:", "Partition Type : ", true},       {"Type:", "Type : ", false},
        {"Name:", "Name : ", false},           {"Journal:", "Journal : ", false},
        {"Owners:", "Owners : ", false},                      {"Volume UUID:", "Volume UUID : ", false},
        {"Bootable:", "Bootable : ", true},                   {"Protocol:", "Protocol : ", true},
    };
    for (const QString& line : info.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("Total Size:")) || line.contains(QLatin1String("Volume Total Space:"))
            || line.contains(QLatin1String("Container Total Space:"))) {
            const QString value = SizeValue(line);
            if (!value.isEmpty())
                WriteEntry(textEdit1, Tr("Drive Capacity : "), value);
            continue;
        }
        if (line.contains(QLatin1String("Free Space:")) || line.contains(QLatin1String("Available Space:"))) {
            const QString value = SizeValue(line);
            // Free space is listed only for a volume marked as mounted, though the line is used up
            // either way.
            if (drive->bMounted == 1 && !value.isEmpty())
                WriteEntry(textEdit1, Tr("Available Space : "), value);
            continue;
        }
        if (line.contains(QLatin1String("Ejectable: "))) {
            WriteEjectable(textEdit1, ValueOf(line));
            continue;
        }
        for (const Key& key : kKeys) {
            if (!line.contains(QLatin1String(key.key)))
                continue;
            QString value = ValueOf(line);
            if (value.isEmpty())
                break;
            // The label is compared before translation and from its start, so "Type" does not
            // catch "Partition Type". The volume name is taken from the drive list, not from the
            // tool.
            const QString label = QLatin1String(key.label);
            if (label.startsWith(QLatin1String("Volume Name")))
                value = name;
            else if (label.startsWith(QLatin1String("Mounted")))
                value = YesNo(value);
            else if (label.startsWith(QLatin1String("Type")))
                value = KnownWord(value, {"Generic"});
            else if (label.startsWith(QLatin1String("Owners")))
                value = KnownWord(value, {"Enabled", "Disabled"});
            else if (label.startsWith(QLatin1String("Bootable")))
                value = KnownWord(value, {"Is bootable", "Not bootable"});
            // The mount point as the system reports it, not one made up from the name.
            QTextEdit* edit = key.device ? textEdit1 : textEdit2;
            WriteEntry(edit, Tr(key.label), value);
            break;
        }
    }
    if (drive->bCutToDisk)
        WriteEntry(textEdit1, Tr("Partition Table : "),
                   Tr("The partition ends past the end of the disk; only the sectors on the disk are scanned."));
    // Only a mounted file system tells its free space; without that figure the
    // bar and its legend stay away rather than show an empty volume.
    const bool freeKnown = info.contains(QLatin1String("Free Space:")) || info.contains(QLatin1String("Available Space:"));
    // An explicit show or hide is what FitTexts later reads from the bar.
    for (QWidget* w : {Label1, Label2, Label3, Label4, GraphLabel})
        w->setVisible(freeKnown);
    if (!freeKnown)
        return;
    const long long free = GetFreeSpaceInVolume(info);
    // 1953125 sectors with a multiplier of 1 make 1000000000 bytes; with 400000000 free, 600000000
    // are used and the bar gets 60 percent. A multiplier of 0 counts as 1.
    const long long capacity = drive->llSectorCount * 512LL * qMax<uint32_t>(1, uint32_t(drive->dwSectorMultiplier));
    const long long used = capacity - free;
    if (used >= 0)
        DrawUsage(capacity > 0 ? int(used * 100 / capacity) : 0);
}
