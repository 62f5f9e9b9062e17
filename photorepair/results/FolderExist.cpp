/*
 * Asks what to do when the save folder already exists, showing its name and a proposed new one.
 * The constructor builds and fills the window from the application object, so the chosen folder
 * and the folder name must be set there first. Each button records its answer in that object and
 * closes the window; Rename also replaces the folder name.
 */
#include "photorepair/results/FolderExist.h"

#include "photorepair/engine/SaveNames.h"
#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FolderExist::FolderExist(ZuderazTalwickApp& app)
    : SaveDialogFrame(nullptr, app, QRect(QPoint(0, 0), QPoint(360, 26)))
{
    setObjectName(QStringLiteral("Dialog"));
    label_3 = new QLabel(this);
    label_3->setObjectName(QStringLiteral("label_3"));
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    FolderNameTxt = new QLineEdit(this);
    FolderNameTxt->setObjectName(QStringLiteral("FolderNameTxt"));
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    RenameToText = new QLineEdit(this);
    RenameToText->setObjectName(QStringLiteral("RenameToText"));
    RenameBtn = new QPushButton(this);
    RenameBtn->setObjectName(QStringLiteral("RenameBtn"));
    OverwriteBtn = new QPushButton(this);
    OverwriteBtn->setObjectName(QStringLiteral("OverwriteBtn"));
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    FolderNameTxt->setReadOnly(true);
    RenameToText->setReadOnly(true);
    m_app.bRenameFolder = 0;
    m_app.bCancelFolder = 0;
    StyleCaption(label_3);
    // Comes after the creation of all widgets, because it places each of them.
    SetFixedSizeWidget();
    Init();
    for (QPushButton* button : {RenameBtn, OverwriteBtn, CancelBtn}) {
        button->setStyleSheet(ButtonStyle());
        button->setFont(RepairDialogStyle::DialogFont());
    }
    SetTexts();
    // Connected last: no button can be pressed before the window is filled and shown.
    connect(RenameBtn, &QPushButton::clicked, this, &FolderExist::RenameProc);
    connect(OverwriteBtn, &QPushButton::clicked, this, &FolderExist::OverWriteProc);
    connect(CancelBtn, &QPushButton::clicked, this, &FolderExist::CancelProc);
}

void FolderExist::SetTexts()
{
    setWindowTitle(tr("Folder Exists"));
    label_3->setText(tr("Folder Exist"));
    label->setText(tr("Folder Name : "));
    label_2->setText(tr("Rename to : "));
    RenameBtn->setText(tr("Rename"));
    OverwriteBtn->setText(tr("Overwrite"));
    CancelBtn->setText(tr("Cancel"));
}

void FolderExist::SetFixedSizeWidget()
{
    // One size for every language; the longer captions of the European
    // languages get a wider label column.
    const RepairLanguageFlags flags = PhotoLanguage(m_app);
    const bool wide = flags.bGermanLocale || flags.bFrenchLocale || flags.bItalian || flags.bSpanish;
    // The labels start at 15 and end 5 before the fields, which end at 345 either way. With 130 a
    // label is 110 wide and a field 215; with 150 they are 130 and 195.
    const int fieldX = wide ? 150 : 130;
    setFixedSize(360, 200);
    label_3->setGeometry(0, 0, 360, 27);
    label->setGeometry(15, 50, fieldX - 20, 24);
    FolderNameTxt->setGeometry(fieldX, 50, 345 - fieldX, 24);
    label_2->setGeometry(15, 95, fieldX - 20, 24);
    RenameToText->setGeometry(fieldX, 95, 345 - fieldX, 24);
    // The three buttons are 90 wide with gaps of 5, covering 45 to 325.
    RenameBtn->setGeometry(45, 155, 90, 26);
    OverwriteBtn->setGeometry(140, 155, 90, 26);
    CancelBtn->setGeometry(235, 155, 90, 26);
}

// Must run while m_DestFolderName still holds the name that clashed, since both fields are derived
// from it.
void FolderExist::Init()
{
    FolderNameTxt->setText(m_app.m_DestFolderName);
    RenameToText->setText(SaveNames::ProposedFolderName(m_app.m_SelectedFolder, m_app.m_DestFolderName));
}

void FolderExist::RenameProc()
{
    m_app.bRenameFolder = 1;
    // The field is read-only and still holds the proposal from Init. Writing it to
    // m_DestFolderName makes it the folder name for whatever reads that field next.
    m_app.m_DestFolderName = RenameToText->text();
    close();
}

void FolderExist::OverWriteProc()
{
    m_app.bRenameFolder = 0;
    // m_DestFolderName is left alone, so it goes on naming the existing folder.
    m_app.bOverwriteFolder = 1;
    close();
}

void FolderExist::CancelProc()
{
    // The folder name stays as it was; only the flag tells that the save was given up.
    m_app.bCancelFolder = 1;
    close();
}
