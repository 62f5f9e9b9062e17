/*
 * Builds a dialog that shows the product's name and version, the operating system's name and
 * version, a support button and a licence button. The constructor does this in one pass: it
 * creates the widgets, sets the fixed captions, adds the pictures, the sw_vers figures and the
 * support button, and last writes the texts that depend on the edition. GeometryFor and
 * PlacedWidgets are two lists matched by position. The two slots work out what to open from the
 * interface language at the moment of the click.
 */
#include "recovery/about/AboutDlg.h"

#include "platform/tools/ToolRunner.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/UrlOpener.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

// The bold font is copied from the label after DressWhiteText has run, so bold is added to the
// font the label has by then and its size is kept.
QLabel* NewLabel(QWidget* parent, const char* name, int points = 12, bool bold = false)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    DressWhiteText(label, points);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

}  // namespace

// Members are initialised in the order the class declares them, whatever the order here, so frame
// must stay declared before the labels and buttons that take it as their parent.
AboutDlg::AboutDlg(QWidget* parent)
    : FramelessDialog("AboutDlg", "About", parent),
      LabelPixmap(new QLabel(m_pBackgroundFrame)),
      label(new QLabel(m_pBackgroundFrame)),
      frame(new QFrame(m_pBackgroundFrame)),
      label_18(NewLabel(frame, "label_18", 13, true)),
      CopyrightLabel(NewLabel(frame, "CopyrightLabel")),
      label_20(NewLabel(frame, "label_20", 12, true)),
      line1(new QLabel(frame)),
      label_6(NewLabel(frame, "label_6")),
      label_17(NewLabel(frame, "label_17")),
      label_16(NewLabel(frame, "label_16", 12, true)),
      line2(new QLabel(frame)),
      label_22(NewLabel(frame, "label_22")),
      OSLabel(NewLabel(frame, "OSLabel")),
      label_15(NewLabel(frame, "label_15")),
      VersionLabel(NewLabel(frame, "VersionLabel")),
      SupportBtn(new QPushButton(frame)),
      LicenseButton(new QPushButton(frame)),
      CloseButton(new QPushButton(frame))
{
    setObjectName(QStringLiteral("AboutDlg"));
    LabelPixmap->setObjectName(QStringLiteral("LabelPixmap"));
    label->setObjectName(QStringLiteral("label"));
    frame->setObjectName(QStringLiteral("frame"));
    line1->setObjectName(QStringLiteral("line1"));
    line2->setObjectName(QStringLiteral("line2"));
    SupportBtn->setObjectName(QStringLiteral("SupportBtn"));
    LicenseButton->setObjectName(QStringLiteral("LicenseButton"));
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CopyrightLabel->setWordWrap(true);
    for (QPushButton* button : {LicenseButton, CloseButton}) {
        DressDialogButton(button, 11);
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    retranslateUi();
    ApplyFrame();
    init();
    GetSystemInfo();
    GetSUpport();
    connect(LicenseButton, &QPushButton::clicked, this, &AboutDlg::OpenLicense);
    LicenseButton->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveMedium.png")));
    CloseButton->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveSmall.png")));
    ApplyLayouts();
    const QString product = EditionTitle("AboutDlg");
    if (!product.isEmpty()) {
        label_18->setText(product);
        label_17->setText(QStringLiteral(": ") + QLatin1String(kVersion));
    }
    QString notice = AppPlistText(QStringLiteral("AboutCopyrightText"));
    if (notice.isEmpty())
        notice = Translated("Copyright Zuderaz. All rights reserved.");
    CopyrightLabel->setText(notice);
}

DialogGeometry AboutDlg::GeometryFor(LanguageType) const
{
    // Rectangles are relative to the widget's parent. The Close button at 190, 290 lies in frame,
    // which sits at 196, 6, so it appears at 386, 296 in the background frame.
    return MakeGeometry(526, 360,
                        {{0, 0, 526, 30}, {0, 30, 526, 330}, {10, 14, 164, 293}, {184, 14, 2, 293},
                         {196, 6, 320, 318}, {0, 6, 320, 22}, {0, 30, 320, 36}, {0, 74, 200, 20}, {0, 96, 300, 2},
                         {0, 104, 90, 20}, {90, 104, 220, 20}, {0, 134, 200, 20}, {0, 156, 300, 2},
                         {0, 164, 90, 20}, {90, 164, 220, 20}, {0, 188, 90, 20}, {90, 188, 220, 20},
                         {0, 222, 300, 24}, {0, 290, 150, 20}, {190, 290, 103, 20}});
}

QList<QWidget*> AboutDlg::PlacedWidgets() const
{
    // The twenty widgets stand in the order of the twenty rectangles in GeometryFor. A widget
    // added to one list needs the same place in the other, or those after it take a neighbour's
    // rectangle.
    return {m_pTitleLabel, m_pBackgroundFrame, LabelPixmap, label,   frame,     label_18,   CopyrightLabel,
            label_20,      line1,              label_6,     label_17, label_16, line2,      label_22,
            OSLabel,       label_15,           VersionLabel, SupportBtn, LicenseButton, CloseButton};
}

void AboutDlg::retranslateUi()
{
    label_20->setText(Translated("Product Information"));
    label_6->setText(Translated("Version"));
    label_16->setText(Translated("System Information"));
    label_22->setText(Translated("O.S."));
    label_15->setText(Translated("Version"));
    LicenseButton->setText(Translated("View User License"));
    CloseButton->setText(Translated("Close"));
}

void AboutDlg::init()
{
    LabelPixmap->setPixmap(QPixmap(pApp.m_nEdition == 32
                                       ? QStringLiteral(":/images/Resources/img_VovirUdarorudAboutPixmap.png")
                                       : QStringLiteral(":/images/Resources/img_DovaRevezaziAboutPixmap.png")));
    label->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_VLine.png")));
    // Stretching makes the picture fill its thin rectangle, 2 by 293 here and 300 by 2 for the
    // lines below.
    label->setScaledContents(true);
    for (QLabel* line : {line1, line2}) {
        line->setPixmap(QPixmap(QStringLiteral(":/images/Preferences/img_Dot.png")));
        line->setScaledContents(true);
    }
}

// The first line holding the key decides: "ProductVersion:", a tab and "14.2" give "14.2". Without
// such a line, or with no output, the result is empty and the label shows just the colon.
QString AboutDlg::SwVersValue(const QString& output, const QString& key)
{
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (!line.contains(key, Qt::CaseInsensitive))
            continue;
        QString value = line;
        value.remove(key, Qt::CaseInsensitive);
        return value.trimmed();
    }
    return QString();
}

void AboutDlg::GetSystemInfo()
{
    // The system's own name and version, from the sw_vers stand-in.
    const QString output = QString::fromUtf8(ToolRunner::Run(QStringLiteral("sw_vers"), {}).text);
    OSLabel->setText(QStringLiteral(": ") + SwVersValue(output, QStringLiteral("ProductName:")));
    VersionLabel->setText(QStringLiteral(": ") + SwVersValue(output, QStringLiteral("ProductVersion:")));
}

// Meant to run once, from the constructor: another call would connect the click again and open the
// mail twice.
void AboutDlg::GetSUpport()
{
    SupportBtn->setText(AppPlistText(QStringLiteral("SupportName_") + LanguageCode(InterfaceLanguage())));
    SupportBtn->setFlat(true);
    QPalette palette = SupportBtn->palette();
    // White is set for the three groups alike, so the text does not change colour when the window
    // loses focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::ButtonText, Qt::white);
    SupportBtn->setPalette(palette);
    QFont font(QStringLiteral("Helvetica Neue"), 14);
    font.setUnderline(true);
    SupportBtn->setFont(font);
    SupportBtn->setCursor(Qt::PointingHandCursor);
    SupportBtn->setStyleSheet(QStringLiteral("QPushButton{border:none; color: white; text-align: left;}"));
    connect(SupportBtn, &QPushButton::clicked, this, &AboutDlg::OpenSupport);
}

void AboutDlg::OpenLicense()
{
    // The name starts with a slash because it is appended directly to the resources folder; a
    // language code "xx" would give "/Eula_xx.pdf".
    const QString file = QStringLiteral("/Eula_") + LanguageCode(InterfaceLanguage()) + QStringLiteral(".pdf");
    // The desktop's PDF viewer opens it; the path is made a proper file address.
    OpenLink(QUrl::fromLocalFile(pApp.m_strProductResourcesPath + file));
}

void AboutDlg::OpenSupport()
{
    const QString address = AppPlistText(QStringLiteral("SupportLink_") + LanguageCode(InterfaceLanguage()));
    OpenLink(QUrl(QStringLiteral("mailto:") + address, QUrl::TolerantMode));
}
