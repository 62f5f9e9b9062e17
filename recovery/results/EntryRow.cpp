/*
 * Turns a found-entry record into a details row and converts check marks between the three forms
 * they are kept in: the record's byte, Qt's check state and the code text of the row. Fill writes
 * the cells first and then lets Dress style them; the box is set separately with SetCheck, because
 * the byte to read depends on the list being shown. Besides the record, Fill depends on the
 * optical, thumbnail and Japanese flags of pApp.
 */
#include "recovery/results/EntryRow.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/EntryDate.h"
#include "recovery/results/EntryIcon.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/tagNTDIR.h"

#include <QCoreApplication>
#include <QTreeWidgetItem>

namespace EntryRow {
namespace {

// Free functions have no tr() of their own, so the context is named here; it is the one
// ScanResults::tr uses.
QString Translated(const char* text)
{
    return QCoreApplication::translate("ScanResults", text);
}

// Writes the date twice: as text to read, and as a QDateTime in the sort column, since the text
// starts with a month name and would order April before January. An invalid date leaves both cells
// untouched.
void SetDate(QTreeWidgetItem* row, int column, int sortColumn, const QDateTime& date)
{
    if (!date.isValid())
        return;
    row->setText(column, EntryDate::Text(date, pApp.m_bJapanese));
    row->setData(sortColumn, Qt::DisplayRole, date);
}

}  // namespace

QString Name(const tagNTDIR& e)
{
    return FoundEntryName::Text(reinterpret_cast<const QChar*>(e.pName), e.qwEntryId, false);
}

QString TypeText(const tagNTDIR& e)
{
    const bool deleted = e.bEntryFlags & EntryFlag::Deleted;
    if (e.bAttributes & 0x10)
        return deleted ? Translated("Deleted Folder") : Translated("Folder");
    return deleted ? Translated("Deleted File") : Translated("File");
}

QStringList TypeTexts()
{
    return {Translated("Folder"), Translated("Deleted Folder"), Translated("File"), Translated("Deleted File")};
}

// Compares with the texts of the current language. The trim matters for IsFolderType as well: File
// List pseudo-folder rows put two spaces before "Folder".
bool IsFileType(const QString& typeText)
{
    const QString t = typeText.trimmed();
    return t == Translated("File") || t == Translated("Deleted File");
}

bool IsFolderType(const QString& typeText)
{
    const QString t = typeText.trimmed();
    return t == Translated("Folder") || t == Translated("Deleted Folder");
}

QFont Font()
{
    return QFont(QStringLiteral("Helvetica Neue"), 13);
}

void Dress(QTreeWidgetItem* row)
{
    const QFont font = Font();
    for (int column = 0; column <= RightColumn::Bytes; ++column) {
        row->setForeground(column, QBrush(Qt::white, Qt::SolidPattern));
        row->setFont(column, font);
        row->setSizeHint(column, QSize(22, 22));
    }
}

void Fill(QTreeWidgetItem* row, const tagNTDIR& e, unsigned long long parentShown)
{
    namespace C = RightColumn;
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    const bool folder = e.bAttributes & 0x10;
    const QString name = EntryRow::Name(e);
    row->setText(C::Name, name);
    row->setToolTip(C::Name, name);
    const QIcon icon = EntryIcon::Small(name, e.bAttributes, e.bEntryFlags, pApp.m_bThumbView);
    if (!icon.isNull())
        row->setIcon(C::Name, icon);
    row->setText(C::Type, TypeText(e));
    row->setText(C::Id, QString::number(e.qwEntryId));
    row->setText(C::Parent, QString::number(parentShown));
    row->setText(C::Size, folder ? QStringLiteral("-- ") : pApp.GetSizeString(e.llFileSize) + QLatin1Char(' '));
    row->setText(C::Bytes, folder ? QStringLiteral("0") : QString::number(e.llFileSize));
    row->setText(C::FileSystem, QString::number(e.bFileSystem));

    const EntryDate::Dates dates = EntryDate::Of(e, pApp.m_bCDMode);
    // With dashes set, both dates are still invalid, so the SetDate calls below leave the dashes
    // in place and the sort cells empty.
    if (dates.dashes) {
        row->setText(C::Created, QStringLiteral("--  "));
        row->setText(C::Modified, QStringLiteral("--  "));
    }
    SetDate(row, C::Created, C::CreatedSort, dates.created);
    SetDate(row, C::Modified, C::ModifiedSort, dates.modified);

    Dress(row);
    for (int column = C::Name; column <= C::Parent; ++column)
        row->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    row->setTextAlignment(C::Size, Qt::AlignRight | Qt::AlignVCenter);
    for (int column : {C::Created, C::Modified, C::CreatedSort, C::ModifiedSort})
        row->setTextAlignment(column, Qt::AlignVCenter);
}

Qt::CheckState StateOfByte(unsigned char value)
{
    return value == 2 ? Qt::Checked : value == 3 ? Qt::PartiallyChecked : Qt::Unchecked;
}

// Not an exact inverse of StateOfByte: 0 and 1 both read as unchecked, but unchecked is written
// back as 1.
unsigned char ByteOfState(Qt::CheckState state)
{
    return state == Qt::Checked ? 2 : state == Qt::PartiallyChecked ? 3 : 1;
}

// Codes and bytes must not be mixed: a 2 means partly checked as a code but checked as a record
// byte.
int CodeOfState(Qt::CheckState state)
{
    return state == Qt::Checked ? CheckCode::Checked : state == Qt::PartiallyChecked ? CheckCode::Partly
                                                                                     : CheckCode::Unchecked;
}

Qt::CheckState StateOfCode(int code)
{
    return code == CheckCode::Checked ? Qt::Checked : code == CheckCode::Partly ? Qt::PartiallyChecked : Qt::Unchecked;
}

void SetCheck(QTreeWidgetItem* row, Qt::CheckState state)
{
    row->setCheckState(RightColumn::Name, state);
    row->setText(RightColumn::Check, QString::number(CodeOfState(state)));
}

}  // namespace EntryRow
