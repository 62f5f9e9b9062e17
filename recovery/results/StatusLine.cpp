// The status line under the views: what is marked in the current list, or
// what the list holds when nothing is.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/TreeWalk.h"

#include <QLabel>
#include <QTreeWidget>

// Joins separately translated pieces, with the blanks carried by the pieces and the number
// patterns. With 3 files and 2 folders it reads "Marked", the size, then "in 3 files in 2
// folders".
QString ScanResults::MarkedText(unsigned long long bytes, unsigned long long files, unsigned long long folders) const
{
    return tr("Marked ") + pApp.GetSizeString(static_cast<long long>(bytes)) + tr(" in")
           + QStringLiteral(" %1 ").arg(static_cast<long long>(files)) + tr("files") + tr(" in")
           + QStringLiteral(" %1 ").arg(static_cast<long long>(folders)) + tr("folders");
}

void ScanResults::SetStatusMsgForDrive()
{
    const int list = pApp.m_nActiveParentHash;
    // Lists 1 to 3 each keep their own copy of the marked text; another list number has none,
    // hence the null checks below.
    QString* marked = list == 1   ? &pApp.m_strClassicMarkedText
                      : list == 2 ? &pApp.m_strFileListMarkedText
                      : list == 3 ? &pApp.m_strDeletedMarkedText
                                  : nullptr;
    const QString text = MarkedText(pApp.m_nMarkedBytes, pApp.m_nMarkedFiles, pApp.m_nMarkedFolders);
    m_lblStatus->setText(text);
    if (marked)
        *marked = text;
    // Both totals must be non-zero for the marked text to stay. Three marked files of 0 bytes, for
    // instance, fall through to the totals of the list.
    if (pApp.m_nMarkedBytes != 0 && pApp.m_nMarkedFiles != 0)
        return;

    if (marked)
        marked->clear();
    m_lblStatus->clear();
    const int rows = TreeWalk::CountRows(m_treeLeft);
    QString count;
    QString size;
    // Lists 1 and 2 share the totals of the scan, while list 3 counts its own files and bytes.
    if (list == 1 || list == 2) {
        count = QString::number(pApp.m_nFilesFound);
        size = GetSizeOfItem(static_cast<long long>(pApp.m_nBytesFound));
    } else if (list == 3) {
        count = QString::number(m_nDeletedListFiles);
        size = GetSizeOfItem(static_cast<long long>(m_nDeletedListBytes));
    }
    m_lblStatus->setText(count + QLatin1Char(' ') + tr("files found in") + QLatin1Char(' ') + QString::number(rows)
                         + QLatin1Char(' ') + tr("folders") + QStringLiteral(". ") + QLatin1Char('\n') + size
                         + QLatin1Char(' ') + tr("of Data Recoverable."));
}
