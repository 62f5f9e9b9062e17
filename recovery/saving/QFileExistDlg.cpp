/*
 * Settles a name clash in the destination folder by turning one button press into one flag in the
 * global pApp. Five of the buttons go straight to Choose, which clears the six flags, sets the one
 * asked for and closes the dialog. Rename goes through OnRename first: RefusalOf tests the typed
 * name against the folder, and a refused name leaves the dialog open with the reason shown. The
 * string behind the caller's pointer is written only for an accepted name, so a caller reads the
 * flags first to know whether it holds an answer.
 */
#include "recovery/saving/QFileExistDlg.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/saving/DestinationFolder.h"
#include "recovery/saving/SafeName.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

bool Taken(const QString& name, int folder)
{
    // Any result other than Free counts as taken, so a name is accepted only when the folder
    // positively reports it free.
    return DestinationFolder::Look(folder, name) != DestinationFolder::Name::Free;
}

}

QString QFileExistDlg::RefusalOf(const QString& typed, int folderDescriptor)
{
    // Trimming serves this test alone: a name of nothing but spaces is refused, while spaces
    // around a real name stay and are part of what the later tests see.
    if (typed.trimmed().isEmpty())
        return tr("Enter a name for the file.");
    // A name that SafeName would alter is refused rather than changed silently, so the file gets
    // exactly the name the person typed. The folder is asked only after this test has passed.
    if (SafeName(typed) != typed)
        return tr("The name must be one file name, without \"/\".");
    if (Taken(typed, folderDescriptor))
        return tr("A file of that name exists already.");
    return {};
}

QFileExistDlg::QFileExistDlg(QString* newName, const QString& existingName, int folderDescriptor, QWidget*)
    : FramelessDialog("FileExistDlg", "Recover", nullptr),
      FileNameLabel(new QLabel(m_pBackgroundFrame)),
      FileNameValueLabel(new QLabel(m_pBackgroundFrame)),
      RenameToLabel(new QLabel(m_pBackgroundFrame)),
      RenameToValueLabel(new QLineEdit(m_pBackgroundFrame)),
      label_Msg(new QLabel(m_pBackgroundFrame)),
      RenameBtn(new QPushButton(m_pBackgroundFrame)),
      RenAllBtn(new QPushButton(m_pBackgroundFrame)),
      SkipBtn(new QPushButton(m_pBackgroundFrame)),
      SkipAllBtn(new QPushButton(m_pBackgroundFrame)),
      OverBtn(new QPushButton(m_pBackgroundFrame)),
      OverAllBtn(new QPushButton(m_pBackgroundFrame)),
      m_pNewName(newName),
      m_nFolder(folderDescriptor)
{
    FileNameLabel->setObjectName(QStringLiteral("FileNameLabel"));
    FileNameValueLabel->setObjectName(QStringLiteral("FileNameValueLabel"));
    RenameToLabel->setObjectName(QStringLiteral("RenameToLabel"));
    RenameToValueLabel->setObjectName(QStringLiteral("RenameToValueLabel"));
    label_Msg->setObjectName(QStringLiteral("label_Msg"));
    for (QLabel* text : {FileNameLabel, FileNameValueLabel, RenameToLabel, label_Msg})
        DressWhiteText(text, 12);
    // The name as found: shown as text, never as markup.
    FileNameValueLabel->setTextFormat(Qt::PlainText);
    FileNameValueLabel->setText(existingName);
    label_Msg->setTextFormat(Qt::PlainText);
    // The label and the line edit share no closer type than QWidget, hence the casts for the list.
    // Both background roles are set because a label paints with Window and a line edit with Base.
    for (QWidget* field : {static_cast<QWidget*>(FileNameValueLabel), static_cast<QWidget*>(RenameToValueLabel)}) {
        field->setAutoFillBackground(true);
        QPalette palette = field->palette();
        palette.setColor(QPalette::Window, QColor(78, 78, 96));
        palette.setColor(QPalette::Base, QColor(78, 78, 96));
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(69, 69, 69));
        field->setPalette(palette);
    }
    RenameToValueLabel->setFrame(false);
    RenameToValueLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    // Comes after DressWhiteText so that this colour is the last one given to the label. The label
    // stays empty until OnRename has a refusal to show.
    QPalette warning = label_Msg->palette();
    warning.setColor(QPalette::WindowText, QColor(255, 190, 120));
    label_Msg->setPalette(warning);
    // Propose the first free numbered name, as Rename All would take it; a
    // folder that cannot say which is free gets no proposal.
    RenameToValueLabel->setText(DestinationFolder::FirstFreeCopyName(folderDescriptor, existingName));
    // These names are matched to the buttons of the loop below by position, so both lists must
    // keep the same order and length.
    const char* names[] = {"RenameBtn", "RenAllBtn", "SkipBtn", "SkipAllBtn", "OverBtn", "OverAllBtn"};
    const QString style = ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveMedium.png"));
    int n = 0;
    for (QPushButton* button : {RenameBtn, RenAllBtn, SkipBtn, SkipAllBtn, OverBtn, OverAllBtn}) {
        button->setObjectName(QLatin1String(names[n++]));
        DressDialogButton(button);
        button->setStyleSheet(style);
    }
    retranslateUi();
    ApplyFrame();
    setMouseTracking(true);
    connect(RenameBtn, &QPushButton::clicked, this, &QFileExistDlg::OnRename);
    connect(RenAllBtn, &QPushButton::clicked, this, [this] { Choose(&pApp.m_bRenameAll); });
    connect(SkipBtn, &QPushButton::clicked, this, [this] { Choose(&pApp.m_bSkipFile); });
    connect(SkipAllBtn, &QPushButton::clicked, this, [this] { Choose(&pApp.m_bSkipAll); });
    connect(OverBtn, &QPushButton::clicked, this, [this] { Choose(&pApp.m_bOverwriteFile); });
    connect(OverAllBtn, &QPushButton::clicked, this, [this] { Choose(&pApp.m_bOverwriteAll); });
    ApplyLayouts();
    MoveCenter();
}

DialogGeometry QFileExistDlg::GeometryFor(LanguageType language) const
{
    // The refusal line lies under both button rows, which end at 124 + 20 = 144, and fits in the
    // frame's height of 173.
    const QRect message(136, 148, 351, 18);
    switch (language) {
    case LanguageGerman:
    case LanguageFrench:
    case LanguageItalian:
        // Only the two captions differ from the default layout: they start at 26 instead of 50 and
        // keep their right edges (26 + 108 = 50 + 84 = 134), which gives longer words more room.
        return MakeGeometry(503, 203, {{0, 0, 503, 30}, {0, 30, 503, 173}, {26, 22, 108, 16}, {136, 22, 340, 20},
                                       {26, 56, 110, 16}, {136, 53, 340, 20}, {138, 88, 103, 20},
                                       {138, 124, 103, 20}, {254, 88, 103, 20}, {254, 124, 103, 20},
                                       {372, 88, 103, 20}, {372, 124, 103, 20}, message});
    // Here the button columns widen too, the first one most: 104 + 147 = 251, just short of the
    // second at 256, and the last ends at 382 + 104 = 486.
    case LanguageSpanish:
        return MakeGeometry(503, 203, {{0, 0, 503, 30}, {0, 30, 503, 173}, {20, 22, 114, 16}, {136, 22, 351, 20},
                                       {20, 56, 116, 16}, {136, 53, 351, 20}, {104, 88, 147, 20},
                                       {104, 124, 147, 20}, {256, 88, 121, 20}, {256, 124, 121, 20},
                                       {382, 88, 104, 20}, {382, 124, 104, 20}, message});
    default:
        return MakeGeometry(503, 203, {{0, 0, 503, 30}, {0, 30, 503, 173}, {50, 22, 84, 16}, {136, 22, 340, 20},
                                       {50, 56, 86, 16}, {136, 53, 340, 20}, {138, 88, 103, 20},
                                       {138, 124, 103, 20}, {254, 88, 103, 20}, {254, 124, 103, 20},
                                       {372, 88, 103, 20}, {372, 124, 103, 20}, message});
    }
}

QList<QWidget*> QFileExistDlg::PlacedWidgets() const
{
    // The order is that of the rectangles in GeometryFor, column by column, so Overwrite takes the
    // middle column and Skip the right one, unlike the order in the constructor. A widget moved
    // here needs its rectangle moved in each language.
    return {m_pTitleLabel, m_pBackgroundFrame, FileNameLabel, FileNameValueLabel, RenameToLabel, RenameToValueLabel,
            RenameBtn,     RenAllBtn,          OverBtn,       OverAllBtn,         SkipBtn,       SkipAllBtn,
            label_Msg};
}

void QFileExistDlg::retranslateUi()
{
    FileNameLabel->setText(Translated("File Name:"));
    RenameToLabel->setText(Translated("Rename To:"));
    RenameBtn->setText(Translated("Rename"));
    RenAllBtn->setText(Translated("Rename All"));
    SkipBtn->setText(Translated("Skip"));
    SkipAllBtn->setText(Translated("Skip All"));
    OverBtn->setText(Translated("Overwrite"));
    OverAllBtn->setText(Translated("Overwrite All"));
}

void QFileExistDlg::Choose(unsigned char* choice)
{
    // Clearing must come before the choice is set, since `choice` points at one of these same six
    // flags and would be wiped otherwise. The saving thread's run() clears them as well when a
    // save begins.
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
    // Written before Choose, because accept() there ends the dialog and the caller may then read
    // the name. Without a pointer the Rename flag is still set.
    if (m_pNewName)
        *m_pNewName = typed;
    Choose(&pApp.m_bRenameFile);
}
