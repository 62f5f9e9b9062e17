#pragma once

#include <Qt>
#include <QFont>
#include <QString>
#include <QStringList>

class QTreeWidgetItem;
struct tagNTDIR;

// The row of a found entry in the details view, shared by every listing that
// fills it (folders of the three lists, the File List's files, the Deleted
// List, the find results).
namespace EntryRow {

// Fills `row`: name (tool tip, icon), type, size, dates and the hidden id,
// parent, sort and file-system columns, in white "Helvetica Neue" 13 text.
// `parentShown` is the parent id the list shows the entry under. The check box
// is left to SetCheck.
void Fill(QTreeWidgetItem* row, const tagNTDIR& entry, unsigned long long parentShown);

// White "Helvetica Neue" 13 text and the 22 x 22 size hint of every shown column.
void Dress(QTreeWidgetItem* row);
QFont Font();

// The check box and the check code column ("0", "1", "2") of a row.
void SetCheck(QTreeWidgetItem* row, Qt::CheckState state);

// The check state a record's check byte stands for: 2 checked, 3 partly
// checked, anything else unchecked.
Qt::CheckState StateOfByte(unsigned char value);

// The check byte a check state is written as: 2 checked, 3 partly, 1 unchecked.
unsigned char ByteOfState(Qt::CheckState state);

// The check code of a state: 1 checked, 2 partly, 0 unchecked.
int CodeOfState(Qt::CheckState state);
Qt::CheckState StateOfCode(int code);

// "Folder", "Deleted Folder", "File" or "Deleted File", translated.
QString TypeText(const tagNTDIR& entry);
QStringList TypeTexts();
bool IsFileType(const QString& typeText);
bool IsFolderType(const QString& typeText);

// The name of a record: up to its first zero unit, at most 255 units.
QString Name(const tagNTDIR& entry);

}  // namespace EntryRow
