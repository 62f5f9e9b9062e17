#include "recovery/saving/QFileExistDlg.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/saving/SafeName.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

bool Taken(const QString& name, int folder)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(name);
    return ::fstatat(folder, native.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

}

QString QFileExistDlg::RefusalOf(const QString& typed, int folderDescriptor)
{
    if (typed.trimmed().isEmpty())
        return tr("Enter a name for the file.");
    if (SafeName(typed) != typed)
        return tr("The name must be one file name, without \"/\".");
    if (Taken(typed, folderDescriptor))
        return tr("A file of that name exists already.");
    return {};
}

QFileExistDlg::QFileExistDlg(QString* newName, const QString& existingName, int folderDescriptor, QWidget* parent)
    : QDialog(parent), m_pNewName(newName), m_nFolder(folderDescriptor)
{
    setObjectName(QStringLiteral("FileExistDlg"));
    setWindowTitle(pApp.m_nEdition == 32 ? tr("Zuderaz Photo Recovery") : tr("Zuderaz Data Recovery"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    FileNameLabel = new QLabel(tr("File Name:"), this);
    FileNameValueLabel = new QLabel(existingName, this);
    FileNameValueLabel->setTextFormat(Qt::PlainText);
    RenameToLabel = new QLabel(tr("Rename To:"), this);
    RenameToValueLabel = new QLineEdit(this);
    RenameToValueLabel->setMinimumWidth(320);
    // Propose the first free numbered name, as Rename All would take it.
    for (unsigned long long n = 1;; ++n) {
        const QString candidate = SafeName(QStringLiteral("Copy%1_").arg(n) + existingName);
        if (!Taken(candidate, folderDescriptor)) {
            RenameToValueLabel->setText(candidate);
            break;
        }
    }
    grid->addWidget(FileNameLabel, 0, 0);
    grid->addWidget(FileNameValueLabel, 0, 1);
    grid->addWidget(RenameToLabel, 1, 0);
    grid->addWidget(RenameToValueLabel, 1, 1);
    layout->addLayout(grid);
    label_Msg = new QLabel(this);
    label_Msg->setStyleSheet(QStringLiteral("color: #c00000"));
    layout->addWidget(label_Msg);

    auto* rows = new QGridLayout;
    RenameBtn = new QPushButton(tr("Rename"), this);
    RenAllBtn = new QPushButton(tr("Rename All"), this);
    SkipBtn = new QPushButton(tr("Skip"), this);
    SkipAllBtn = new QPushButton(tr("Skip All"), this);
    OverBtn = new QPushButton(tr("Overwrite"), this);
    OverAllBtn = new QPushButton(tr("Overwrite All"), this);
    rows->addWidget(RenameBtn, 0, 0);
    rows->addWidget(SkipBtn, 0, 1);
    rows->addWidget(OverBtn, 0, 2);
    rows->addWidget(RenAllBtn, 1, 0);
    rows->addWidget(SkipAllBtn, 1, 1);
    rows->addWidget(OverAllBtn, 1, 2);
    layout->addLayout(rows);
    RenameBtn->setDefault(true);
    connect(RenameBtn, &QPushButton::clicked, this, &QFileExistDlg::OnRename);
    connect(RenAllBtn, &QPushButton::clicked, this, [this] { Choose(&pApp.m_bRenameAll); });
    connect(SkipBtn, &QPushButton::clicked, this, [this] { Choose(&pApp.m_bSkipFile); });
    connect(SkipAllBtn, &QPushButton::clicked, this, [this] { Choose(&pApp.m_bSkipAll); });
    connect(OverBtn, &QPushButton::clicked, this, [this] { Choose(&pApp.m_bOverwriteFile); });
    connect(OverAllBtn, &QPushButton::clicked, this, [this] { Choose(&pApp.m_bOverwriteAll); });
}

void QFileExistDlg::Choose(unsigned char* choice)
{
    pApp.m_bSkipFile = pApp.m_bSkipAll = pApp.m_bRenameFile = 0;
    pApp.m_bRenameAll = pApp.m_bOverwriteFile = pApp.m_bOverwriteAll = 0;
    *choice = 1;
    accept();
}

void QFileExistDlg::OnRename()
{
    const QString typed = RenameToValueLabel->text();
    const QString refusal = RefusalOf(typed, m_nFolder);
    if (!refusal.isEmpty()) {
        label_Msg->setText(refusal);
        return;
    }
    if (m_pNewName)
        *m_pNewName = typed;
    Choose(&pApp.m_bRenameFile);
}
