/*
 * Asks what to do about an output file whose name is taken, and leaves the answer in the
 * application object. The constructor builds the widgets, clears the six answer flags and shows
 * the clashing and the proposed name; a button then sets its flags and closes the window. The
 * clash data must be in place before the dialog is built. The flags must be read before the next
 * one is built, because that clears them, the for-all answers included.
 */
#include "photorepair/results/AlreadyExistFileDlg.h"

#include "photorepair/engine/SaveNames.h"
#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// A QRect made from two corner points includes both, so this one is 404 by 27, as high as the
// caption label_3.
AlreadyExistFileDlg::AlreadyExistFileDlg(ZuderazTalwickApp& app)
    : SaveDialogFrame(nullptr, app, QRect(QPoint(0, 0), QPoint(403, 26)))
{
    setObjectName(QStringLiteral("AlreadyExistFileDlg"));
    label_3 = new QLabel(this);
    label_3->setObjectName(QStringLiteral("label_3"));
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    FileNameText = new QLineEdit(this);
    FileNameText->setObjectName(QStringLiteral("FileNameText"));
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    RenameFileText = new QLineEdit(this);
    RenameFileText->setObjectName(QStringLiteral("RenameFileText"));
    RenameBtn = new QPushButton(this);
    RenameBtn->setObjectName(QStringLiteral("RenameBtn"));
    OverwriteBtn = new QPushButton(this);
    OverwriteBtn->setObjectName(QStringLiteral("OverwriteBtn"));
    SkipBtn = new QPushButton(this);
    SkipBtn->setObjectName(QStringLiteral("SkipBtn"));
    RenameAllBtn = new QPushButton(this);
    RenameAllBtn->setObjectName(QStringLiteral("RenameAllBtn"));
    OverwriteAllBtn = new QPushButton(this);
    OverwriteAllBtn->setObjectName(QStringLiteral("OverwriteAllBtn"));
    SkipAllBtn = new QPushButton(this);
    SkipAllBtn->setObjectName(QStringLiteral("SkipAllBtn"));
    FileNameText->setReadOnly(true);
    RenameFileText->setReadOnly(true);
    // Places every widget, so it has to follow their creation. Virtual calls made in the base
    // constructor would not reach this class's overrides, so layout and texts are set from here.
    SetFixedSizeWidget();
    // Cleared before a button can be pressed, so closing the window without one leaves no answer
    // from an earlier question.
    m_app.bOverwriteFile = m_app.bRenameFile = m_app.bSkipFile = 0;
    m_app.bOverwriteAllFiles = m_app.bRenameAllFiles = m_app.bSkipAllFiles = 0;
    connect(RenameBtn, &QPushButton::clicked, this, &AlreadyExistFileDlg::OnRenameButton);
    connect(OverwriteBtn, &QPushButton::clicked, this, &AlreadyExistFileDlg::OnWriteButton);
    connect(SkipBtn, &QPushButton::clicked, this, &AlreadyExistFileDlg::OnSkipButton);
    connect(RenameAllBtn, &QPushButton::clicked, this, &AlreadyExistFileDlg::OnRenameAllButton);
    connect(OverwriteAllBtn, &QPushButton::clicked, this, &AlreadyExistFileDlg::OnOverwriteAllButton);
    connect(SkipAllBtn, &QPushButton::clicked, this, &AlreadyExistFileDlg::OnSkipAllButton);
    StyleCaption(label_3);
    for (QPushButton* button : {RenameBtn, OverwriteBtn, SkipBtn, RenameAllBtn, OverwriteAllBtn, SkipAllBtn}) {
        button->setStyleSheet(ButtonStyle());
        button->setFont(RepairDialogStyle::DialogFont());
    }
    SetTexts();
    InitStart();
}

// Touches captions only. The names in the two fields come from InitStart and survive another call.
void AlreadyExistFileDlg::SetTexts()
{
    setWindowTitle(tr("File Exists"));
    label_3->setText(tr("File Exists"));
    label->setText(tr("File Name :"));
    label_2->setText(tr("Rename to :"));
    RenameBtn->setText(tr("Rename"));
    OverwriteBtn->setText(tr("Overwrite"));
    SkipBtn->setText(tr("Skip"));
    RenameAllBtn->setText(tr("Rename All"));
    OverwriteAllBtn->setText(tr("Overwrite All"));
    SkipAllBtn->setText(tr("Skip All"));
}

void AlreadyExistFileDlg::SetFixedSizeWidget()
{
    // English 480 x 284; German, French, Italian, Spanish 480 x 260; Chinese
    // and Japanese 360 x 240; the last set flag wins.
    const RepairLanguageFlags flags = PhotoLanguage(m_app);
    QSize size(480, 284);
    if (flags.bGermanLocale || flags.bFrenchLocale || flags.bItalian || flags.bSpanish)
        size = QSize(480, 260);
    if (flags.bChinese || flags.bJapanese)
        size = QSize(360, 240);
    const int w = size.width();
    const int h = size.height();
    // Three buttons share the width with four gaps of 15. At 480 a button is 140 wide and they
    // start at 15, 170 and 325, the last ending at 465; at 360 a button is 100 wide.
    const int button = (w - 60) / 3;
    setFixedSize(size);
    label_3->setGeometry(0, 0, w, 27);
    label->setGeometry(15, 45, 100, 24);
    // Starts at 120 and leaves 15 free at the right: 345 wide in a 480 window.
    FileNameText->setGeometry(120, 45, w - 135, 24);
    label_2->setGeometry(15, 85, 100, 24);
    RenameFileText->setGeometry(120, 85, w - 135, 24);
    QPushButton* const rows[2][3] = {{RenameBtn, OverwriteBtn, SkipBtn},
                                     {RenameAllBtn, OverwriteAllBtn, SkipAllBtn}};
    // The rows hang from the bottom edge while the fields are placed from the top: a height of 284
    // puts them at 204 and 240, a height of 240 at 160 and 196.
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c)
            rows[r][c]->setGeometry(15 + c * (button + 15), h - 80 + r * 36, button, 26);
    }
}

void AlreadyExistFileDlg::InitStart()
{
    FileNameText->setText(m_app.m_ClashFileName);
    // The field is read-only, so the user can take this proposal or refuse it, but not edit it.
    RenameFileText->setText(SaveNames::ProposedFileName(m_app.m_DestFolderPath, m_app.m_ClashPart, m_app.m_ClashFileName));
    // Only a count of exactly 1 hides the for-all buttons; 0 shows them.
    const bool forAll = m_app.m_OutputFileCount != 1;
    RenameAllBtn->setVisible(forAll);
    OverwriteAllBtn->setVisible(forAll);
    SkipAllBtn->setVisible(forAll);
}

void AlreadyExistFileDlg::OnRenameButton()
{
    // Stored before closing, since the dialog and its field may be gone when the save goes on. No
    // other answer passes a name.
    m_app.m_NewFileName = RenameFileText->text();
    m_app.bRenameFile = 1;
    close();
}

void AlreadyExistFileDlg::OnWriteButton()
{
    m_app.bOverwriteFile = 1;
    // Closing ends the modal run. The flag carries the answer, not the dialog's result.
    close();
}

void AlreadyExistFileDlg::OnSkipButton()
{
    m_app.bSkipFile = 1;
    close();
}

void AlreadyExistFileDlg::OnRenameAllButton()
{
    // Neither bRenameFile nor m_NewFileName is set, so a reader of the answer must test this flag
    // as well as the single one.
    m_app.bRenameAllFiles = 1;
    close();
}

void AlreadyExistFileDlg::OnOverwriteAllButton()
{
    // As with Rename All, the single-file flag stays clear.
    m_app.bOverwriteAllFiles = 1;
    close();
}

void AlreadyExistFileDlg::OnSkipAllButton()
{
    // Both flags are set, so a test of bSkipFile alone already covers the current file.
    m_app.bSkipAllFiles = 1;
    m_app.bSkipFile = 1;
    close();
}
