/*
 * Turns the user's choice of file types into the list of working headers and adds new types to the
 * header file. The record list and the working list both belong to pApp, and the selected flags of
 * the record list are the state that the functions here pass on. ApplySelection settles those
 * flags and rebuilds the working list from them. A reload goes through CreateList, so the flags
 * have to be taken with SelectedFlags first and handed to ReloadKeepingSelection, which ends in
 * ApplySelection. AppendUserSignature follows that order around its write to disk.
 */
#include "recovery/preferences/UserSignatures.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/RecordList.h"
#include "recovery/filetypes/HeaderFileFormat.h"
#include "recovery/preferences/PreferenceStyles.h"
#include "recovery/widgets/ExtendedMessageDlg.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

#include <cstring>

namespace {

// The translation context is a fixed class name, so the texts are looked up under that name and
// not under the functions that use them.
QString Tr(const char* text)
{
    return QCoreApplication::translate("ManuallyAddHeaderWdgt", text);
}

// Edition 32 takes groups 3, 5 and 6 and edition 16 takes every group. Under any other edition
// nothing is copied and the working list ends up empty.
bool EditionCopies(unsigned char category)
{
    if (pApp.m_nEdition == 32)
        return category == 3 || category == 5 || category == 6;
    return pApp.m_nEdition == 16;
}

// Copies field by field and leaves out the list links, because the copy is to be linked into
// another list. Null when no record could be made.
tagAppendHdrFile* WorkingCopyOf(const tagAppendHdrFile& r)
{
    auto* copy = NewListRecord<tagAppendHdrFile>();
    if (!copy)
        return nullptr;
    // strnlen keeps the read inside the array even when the text fills it without a terminator.
    std::memcpy(copy->szFileType, r.szFileType, strnlen(r.szFileType, sizeof r.szFileType));
    std::memcpy(copy->szExtension, r.szExtension, strnlen(r.szExtension, sizeof r.szExtension));
    copy->dwFileTypeLen = r.dwFileTypeLen;
    copy->dwExtensionLen = r.dwExtensionLen;
    copy->dwSignatureOffset = r.dwSignatureOffset;
    copy->bySignatureLen = r.bySignatureLen;
    std::memcpy(copy->bySignature, r.bySignature, sizeof copy->bySignature);
    copy->bSelected = r.bSelected;
    copy->byReserved = r.byReserved;
    copy->byTypeId = r.byTypeId;
    copy->dwMaxSizeKB = r.dwMaxSizeKB;
    copy->bBuiltIn = r.bBuiltIn;
    copy->byGroup = r.byGroup;
    copy->dwListed = r.dwListed;
    return copy;
}

}  // namespace

void ApplySelection()
{
    // The old copies go first, so that the new ones are appended to an empty list.
    FreeList(pApp.m_pWorkHeaderHead, pApp.m_pWorkHeaderTail);
    bool carry = false;
    for (tagAppendHdrFile* r = pApp.m_pHeaderFileHead; r; r = r->pNext) {
        // A listed record sets the choice for the unlisted ones after it. Listed 1, unlisted 0,
        // listed 0, unlisted 1 becomes 1, 1, 0, 0; unlisted records before the first listed one
        // are cleared.
        if (r->dwListed)
            carry = r->bSelected == 1;
        else
            r->bSelected = carry ? 1 : 0;
    }
    for (const tagAppendHdrFile* r = pApp.m_pHeaderFileHead; r; r = r->pNext) {
        if (!r->bSelected || !EditionCopies(r->byGroup))
            continue;
        tagAppendHdrFile* copy = WorkingCopyOf(*r);
        // Without memory the list ends here, and the indexes are still built over the copies made
        // so far.
        if (!copy)
            break;
        copy->pPrev = pApp.m_pWorkHeaderTail;
        AppendListRecord(pApp.m_pWorkHeaderHead, pApp.m_pWorkHeaderTail, copy);
    }
    // The indexes come last because they describe the finished working list.
    pApp.CreateHeaderHash();
}

QVector<quint8> SelectedFlags()
{
    QVector<quint8> flags;
    for (const tagAppendHdrFile* r = pApp.m_pHeaderFileHead; r; r = r->pNext)
        flags.append(r->bSelected);
    return flags;
}

// Flags are matched to records by position, so the file must keep its order between the snapshot
// and this call.
void ReloadKeepingSelection(const QVector<quint8>& flags, int removedAt)
{
    pApp.CreateList();
    int index = 0;
    for (tagAppendHdrFile* r = pApp.m_pHeaderFileHead; r; r = r->pNext, ++index) {
        // Records behind the removed one have moved up by one place. With five flags and removedAt
        // 2, new places 0 and 1 use flags 0 and 1, while 2 and 3 use flags 3 and 4.
        const int old = removedAt >= 0 && index >= removedAt ? index + 1 : index;
        if (old < flags.size())
            r->bSelected = flags[old];
    }
    ApplySelection();
}

bool HeaderAlreadyAddedConfirmed(const QString& extension, QWidget* page)
{
    // Only the typed extension is trimmed; the stored one is compared as it stands.
    const QString wanted = extension.trimmed();
    bool found = false;
    for (const tagAppendHdrFile* r = pApp.m_pHeaderFileHead; r && !found; r = r->pNext) {
        const QString stored = QString::fromLatin1(r->szExtension, int(strnlen(r->szExtension, sizeof r->szExtension)));
        found = stored.compare(wanted, Qt::CaseInsensitive) == 0;
    }
    if (!found)
        return true;
    ExtendedMessageDlg question(2, page);
    QTextCursor cursor(question.textEdit->document());
    QTextCharFormat bold;
    bold.setFont(QFont(QStringLiteral("Helvetica Neue"), 13, QFont::Bold));
    cursor.insertText(Tr("File extension already exists in the list."), bold);
    QTextCharFormat plain;
    plain.setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    cursor.insertText(QStringLiteral("\n\n"), plain);
    cursor.insertText(Tr("If file signature is different from the one that already exists in the list, you can append "
                         "the extension with new signature by clicking 'Add File Type'."),
                      plain);
    question.YesButton->hide();
    question.NoButton->hide();
    question.CancelButton->show();
    question.ProceedButton->show();
    question.ProceedButton->setText(Tr("Add File Type"));
    question.exec();
    if (question.ProceedButton->isChecked())
        return true;
    pApp.m_nAddHeaderStatus = 2;
    return false;
}

bool AppendUserSignature(const SignatureFile::UserSignature& entry)
{
    // Tested before anything else, because the reload below frees and rebuilds lists that a
    // running scan or save is reading.
    if (ScanListsInUse()) {
        ShowListsInUseMessage();
        return false;
    }
    const int typeId = HeaderFileFormat::AllocateUserTypeId(pApp.m_pHeaderFileHead);
    if (typeId < 0) {
        pApp.ShowMessage(2, Tr("No more file types can be added: every type id is in use."), 1);
        return false;
    }
    tagAppendHdrFile record;
    QString error;
    if (!SignatureFile::MakeUserRecord(entry, static_cast<quint8>(typeId), &record, &error)) {
        pApp.ShowMessage(2, error, 1);
        return false;
    }
    // Taken before the reload, which replaces the flags with those of the file.
    const QVector<quint8> flags = SelectedFlags();
    const bool written = SignatureFile::Append(pApp.m_strHeaderFilePath, record, &error);
    // Runs after a failed write too, so the lists match the file again before the message is
    // shown.
    ReloadKeepingSelection(flags);
    if (!written)
        pApp.ShowMessage(3, error, 2);
    return written;
}
