/*
 * Writes the found-entry tree as script statements between a head and a tail template. Number
 * walks the folders depth first into a vector, and Write goes over that vector in the same order,
 * so a folder's position there keeps step with the script's own counter. Both find an entry's
 * children through the application's hash, keyed by the parent's id. The tree and the hash must
 * not change during the call, as the vector keeps plain pointers to the entries.
 */
#include "recovery/saving/HtmlFileList.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/EntryDate.h"
#include "recovery/results/FolderPath.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/SavingEntries.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <vector>

namespace HtmlFileList {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("ScanResults", text);
}

// A folder's position in the vector is the number its parent lists in children; it is not an entry
// id.
struct Folder
{
    const tagNTDIR* entry;
    QString path;
    std::vector<int> children;
};

// Folders in pre-order, each with its path and the numbers of its children.
void Number(const tagNTDIR* entry, const QString& path, std::vector<Folder>& folders, FolderPath& onPath)
{
    const FolderPath::Step step(onPath, entry->qwEntryId);
    // Taken before the push, so it is this folder's own position.
    const int index = static_cast<int>(folders.size());
    folders.push_back({entry, path, {}});
    QList<tagNTDIR*> children = MultiValues(pApp.m_hashFoundByExt, static_cast<unsigned long>(entry->qwEntryId));
    // Folders are numbered in the reverse of the order MultiValues gives, while Write lists files
    // in that order as it stands.
    std::reverse(children.begin(), children.end());
    for (const tagNTDIR* child : children) {
        // Entries under the key that name another parent are passed over, and a folder already on
        // the path is not entered again, so a loop of parent ids cannot recurse without end.
        if (!child || child->qwParentId != entry->qwEntryId || !SavingEntries::IsFolder(*child)
            || onPath.Holds(child->qwEntryId))
            continue;
        // The child is pushed first thing in the call below, so the present size is its number.
        // With A holding B, and C beside A, the root 0 lists 1 and 3. The parent is indexed afresh
        // each time because the recursion can move the vector's elements.
        folders[static_cast<size_t>(index)].children.push_back(static_cast<int>(folders.size()));
        Number(child, path + QLatin1Char('\\') + PathStep(SavingEntries::Name(*child)), folders, onPath);
    }
}

}

QString PathStep(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char(' '));
    return name;
}

QByteArray ScriptString(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('"'))
            out += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (u < 0x20 || u == 0x7F || u == '<' || u == '>' || u == '&' || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out.toUtf8();
}

QString GetDateString(const tagNTDIR& entry, int which, bool japanese)
{
    if (which != 10 && which != 20)
        return QStringLiteral("--");
    // As the result views show the date.
    const EntryDate::Dates dates = EntryDate::Of(entry, pApp.m_bCDMode);
    if (dates.dashes || !(which == 10 ? dates.hasCreated : dates.hasModified))
        return QStringLiteral("--");
    const QDateTime& when = which == 10 ? dates.created : dates.modified;
    // A date marked as present but not valid gives an empty text, not dashes.
    return when.isValid() ? EntryDate::Text(when, japanese) : QString();
}

bool Write(const QString& path, const QString& headTemplate, const QString& tailTemplate, const tagNTDIR* root,
           const QString& summary, const QString& supportLink)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // A template that cannot be opened adds nothing, and the page is still written; the tail is
    // treated alike.
    QFile head(headTemplate);
    if (head.open(QIODevice::ReadOnly))
        out.write(head.readAll());

    std::vector<Folder> folders;
    FolderPath onPath;
    if (root)
        Number(root, SavingEntries::Name(*root), folders, onPath);
    for (const Folder& folder : folders) {
        const tagNTDIR& f = *folder.entry;
        QByteArray statement = "dirs[i++]=[\n";
        // The 0 stands where a file's line has its size. The root's line ends after it, without
        // kind or dates.
        QString line = folder.path + QStringLiteral("*0*");
        if (&f != root)
            line += ((f.bEntryFlags & EntryFlag::Deleted) ? Tr("Deleted Folder") : Tr("Folder")) + QLatin1Char('*')
                    + GetDateString(f, 10, pApp.m_bJapanese) + QLatin1Char('*') + GetDateString(f, 20, pApp.m_bJapanese);
        statement += ScriptString(line) + ",\n";
        unsigned long long total = 0;
        int listed = 0;
        QByteArray files;
        for (const tagNTDIR* e : MultiValues(pApp.m_hashFoundByExt, static_cast<unsigned long>(f.qwEntryId))) {
            if (!e || e->qwParentId != f.qwEntryId || SavingEntries::IsFolder(*e))
                continue;
            const long long size = SavingEntries::Size(*e);
            const QString text = SavingEntries::Name(*e) + QLatin1Char('*') + QString::number(size)
                                 + QLatin1Char('*')
                                 + ((e->bEntryFlags & EntryFlag::Deleted) ? Tr("Deleted File") : Tr("File"))
                                 + QLatin1Char('*') + GetDateString(*e, 10, pApp.m_bJapanese) + QLatin1Char('*')
                                 + GetDateString(*e, 20, pApp.m_bJapanese);
            // The break goes before every file but the first, so the total follows the last file
            // on its line: after files of 100 and 250 bytes comes 350.
            if (listed)
                files += "\n";
            files += ScriptString(text) + ",";
            total += static_cast<unsigned long long>(size);
            ++listed;
        }
        // A folder without files still gets a 0, so the total is always the element before the
        // child numbers.
        statement += listed ? files + QByteArray::number(total) + ",\n" : QByteArray("0,\n");
        QStringList numbers;
        for (int child : folder.children)
            numbers << QString::number(child);
        // Children 1 and 3 give "1*3"; a folder without subfolders gives an empty string.
        statement += ScriptString(numbers.join(QLatin1Char('*'))) + ",\n];\n\n";
        out.write(statement);
    }

    QFile tail(tailTemplate);
    if (tail.open(QIODevice::ReadOnly)) {
        // Read as Latin-1 and written as UTF-8, so a template byte above 0x7F comes out as two
        // bytes, while the head is copied byte for byte.
        QString text = QString::fromLatin1(tail.readAll());
        const struct
        {
            const char* placeholder;
            QString value;
        } fills[] = {
            {"######File Name######", Tr("File Name")},
            {"######Folder######", Tr("Folder")},
            {"######Size######", Tr("Size")},
            {"######Type######", Tr("Type")},
            {"######Creation Date######", Tr("Creation Date")},
            {"######Modification Date######", Tr("Modification Date")},
            {"######Search:######", Tr("Search:")},
            {"####_FILE_FOLDER_PATH####", Tr("Data Recovery File List")},
            {"Generated M/DA/YYYY H:MM AM by",
             Tr("Generated on: ") + QDate::currentDate().toString(Qt::TextDate) + QLatin1Char(' ')
                 + QTime::currentTime().toString(Qt::TextDate) + Tr(" by")},
            {"#####Total_NUMBERS_OF_FILE_AND_FOLDER_IN_DRIVE#####", summary.toHtmlEscaped()},
            {"###HTTPSUPPORT###", (QStringLiteral("https://") + supportLink).toHtmlEscaped()},
            {"###SUPPORTLINK###", supportLink.toHtmlEscaped()},
        };
        // Each placeholder is replaced wherever it occurs and must match the template's text
        // exactly; one that is absent changes nothing.
        for (const auto& fill : fills)
            text.replace(QLatin1String(fill.placeholder), fill.value);
        out.write(text.toUtf8());
    }
    // QSaveFile remembers a failed write, so commit returns false for the unchecked writes above
    // too, and a file already at the path is then kept.
    return out.commit();
}

}
