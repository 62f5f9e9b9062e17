/*
 * Gives the preferences tests their signature records, an opened Preferences window, expected
 * record bytes and answers to modal boxes. Load turns rows into file bytes, writes them and has
 * pApp read them back, so Records and Working walk lists built by the program's own reader. pApp
 * is shared by the whole process, which is why the destructors free the lists and windows and
 * clear the paths set up here.
 */
#include "tests/recovery/preferences/PreferencesFixture.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/RecordList.h"
#include "recovery/filetypes/HeaderFileFormat.h"

#include "recovery/imaging/CreateImage.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/preferences/QPreferencesMainWindow.h"
#include "recovery/update/UpdatePreference.h"

#include <QAction>
#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstring>

// m_path is computed from m_tree, so m_tree has to stay declared before it in the class.
SignatureFixture::SignatureFixture(unsigned char edition) : m_path(m_tree.Path(QStringLiteral("HeaderFile.cfg")))
{
    pApp.m_nEdition = edition;
    pApp.m_strHeaderFilePath = m_path;
}

SignatureFixture::~SignatureFixture()
{
    FreeList(pApp.m_pHeaderFileHead, pApp.m_pHeaderFileTail);
    FreeList(pApp.m_pWorkHeaderHead, pApp.m_pWorkHeaderTail);
    // The hash is rebuilt once both lists are freed; done earlier, it would be built from records
    // about to go.
    pApp.CreateHeaderHash();
    pApp.m_strHeaderFilePath.clear();
}

void SignatureFixture::Load(const QList<Row>& rows)
{
    QByteArray bytes;
    for (const Row& row : rows) {
        tagAppendHdrFile record;
        // Fields without a row value, such as the signature offset, stay zero, and the name gets
        // its terminator from here.
        std::memset(&record, 0, sizeof record);
        std::strncpy(record.szFileType, row.name, sizeof record.szFileType - 1);
        record.dwFileTypeLen = quint32(std::strlen(row.name));
        // Unlike the name, the extension may use its whole field and then has no terminator;
        // dwExtensionLen tells where it ends.
        std::strncpy(record.szExtension, row.extension, sizeof record.szExtension);
        record.dwExtensionLen = quint32(std::strlen(row.extension));
        record.bySignatureLen = quint8(row.signature.size());
        // The length is not checked, so a row's signature must fit the record's field.
        std::memcpy(record.bySignature, row.signature.constData(), size_t(row.signature.size()));
        record.bSelected = 1;
        record.byReserved = 1;
        record.byTypeId = quint8(row.id);
        record.dwMaxSizeKB = row.maxKB;
        record.bBuiltIn = quint8(row.builtIn);
        record.byGroup = quint8(row.group);
        record.dwListed = quint32(row.listed);
        bytes += HeaderFileFormat::ToFileBytes(record);
    }
    m_tree.Write(QStringLiteral("HeaderFile.cfg"), bytes);
    pApp.CreateList();
}

// The pointers still belong to pApp's list; fetch them again after the list has been rebuilt.
QList<const tagAppendHdrFile*> SignatureFixture::Records()
{
    QList<const tagAppendHdrFile*> list;
    for (const tagAppendHdrFile* r = pApp.m_pHeaderFileHead; r; r = r->pNext)
        list.append(r);
    return list;
}

QList<const tagAppendHdrFile*> SignatureFixture::Working()
{
    QList<const tagAppendHdrFile*> list;
    for (const tagAppendHdrFile* r = pApp.m_pWorkHeaderHead; r; r = r->pNext)
        list.append(r);
    return list;
}

QString SignatureFixture::NameOf(const tagAppendHdrFile* record)
{
    // A name that fills its field without a terminator is read only up to the field's end.
    return QString::fromUtf8(record->szFileType, int(strnlen(record->szFileType, sizeof record->szFileType)));
}

// Built without HeaderFileFormat, so a mistake in the program's own layout code cannot confirm
// itself. Numbers are laid down with the high byte first.
QByteArray GoldenUserRecord(const QByteArray& name, const QByteArray& extension, quint32 offset,
                            const QByteArray& signature, quint8 typeId, quint32 maxKB, quint8 group)
{
    QByteArray bytes(336, '\0');
    // Replaces as many bytes as it puts in, so the record stays at 336 bytes as long as each part
    // fits its field.
    auto put = [&bytes](int at, const QByteArray& part) { bytes.replace(at, part.size(), part); };
    // For example, 5120 is 0x1400 and becomes 00 00 14 00.
    auto be32 = [](quint32 v) {
        return QByteArray(1, char(v >> 24)) + char(v >> 16 & 0xff) + char(v >> 8 & 0xff) + char(v & 0xff);
    };
    put(16, name);
    put(276, QByteArray(1, char(name.size() >> 8)) + char(name.size() & 0xff));
    put(280, extension);
    put(296, QByteArray(1, char(extension.size() >> 8)) + char(extension.size() & 0xff));
    put(300, be32(offset));
    bytes[304] = char(signature.size());
    put(305, signature);
    bytes[320] = 1;
    bytes[321] = 1;
    bytes[322] = char(typeId);
    put(323, be32(maxKB));
    bytes[327] = 0;
    bytes[328] = char(group);
    bytes[329] = 1;
    return bytes;
}

QByteArray RunTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    // A program that cannot be started fails here too, since there is nothing to wait for. The
    // checks do not stop the test, so the caller still gets whatever output there was.
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

void AcceptNextMessage(QString* text)
{
    // Call this before the step that opens the box: it only arms the answer. The string must live
    // until then, and stays as it was if the box has no textEdit.
    AnswerNextModal([text](QDialog* shown) {
        if (auto* edit = shown->findChild<QTextEdit*>(QStringLiteral("textEdit")))
            *text = edit->toPlainText().trimmed();
        shown->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    });
}

void AcceptMessages(int count, QStringList* texts)
{
    if (count <= 0)
        return;
    AnswerNextModal([count, texts](QDialog* shown) {
        if (auto* edit = shown->findChild<QTextEdit*>(QStringLiteral("textEdit")))
            texts->append(edit->toPlainText().trimmed());
        shown->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
        // The next answer is armed only after this box's OK button was clicked, so each box gets
        // one answer; with a count of 2 the chain runs 2, 1, 0 and stops.
        AcceptMessages(count - 1, texts);
    });
}

OpenedFromTheMenu::OpenedFromTheMenu(TestTree& tree)
{
    // An empty dictionary serves as the program's plist, set before the page is built and its
    // action runs.
    pApp.m_strAppPlistPath = tree.Write(
        QStringLiteral("own.plist"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n</dict>\n</plist>\n");
    page = new DriveListWindow;
    page->m_pSettingsAction->trigger();
    window = pApp.m_pPreferencesWindow;
}

OpenedFromTheMenu::~OpenedFromTheMenu()
{
    delete page;
    delete pApp.m_pPreferencesWindow;
    delete pApp.m_pUpdatePreference;
    delete pApp.m_pCreateImage;
    // The pointers are cleared so that a later test does not meet a deleted window. A window that
    // was never made is already null, and deleting null does nothing.
    pApp.m_pPreferencesWindow = nullptr;
    pApp.m_pUpdatePreference = nullptr;
    pApp.m_pCreateImage = nullptr;
    pApp.m_strAppPlistPath.clear();
}
