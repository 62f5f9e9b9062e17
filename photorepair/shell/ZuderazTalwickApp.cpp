/*
 * Makes the run's private folder on demand and frees the lists and the file handle at the end.
 * RunSubfolder builds on RunFolder and passes on its empty string when the folder could not be
 * made. QuantSlot maps an index to one of three buffers.
 */
#include "photorepair/shell/ZuderazTalwickApp.h"

#include "photorepair/engine/RepairedFileList.h"
#include "photorepair/engine/tagMainList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

ZuderazTalwickApp _pApp;

ZuderazTalwickApp::ZuderazTalwickApp() = default;

namespace {

template <typename Node>
void FreeChain(Node*& head)
{
    // The link is read before the node is deleted, and head, taken by reference, ends null.
    while (head) {
        Node* next = head->pNext;
        delete head;
        head = next;
    }
}

template <typename Rec>
void FreeRecords(Rec*& head)
{
    while (head) {
        Rec* next = head->pNext;
        delete[] head->pScratch;
        delete head;
        head = next;
    }
}

} // namespace

// The object owns whatever lists are still held when it goes.
ZuderazTalwickApp::~ZuderazTalwickApp()
{
    // m_RunFolder is a member, so its folder is removed after this body, with the file already
    // closed.
    if (m_JpegFile)
        std::fclose(m_JpegFile);
    FreeRecords(m_MainListHead);
    FreeRecords(m_RawListHead);
    FreeChain(m_NodeListHead);
    FreeChain(m_RepairedFileListHead);
}

QString ZuderazTalwickApp::RunFolder()
{
    if (!m_RunFolder) {
        m_RunFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/Rureduzid-XXXXXX");
        if (m_RunFolder->isValid())
            QFile::setPermissions(m_RunFolder->path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A failed attempt is kept, so later calls return an empty string without trying again.
    return m_RunFolder->isValid() ? m_RunFolder->path() : QString();
}

QString ZuderazTalwickApp::RunSubfolder(const QString& name)
{
    const QString root = RunFolder();
    if (root.isEmpty())
        return QString();
    const QString folder = root + "/" + name + "/";
    QDir().mkpath(folder);
    return folder;
}

unsigned char* ZuderazTalwickApp::QuantSlot(int index)
{
    switch (index) {
    case 0: return m_DqtSignature1;
    case 1: return m_DqtSignature2;
    // Every index but 0 and 1 lands on the third table.
    default: return m_DqtSignature3;
    }
}
