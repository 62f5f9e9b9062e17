/*
 * Builds three fixed-size guidance dialogs: the recovery-mode steps for turning SIP off, the
 * deep-scan offer and the full-disk-access steps. Their constructors share one sequence: create
 * the widgets on the background frame, set the texts, apply the frame, put the image style sheets
 * on the buttons, lay out and centre. GeometryFor and PlacedWidgets work as a pair: the rectangle
 * at one position belongs to the widget at the same position, so a widget added to one list needs
 * an entry at the same place in the other. The dialogs decide nothing themselves; the code that
 * runs them reads the result and the checked buttons.
 */
#include "recovery/permissions/T2M1Dialogs.h"

#include "platform/tools/ToolRunner.h"
#include "recovery/chrome/HelpLinks.h"
#include "recovery/permissions/KextDialogs.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/UrlOpener.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

namespace {

// The parent owns the label and deletes it, so callers keep the pointer without freeing it.
QLabel* Plain(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Scaled contents stretch the picture to whatever rectangle the layout gives the label. That is
// how one line picture serves as a rule 869 wide and 1 high in one dialog and 1 wide and 400 high
// in another; its proportions are not kept.
QLabel* ScaledPicture(QWidget* parent, const char* name, const QString& picture)
{
    auto* label = Plain(parent, name);
    label->setScaledContents(true);
    label->setPixmap(QPixmap(picture));
    return label;
}

// Makes a push button look like a text link: flat, unfilled, underlined and with a hand cursor. It
// does not go through GuidanceButton, so its style sheet is set directly by the dialog and not
// taken from an imageStyle property.
QPushButton* LinkButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFlat(true);
    button->setAutoFillBackground(false);
    QPalette palette = button->palette();
    // The same blue is set for the active and the inactive group, so the link keeps its colour
    // when the window loses focus; a disabled link turns grey.
    palette.setColor(QPalette::Active, QPalette::ButtonText, QColor(60, 180, 255));
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(60, 180, 255));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(106, 104, 100));
    button->setPalette(palette);
    QFont font(QStringLiteral("Helvetica Neue"), 13);
    font.setUnderline(true);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Escapes the heading but inserts the text as it is, so the caller must escape plain text and may
// pass markup on purpose. Both values go in through one arg() call, which fills the places in a
// single pass; a "%2" inside the heading would therefore stay as text and not be replaced.
QString Step(const QString& heading, const QString& text)
{
    return QStringLiteral("<p style=\"color:#ffffff;\"><span style=\"font-weight:600;\">%1</span></p>"
                          "<p style=\"color:#ffffff;\">%2</p>").arg(heading.toHtmlEscaped(), text);
}

// The language is read at the moment of the call, so the same stem can give another entry after a
// language change. Nothing is put between the two parts, which is why the stems passed in end with
// an underscore.
QString Key(const char* stem)
{
    return QLatin1String(stem) + LanguageCode(InterfaceLanguage());
}

} // namespace

// --- recovery-mode instructions -----------------------------------------

T2M1RecoveryModeInfo::T2M1RecoveryModeInfo(QWidget* parent)
    : FramelessDialog("T2M1RecoveryModeInfoDlg", "Steps to work on MacOS with SIP enabled", parent),
      OkButton(GuidanceButton(m_pBackgroundFrame, "OkButton", QStringLiteral(":/images/Resources/img_Next.png"))),
      InfoLabel(ScaledPicture(m_pBackgroundFrame, "InfoLabel", QStringLiteral(":/images/Resources/img_Information.png"))),
      LineLabel(ScaledPicture(m_pBackgroundFrame, "LineLabel", QStringLiteral(":/images/Resources/img_Line.png"))),
      Step1Image(ScaledPicture(m_pBackgroundFrame, "Step1Image",
                               QStringLiteral(":/images/SIP/T2M1/EN/img_T2M1RecoveryMode.png"))),
      RecoveryModeButton(LinkButton(m_pBackgroundFrame, "RecoveryModeButton")),
      LineLabel_2(ScaledPicture(m_pBackgroundFrame, "LineLabel_2", QStringLiteral(":/images/Resources/img_Line.png"))),
      SupportLinkButton(LinkButton(m_pBackgroundFrame, "SupportLinkButton")),
      Step1Desc(GuidanceText(m_pBackgroundFrame, "Step1Desc", 13)),
      Step2Desc(GuidanceText(m_pBackgroundFrame, "Step2Desc", 13)),
      Step3Desc(GuidanceText(m_pBackgroundFrame, "Step3Desc", 13)),
      InfoLabelText(GuidanceText(m_pBackgroundFrame, "InfoLabelText", 12)),
      InfoLabelText_2(GuidanceText(m_pBackgroundFrame, "InfoLabelText_2", 12)),
      InfoLabelText_3(GuidanceText(m_pBackgroundFrame, "InfoLabelText_3", 12)),
      InfoLabelText_4(GuidanceText(m_pBackgroundFrame, "InfoLabelText_4", 12)),
      InfoLabelText_5(GuidanceText(m_pBackgroundFrame, "InfoLabelText_5", 12))
{
    // With NoFocus set below, neither Tab nor a click gives the button the keyboard focus.
    DressDialogButton(OkButton, 12);
    OkButton->setFocusPolicy(Qt::NoFocus);
    Step1Image->setAutoFillBackground(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    // Called from this constructor and not from the base class one, because during base
    // construction a virtual call would not yet reach this class's override.
    retranslateUi();
    ApplyFrame();
    // A widget has one style sheet of its own, and setting it replaces the previous one. Doing
    // this after DressDialogButton and ApplyFrame makes the image style the one that stays.
    // Without an imageStyle property the string is empty and the button's own sheet is cleared.
    OkButton->setStyleSheet(OkButton->property("imageStyle").toString());
    // The address is set here and not in retranslateUi(), so calling that method again leaves it
    // unchanged.
    SupportLinkButton->setText(AppPlistText(Key("EmailToSupport_")));
    RecoveryModeButton->setStyleSheet(QStringLiteral("QPushButton:pressed{border:none;}"));
    SupportLinkButton->setStyleSheet(QStringLiteral("QPushButton:pressed{border:none;}"));
    connect(RecoveryModeButton, &QPushButton::clicked, this, &T2M1RecoveryModeInfo::RecoveryModeStep);
    connect(SupportLinkButton, &QPushButton::clicked, this, &T2M1RecoveryModeInfo::EmailTechSupport);
    ApplyLayouts();
    // The lead-in sentence runs into the link button beside it, so the two are hidden together;
    // hiding one alone would leave half a sentence or a link without a subject. The support line
    // below stays visible.
    if (pApp.m_bChinese) {
        RecoveryModeButton->hide();
        InfoLabelText_3->hide();
    }
    MoveCenter();
}

// Looks the link up on each click, so it follows the interface language in force at that moment.
void T2M1RecoveryModeInfo::RecoveryModeStep()
{
    OpenLinkText(AppPlistText(Key("M1RecoveryModeLink_")));
}

void T2M1RecoveryModeInfo::EmailTechSupport()
{
    // Uses the same entry that supplied the button's text. TolerantMode lets QUrl repair small
    // faults in the text, such as a stray space, where strict parsing would reject the address.
    OpenLink(QUrl(QStringLiteral("mailto:") + AppPlistText(Key("EmailToSupport_")), QUrl::TolerantMode));
}

// Most rectangles vary by language because translated texts need different heights. The English
// column shows the stacking: the steps start at 120 and are 81 high, ending at 201; the picture
// runs from 210 to 410; the second line follows at 424. Raising one height means checking the
// start of the next block for that language.
DialogGeometry T2M1RecoveryModeInfo::GeometryFor(LanguageType language) const
{
    // Rows by language: English, German, French, Italian, Spanish, Japanese, Chinese.
    static const int kLineY[LanguageCount] = {60, 60, 60, 60, 60, 55, 60};
    static const QRect kIntro[LanguageCount] = {{17, 70, 864, 38}, {17, 65, 864, 55}, {17, 70, 864, 49},
                                                {17, 70, 864, 50}, {17, 70, 864, 50}, {17, 60, 864, 65},
                                                {17, 70, 864, 50}};
    static const int kStepY[LanguageCount] = {120, 127, 125, 130, 130, 125, 123};
    static const int kStepHeight[LanguageCount] = {81, 88, 81, 81, 81, 90, 85};
    // The third column has its own heights because it holds the longest instruction, the Terminal
    // command; Japanese needs 110 there against 90 for its neighbours.
    static const int kStep3Height[LanguageCount] = {81, 88, 90, 81, 91, 110, 85};
    static const int kImageY[LanguageCount] = {210, 225, 225, 220, 224, 230, 215};
    static const int kLine2Y[LanguageCount] = {424, 431, 430, 430, 432, 430, 424};
    static const QRect kWebLead[LanguageCount] = {{15, 470, 320, 20}, {15, 470, 320, 25}, {15, 470, 320, 25},
                                                  {15, 470, 320, 25}, {15, 470, 320, 20}, {15, 470, 320, 20},
                                                  {15, 470, 270, 20}};
    static const QRect kWebLink[LanguageCount] = {{340, 460, 85, 32}, {340, 460, 90, 32}, {340, 460, 85, 32},
                                                  {340, 460, 85, 32}, {340, 460, 110, 32}, {340, 460, 120, 32},
                                                  {280, 464, 128, 32}};
    static const QRect kSupportLead[LanguageCount] = {{15, 501, 377, 20}, {15, 501, 377, 30}, {15, 501, 377, 30},
                                                      {15, 501, 377, 30}, {15, 501, 377, 35}, {15, 501, 380, 40},
                                                      {15, 501, 270, 20}};
    // Used as a direct index into the tables without a range check, so the value must lie from 0
    // to LanguageCount - 1 and the enumerators must follow the row order given above.
    const int l = language;
    // A missing or non-numeric entry becomes 0 through toInt() and falls back to the default, as
    // does a negative one. A stored 220 gives a link 220 wide in every language; with nothing
    // stored it is 150 for Chinese and 195 otherwise.
    const int stored = AppPlistText(QStringLiteral("SupportWidth")).toInt();
    const int supportWidth = stored > 0 ? stored : (language == LanguageChinese ? 150 : 195);
    // The Chinese lead-in is 270 wide where the others have at least 377, so its link starts
    // further left, at 280 and not 380.
    const QRect support = language == LanguageChinese ? QRect(280, 494, supportWidth, 32) : QRect(380, 492, supportWidth, 32);
    return MakeGeometry(900, 590, {
        {65, 11, 780, 35}, {0, 30, 900, 560}, {15, 11, 35, 35}, {15, 438, 541, 20}, kWebLead[l], kSupportLead[l],
        kIntro[l], {15, kLineY[l], 869, 1}, {15, kLine2Y[l], 869, 1}, {769, 490, 118, 45}, kWebLink[l],
        {15, kStepY[l], 260, kStepHeight[l]}, {10, kImageY[l], 885, 200}, {320, kStepY[l], 260, kStepHeight[l]},
        {623, kStepY[l], 260, kStep3Height[l]}, support, {0, 0, 900, 30},
    });
}

// Same order as the list in GeometryFor, 17 entries in both. InfoLabelText comes first and the
// frame second, unlike the other two dialogs, so entries cannot be copied between them by
// position.
QList<QWidget*> T2M1RecoveryModeInfo::PlacedWidgets() const
{
    return {InfoLabelText, m_pBackgroundFrame, InfoLabel, InfoLabelText_2, InfoLabelText_3, InfoLabelText_4,
            InfoLabelText_5, LineLabel, LineLabel_2, OkButton, RecoveryModeButton, Step1Desc, Step1Image,
            Step2Desc, Step3Desc, SupportLinkButton, m_pTitleLabel};
}

// The widget names run one behind the visible numbering: InfoLabelText_5 holds Step 1 across the
// full width, and Step1Desc to Step3Desc hold Steps 2 to 4 in the three columns.
void T2M1RecoveryModeInfo::retranslateUi()
{
    OkButton->setText(Translated("OK"));
    RecoveryModeButton->setText(Translated("Click here"));
    InfoLabelText->setText(QStringLiteral("<span style=\"color:#ffffff;\">%1</span>").arg(
        Translated("You need to disable the \u2018System Integrity Protection (SIP)\u2019 to perform the selected "
                   "action. Follow the below listed steps to disable SIP.").toHtmlEscaped()));
    InfoLabelText_5->setText(Step(Translated("Step 1"), Translated(
        "To enter recovery mode, shutdown your Mac and then press and hold the power button. Release the button once "
        "it says 'Loading startup options.'").toHtmlEscaped()));
    Step1Desc->setText(Step(Translated("Step 2"), Translated(
        "You will see two options: Your macOS HD and Options. Select Options, click Continue.").toHtmlEscaped()));
    Step2Desc->setText(Step(Translated("Step 3"), Translated("Open Terminal from Utilities menu.").toHtmlEscaped()));
    // Passed on without escaping because the sentence contains bold tags. A translation has to
    // keep them as valid markup and write any other "<" or "&" as an entity.
    Step3Desc->setText(Step(Translated("Step 4"), Translated(
        "Type '<b>csrutil disable</b>' and press return. The type 'y' and hit return. Now enter your password and hit "
        "return again.")));
    InfoLabelText_2->setText(QStringLiteral("<b>%1</b>").arg(
        Translated("Please use your Phone to take picture of the steps shown above.").toHtmlEscaped()));
    InfoLabelText_3->setText(Translated("To learn more about working with macOS with SIP enabled,"));
    InfoLabelText_4->setText(Translated("If you have any other query you can contact our Technical Support at"));
}

// --- deep-scan offer ----------------------------------------------------

T2M1MessageDialog::T2M1MessageDialog(unsigned char chipKind, QWidget* parent)
    : FramelessDialog("T2M1MessageDlg", "Deep Scan", parent),
      PixmapLabel(Plain(m_pBackgroundFrame, "PixmapLabel")),
      CancelButton(GuidanceButton(m_pBackgroundFrame, "CancelButton", QStringLiteral(":/images/Resources/img_NotActiveSmall.png"))),
      EnableExtensionButton(GuidanceButton(m_pBackgroundFrame, "EnableExtensionButton",
                                           QStringLiteral(":/images/Resources/img_ActiveMedium.png"))),
      EnableExtensionLabel(GuidanceText(m_pBackgroundFrame, "EnableExtensionLabel", 14)),
      DisableSIPButton(GuidanceButton(m_pBackgroundFrame, "DisableSIPButton",
                                      QStringLiteral(":/images/Resources/img_ActiveMedium.png"))),
      DisableSIPLabel(GuidanceText(m_pBackgroundFrame, "DisableSIPLabel", 14)),
      m_nVariant(chipKind)
{
    // Cancel is treated like the two action buttons here, including the connection to accept().
    for (QPushButton* button : {CancelButton, EnableExtensionButton, DisableSIPButton}) {
        DressDialogButton(button, 13);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, &QDialog::accept);
    }
    for (QLabel* label : {EnableExtensionLabel, DisableSIPLabel})
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    retranslateUi();
    ApplyFrame();
    for (QPushButton* button : {CancelButton, EnableExtensionButton, DisableSIPButton})
        button->setStyleSheet(button->property("imageStyle").toString());
    PixmapLabel->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_Information.png")));
    ApplyLayouts();
    MoveCenter();
    // Chip kind 32 gets the extension offer; any other value, 16 among them, gets the SIP
    // instructions. The two pairs share their rectangles, so exactly one pair may be visible or
    // the texts would lie on top of each other.
    const bool extension = chipKind == 32;
    EnableExtensionButton->setVisible(extension);
    EnableExtensionLabel->setVisible(extension);
    DisableSIPButton->setVisible(!extension);
    DisableSIPLabel->setVisible(!extension);
}

DialogGeometry T2M1MessageDialog::GeometryFor(LanguageType language) const
{
    // The button keeps its right edge at 370, ten pixels before Cancel at 380, and grows to the
    // left for longer words: 220 + 150, 200 + 170 for French and 210 + 160 for Spanish.
    QRect variant(220, 150, 150, 20);
    if (language == LanguageFrench)
        variant = QRect(200, 150, 170, 20);
    else if (language == LanguageSpanish)
        variant = QRect(210, 150, 160, 20);
    const QRect text(100, 10, 391, 121);
    // The variant and text rectangles are each listed twice, once for either pair of widgets in
    // PlacedWidgets().
    return MakeGeometry(520, 230, {{0, 30, 520, 200}, {0, 0, 520, 30}, {380, 150, 131, 20}, variant, variant,
                                   {24, 30, 66, 66}, text, text});
}

QList<QWidget*> T2M1MessageDialog::PlacedWidgets() const
{
    return {m_pBackgroundFrame, m_pTitleLabel, CancelButton, DisableSIPButton, EnableExtensionButton,
            PixmapLabel, DisableSIPLabel, EnableExtensionLabel};
}

void T2M1MessageDialog::retranslateUi()
{
    // One template for both texts; arg() returns a new string, so the template can be filled
    // twice. Its point sizes of 18 and 13 take precedence over the 14 points given to the labels.
    const QString offer = QStringLiteral("<p style=\"font-size:18pt; color:#ffffff;\">%1</p>"
                                         "<p style=\"font-size:13pt; color:#ffffff;\">%2</p>");
    CancelButton->setText(Translated("Cancel"));
    EnableExtensionButton->setText(Translated("Enable Extension"));
    DisableSIPButton->setText(Translated("How to disable SIP"));
    EnableExtensionLabel->setText(offer.arg(Translated("Deep Scan may find more data!").toHtmlEscaped(),
        Translated("You need to load an Apple verified Kernel Extension (KEXT) to run the 'Deep Scan'. This KEXT is "
                   "digitally signed by Zuderaz and is completely safe.").toHtmlEscaped()));
    DisableSIPLabel->setText(offer.arg(Translated("Deep Scan may find more data!").toHtmlEscaped(),
        Translated("To run the 'Deep Scan' you need to disable the System Integrity Protection (SIP) and then rescan "
                   "the drive.").toHtmlEscaped()));
}

// --- full disk access ---------------------------------------------------

T2M1FullDiskAccessDialog::T2M1FullDiskAccessDialog(QWidget* parent)
    : FramelessDialog("T2M1FullDiskAccessDlg", "Assign Full Disk Access", parent),
      FullDiskPixmapLabel(Plain(m_pBackgroundFrame, "FullDiskPixmapLabel")),
      OKButton(GuidanceButton(m_pBackgroundFrame, "OKButton", QStringLiteral(":/images/Resources/img_ActiveMedium.png"))),
      LineLabel(ScaledPicture(m_pBackgroundFrame, "LineLabel", QStringLiteral(":/images/SIP/img_Seperator.png"))),
      AssignFullDiskLabel(GuidanceText(m_pBackgroundFrame, "AssignFullDiskLabel", 13)),
      OpenSecurityButton(GuidanceButton(m_pBackgroundFrame, "OpenSecurityButton",
                                        QStringLiteral(":/images/SIP/T2M1/img_ButtonStrip.png"), false)),
      Step1DescLabel(GuidanceText(m_pBackgroundFrame, "Step1DescLabel", 13)),
      Step2DescLabel(GuidanceText(m_pBackgroundFrame, "Step2DescLabel", 13)),
      Step3DescDataLabel(GuidanceText(m_pBackgroundFrame, "Step3DescDataLabel", 13)),
      Step4DescLabel(GuidanceText(m_pBackgroundFrame, "Step4DescLabel", 13)),
      Step1Label(GuidanceText(m_pBackgroundFrame, "Step1Label", 13)),
      Step2Label(GuidanceText(m_pBackgroundFrame, "Step2Label", 13)),
      Step3Label(GuidanceText(m_pBackgroundFrame, "Step3Label", 13)),
      Step4Label(GuidanceText(m_pBackgroundFrame, "Step4Label", 13)),
      HelpButton(GuidanceButton(m_pBackgroundFrame, "HelpButton", QStringLiteral(":/images/SIP/T2M1/img_help.png"))),
      Step3DescPhotoLabel(GuidanceText(m_pBackgroundFrame, "Step3DescPhotoLabel", 13))
{
    // The picture label does not scale its contents, so the picture keeps its own size and is
    // centred in the label's rectangle.
    FullDiskPixmapLabel->setAlignment(Qt::AlignCenter);
    OpenSecurityButton->setFont(QFont(QStringLiteral("Helvetica Neue"), 14));
    OpenSecurityButton->setCursor(Qt::PointingHandCursor);
    // OK is a checkable button, and a click changes the checked state before clicked() is sent.
    // RunGate relies on this to tell OK from a dialog that was closed in another way. The security
    // button is created as not checkable and leaves the dialog open.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    retranslateUi();
    ApplyFrame();
    // Edition 32 gets the photo picture and wording, edition 16 the data ones. The two versions of
    // step 3 occupy the same rectangle, so one is hidden whenever the other is shown. The help
    // button is left out for Chinese.
    if (pApp.m_nEdition == 32 || pApp.m_nEdition == 16) {
        const bool photo = pApp.m_nEdition == 32;
        FullDiskPixmapLabel->setPixmap(QPixmap(GuidancePictureFolder(QStringLiteral(":/images/SIP/T2M1/"))
                                               + (photo ? QStringLiteral("img_PhotoFullDiskAccess.png")
                                                        : QStringLiteral("img_FullDiskAccess.png"))));
        Step3DescPhotoLabel->setVisible(photo);
        Step3DescDataLabel->setVisible(!photo);
        HelpButton->setVisible(!pApp.m_bChinese);
    }
    for (QPushButton* button : {OKButton, OpenSecurityButton, HelpButton})
        button->setStyleSheet(button->property("imageStyle").toString());
    ApplyLayouts();
    MoveCenter();
    connect(OpenSecurityButton, &QPushButton::clicked, this, &T2M1FullDiskAccessDialog::OpenSecurityPreferences);
    connect(HelpButton, &QPushButton::clicked, this, &T2M1FullDiskAccessDialog::OpenHelp);
}

// The result of the run is not used, so a failure to open the pane changes nothing in the dialog
// and the written steps still apply.
void T2M1FullDiskAccessDialog::OpenSecurityPreferences()
{
    // The preference pane has no Linux counterpart: the runner's "open" answers
    // that it is not available, and the dialog stays as it is.
    ToolRunner::Run(QStringLiteral("open"), {QStringLiteral("-b"), QStringLiteral("com.apple.systempreferences"),
                                            QStringLiteral("/System/Library/PreferencePanes/Security.prefPane")});
}

void T2M1FullDiskAccessDialog::OpenHelp()
{
    OpenHelpPage(QStringLiteral("Assign_Full_Disk_Access.htm"));
}

// A taller heading pushes down what follows it. In English the heading ends at 141 and the button
// starts at 160; in Japanese the heading ends at 180 and the button covers 185 to 207, so the
// steps also move, from 210 to 230. The default case serves the languages not named, with room for
// a longer heading.
DialogGeometry T2M1FullDiskAccessDialog::GeometryFor(LanguageType language) const
{
    QRect heading(503, 50, 371, 91), open(560, 160, 231, 22);
    int firstStep = 210;
    switch (language) {
    case LanguageGerman: heading = QRect(503, 50, 371, 105); open = QRect(560, 170, 231, 22); break;
    case LanguageJapanese: heading = QRect(503, 40, 371, 140); open = QRect(560, 185, 231, 22); firstStep = 230; break;
    case LanguageEnglish: break;
    default: heading = QRect(503, 50, 371, 110); open = QRect(560, 175, 231, 22); break;
    }
    // Both lambdas copy firstStep when they are created, so they have to stay below the switch
    // that may change it. Steps count from 0 and are 60 apart: text(3) starts at 210 + 180 = 390
    // and ends at 451, or at 471 in Japanese, still above the OK button at 520.
    auto text = [firstStep](int step) { return QRect(550, firstStep + 60 * step, 301, 61); };
    auto number = [firstStep](int step) { return QRect(510, firstStep + 60 * step, 21, 61); };
    return MakeGeometry(900, 602, {{0, 30, 900, 602}, {0, 0, 900, 30}, heading, {773, 520, 101, 20},
                                   {40, 65, 404, 373}, {471, 65, 1, 400}, open, {860, 9, 26, 26}, text(0), number(0),
                                   text(1), number(1), text(2), text(2), number(2), text(3), number(3)});
}

// The data and photo labels stand side by side here to match the two text(2) entries in
// GeometryFor; from step 1 on, the description comes before its number.
QList<QWidget*> T2M1FullDiskAccessDialog::PlacedWidgets() const
{
    return {m_pBackgroundFrame, m_pTitleLabel, AssignFullDiskLabel, OKButton, FullDiskPixmapLabel, LineLabel,
            OpenSecurityButton, HelpButton, Step1DescLabel, Step1Label, Step2DescLabel, Step2Label,
            Step3DescDataLabel, Step3DescPhotoLabel, Step3Label, Step4DescLabel, Step4Label};
}

void T2M1FullDiskAccessDialog::retranslateUi()
{
    OKButton->setText(Translated("OK"));
    OpenSecurityButton->setText(Translated("Open Security and Privacy"));
    // These two strings are placed inside markup and are therefore escaped first; the step texts
    // below carry no markup and are set directly.
    AssignFullDiskLabel->setText(QStringLiteral("<p style=\"font-size:24pt; font-weight:600; color:#ffffff;\">%1</p>"
                                                "<p style=\"color:#ffffff;\">%2</p>")
        .arg(Translated("Assign Full Disk Access").toHtmlEscaped(),
             Translated("To recover your lost data, you need to assign full disk access.").toHtmlEscaped()));
    Step1DescLabel->setText(Translated("Go to 'Privacy' tab in the 'Security & Privacy' window."));
    Step2DescLabel->setText(Translated("Click the Lock icon and enter your administrator password."));
    // Both wordings of step 3 are filled in whatever the edition, since visibility is decided in
    // the constructor; a later call of this method does not bring the hidden one back.
    Step3DescDataLabel->setText(Translated("Go to 'Full Disk Access' and mark 'ZuderazDovaRevezazi'."));
    Step3DescPhotoLabel->setText(Translated("Go to 'Full Disk Access' and mark 'ZuderazVovirUdarorud'."));
    Step4DescLabel->setText(Translated("Restart the app to let the changes take effect."));
    Step1Label->setText(QStringLiteral("1."));
    Step2Label->setText(QStringLiteral("2."));
    Step3Label->setText(QStringLiteral("3."));
    Step4Label->setText(QStringLiteral("4."));
}
