/*
 * Builds the three dialogs that lead a person through allowing the extension: approval, pending
 * and a short notice. Each constructor creates its widgets on m_pBackgroundFrame, sets the texts,
 * calls ApplyFrame, adds button images and pictures, and ends with ApplyLayouts and MoveCenter.
 * Positions are fixed per language: GeometryFor lists rectangles and PlacedWidgets lists widgets
 * in the same order, so the two must change together. Small helpers give the labels and buttons of
 * all three dialogs a common look.
 */
#include "recovery/permissions/KextDialogs.h"

#include "recovery/permissions/KextStager.h"
#include "recovery/widgets/InterfaceLanguage.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

namespace {

// The medium image goes to buttons that carry the person forward, the small one to those that
// close or cancel.
const char* const kActiveMedium = ":/images/Resources/img_ActiveMedium.png";
const char* const kNotActiveSmall = ":/images/Resources/img_NotActiveSmall.png";
const char* const kHintStyle = "QLabel{border-radius: 8px;color:rgb(0, 0, 0);background-color: rgb(255, 255, 183);}";

// The text is escaped before it goes into the span, so an ampersand or angle bracket in a
// translation shows as typed and cannot break the markup. Markup passed in would therefore show as
// text.
QString White(const QString& text)
{
    return QStringLiteral("<span style=\"color:#ffffff;\">%1</span>").arg(text.toHtmlEscaped());
}

// The colour in the span overrides the label's palette, which lets step titles be blue on labels
// that GuidanceText made white.
QString StepTitle(const QString& text)
{
    return QStringLiteral("<span style=\"color:#3cafff;\">%1</span>").arg(text.toHtmlEscaped());
}

QLabel* Picture(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QLabel* Separator(QWidget* parent)
{
    auto* label = Picture(parent, "LineLabel");
    label->setScaledContents(true);
    label->setPixmap(QPixmap(QStringLiteral(":/images/SIP/img_Seperator.png")));
    return label;
}

QLabel* Hint(QWidget* parent)
{
    auto* label = GuidanceText(parent, "HintLabel");
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    // The style sheet's black text takes over from the white that GuidanceText sets, which would
    // hardly be readable on the pale yellow background.
    label->setStyleSheet(QLatin1String(kHintStyle));
    return label;
}

} // namespace

QLabel* GuidanceText(QWidget* parent, const char* name, int points)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    DressWhiteText(label, points);
    // The palette is copied after DressWhiteText and only its Disabled text colour is changed, so
    // whatever that call set for the other states is kept.
    QPalette palette = label->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    label->setPalette(palette);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

QLabel* StepNumber(QWidget* parent, const char* name)
{
    auto* label = GuidanceText(parent, name);
    // Replaces the left alignment from GuidanceText, so step titles of different lengths stay
    // centred in their column.
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return label;
}

QPushButton* GuidanceButton(QWidget* parent, const char* name, const QString& image, bool checkable)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    DressDialogButton(button, 13);
    QPalette palette = button->palette();
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(148, 148, 148));
    button->setPalette(palette);
    button->setCheckable(checkable);
    // The image style is only stored here. A button shows it once its dialog's constructor has
    // read the property back and passed it to setStyleSheet, so a button added to a dialog needs
    // that step too.
    button->setProperty("imageStyle", ButtonImageStyle(image));
    return button;
}

QString GuidancePictureFolder(const QString& base)
{
    // The base must end in a slash, and so does the result: with a language code xx,
    // ":/images/SIP/" becomes ":/images/SIP/xx/", ready for a file name.
    return base + LanguageCode(GeometryLanguage()) + QLatin1Char('/');
}

// --- approval -----------------------------------------------------------

AllowKEXTLoadDialog::AllowKEXTLoadDialog(QWidget* parent)
    : FramelessDialog("AllowKEXTLoadDlg", "Allow Extension", parent),
      ExtensionBlockedLabel(Picture(m_pBackgroundFrame, "ExtensionBlockedLabel")),
      SecurityAllowedLabel(Picture(m_pBackgroundFrame, "SecurityAllowedLabel")),
      CloseButton(GuidanceButton(m_pBackgroundFrame, "CloseButton", QLatin1String(kNotActiveSmall))),
      FinishedButton(GuidanceButton(m_pBackgroundFrame, "FinishedButton", QLatin1String(kActiveMedium))),
      Fig1Label(GuidanceText(m_pBackgroundFrame, "Fig1Label", 12)),
      Fig2Label(GuidanceText(m_pBackgroundFrame, "Fig2Label", 12)),
      LineLabel(Separator(m_pBackgroundFrame)),
      Step1DescLabel(GuidanceText(m_pBackgroundFrame, "Step1DescLabel")),
      Step2DescLabel(GuidanceText(m_pBackgroundFrame, "Step2DescLabel")),
      Step3DescLabel(GuidanceText(m_pBackgroundFrame, "Step3DescLabel")),
      NextButton(GuidanceButton(m_pBackgroundFrame, "NextButton", QLatin1String(kActiveMedium))),
      Step1Label(StepNumber(m_pBackgroundFrame, "Step1Label")),
      Step2Label(StepNumber(m_pBackgroundFrame, "Step2Label")),
      Step3Label(StepNumber(m_pBackgroundFrame, "Step3Label")),
      HintLabel(Hint(m_pBackgroundFrame)),
      MovieLabel(Picture(m_pBackgroundFrame, "MovieLabel")),
      LoadingLabel(GuidanceText(m_pBackgroundFrame, "LoadingLabel", 14)),
      m_bHigherOS(IsHigherOS())
{
    ExtensionBlockedLabel->setAlignment(Qt::AlignCenter);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    retranslateUi();
    ApplyFrame();
    const QString folder = GuidancePictureFolder(QStringLiteral(":/images/SIP/"));
    // The same m_bHigherOS picks the picture here and its rectangle in GeometryFor (189 or 129
    // high), so the two choices have to stay in step.
    ExtensionBlockedLabel->setPixmap(QPixmap(folder + (m_bHigherOS ? QStringLiteral("img_BigSurBlocked.png")
                                                                    : QStringLiteral("img_Blocked.png"))));
    SecurityAllowedLabel->setPixmap(QPixmap(folder + QStringLiteral("img_Allow.png")));
    for (QPushButton* button : {NextButton, FinishedButton, CloseButton})
        button->setStyleSheet(button->property("imageStyle").toString());
    connect(NextButton, &QPushButton::clicked, this, &AllowKEXTLoadDialog::OnNext);
    ApplyLayouts();
    MoveCenter();
}

void AllowKEXTLoadDialog::OnNext()
{
    // Staging is done within this call; with both buttons disabled, neither a second Next nor
    // Close can be pressed until it returns.
    CloseButton->setEnabled(false);
    NextButton->setEnabled(false);
    StageKernelExtension();
    CloseButton->setEnabled(true);
    NextButton->setEnabled(true);
    HintLabel->show();
    // Next and Finished share the rectangle at 780, 500, so one has to be hidden when the other is
    // shown.
    NextButton->hide();
    FinishedButton->show();
}

DialogGeometry AllowKEXTLoadDialog::GeometryFor(LanguageType language) const
{
    // The newer picture is 60 taller, which moves everything in the left column. Its bottom is 10
    // + 189 = 199 with the caption at 205, and the second picture starts at 228; otherwise the
    // bottom is 20 + 129 = 149, the caption is at 156 and the second picture at 190.
    const bool higher = m_bHigherOS;
    const bool italian = language == LanguageItalian;
    const bool eastern = language == LanguageJapanese || language == LanguageChinese;
    // Indexed by the LanguageType value, so the entries must follow the order of that enum. A
    // language added without an entry here would get height 0 and an invisible first step.
    static const int kStep1Height[LanguageCount] = {101, 110, 125, 130, 120, 150, 135};
    const int stepY2 = language == LanguageEnglish ? 215 : 210;
    // Each row has to start below the text above it. Japanese needs 110 for step 2, which ends at
    // 210 + 110 = 320, so its step 3 starts at 325 instead of 320.
    const int stepY3 = language == LanguageEnglish ? 340 : language == LanguageJapanese ? 325 : 320;
    int step3DescHeight = 61;
    if (language == LanguageEnglish)
        step3DescHeight = 51;
    else if (language == LanguageFrench)
        step3DescHeight = 71;
    const int descX = italian ? 500 : 495;
    // A template at y 0, moved down to each row, so a step title always lines up with its
    // description. The Italian column is wider: 410 + 85 = 495 with the text at 500, against 420 +
    // 71 = 491 and 495 elsewhere.
    const QRect numberAt(italian ? 410 : 420, 0, italian ? 85 : 71, 32);
    // The rectangles carry no names; position alone ties them to PlacedWidgets. The third, at 670,
    // 500, belongs to CloseButton, the third widget there. An entry added to one list only would
    // shift every later widget to its neighbour's place.
    return MakeGeometry(900, 573, {
        {0, 30, 900, 544}, {0, 0, 900, 30}, {670, 500, 101, 20},
        higher ? QRect(30, 10, 353, 189) : QRect(30, 20, 353, 129),
        higher ? QRect(170, 205, 59, 16) : QRect(170, 156, 59, 16),
        higher ? QRect(170, 514, 59, 16) : QRect(170, 479, 59, 16),
        {780, 500, 101, 20},
        {italian ? 405 : 410, 28, 1, 436},
        {780, 500, 101, 20},
        higher ? QRect(30, 228, 353, 279) : QRect(30, 190, 353, 279),
        {descX, 50, 390, kStep1Height[language]},
        numberAt.translated(0, 50),
        {descX, stepY2, 390, language == LanguageFrench ? 71 : language == LanguageJapanese ? 110 : 61},
        numberAt.translated(0, stepY2),
        {descX, stepY3, 390, step3DescHeight},
        numberAt.translated(0, stepY3),
        eastern ? QRect(495, 400, 398, 41) : QRect(420, 420, 466, 50),
        language == LanguageSpanish || eastern ? QRect(444, 400, 41, 41) : QRect(444, 420, 41, 41),
        eastern ? QRect(495, 400, 398, 41) : language == LanguageGerman ? QRect(495, 400, 390, 50) : QRect(495, 420, 390, 50),
    });
}

QList<QWidget*> AllowKEXTLoadDialog::PlacedWidgets() const
{
    return {m_pBackgroundFrame, m_pTitleLabel, CloseButton, ExtensionBlockedLabel, Fig1Label, Fig2Label,
            FinishedButton, LineLabel, NextButton, SecurityAllowedLabel, Step1DescLabel, Step1Label,
            Step2DescLabel, Step2Label, Step3DescLabel, Step3Label, HintLabel, MovieLabel, LoadingLabel};
}

void AllowKEXTLoadDialog::retranslateUi()
{
    CloseButton->setText(Translated("Close"));
    FinishedButton->setText(Translated("Continue"));
    NextButton->setText(Translated("Next"));
    Fig1Label->setText(White(Translated("Fig. 1")));
    Fig2Label->setText(White(Translated("Fig. 2")));
    // The paragraph tags stay outside White, which would escape them. Passing both texts to one
    // arg call fills the places in a single pass, so a percent sign and digit in the first
    // translation is not taken for a place.
    Step1DescLabel->setText(QStringLiteral("<p>%1</p><p>%2</p>").arg(
        White(Translated("Click 'Next' at the bottom of this screen and 'System Extension Blocked' dialog will appear (Fig. 1).")),
        White(Translated("Click 'Open Security Preferences' on 'System Extension Blocked' dialog."))));
    Step2DescLabel->setText(White(Translated(
        "On the 'Security Preferences' dialog, click on the 'Lock' icon (Fig. 2). It will ask for your system password to unlock.")));
    Step3DescLabel->setText(White(Translated("Click 'Allow' to load the signed extension.")));
    Step1Label->setText(StepTitle(Translated("Step 1")));
    Step2Label->setText(StepTitle(Translated("Step 2")));
    Step3Label->setText(StepTitle(Translated("Step 3")));
    // Set without White, since a white span would override the black text of the hint's style
    // sheet.
    HintLabel->setText(Translated("Once you have performed above steps to load the extension, click \u2018Continue\u2019 "
                                  "button to recover your lost data."));
    LoadingLabel->setText(Translated("Updating disk information. please wait... "));
}

// --- pending ------------------------------------------------------------

AllowKEXTPendingDialog::AllowKEXTPendingDialog(QWidget* parent)
    : FramelessDialog("AllowKEXTPendingDlg", "Allow Extension", parent),
      Fig1Pixmap(Picture(m_pBackgroundFrame, "Fig1Pixmap")),
      Fig2Pixmap(Picture(m_pBackgroundFrame, "Fig2Pixmap")),
      Fig3Pixmap(Picture(m_pBackgroundFrame, "Fig3Pixmap")),
      FinishedButton(GuidanceButton(m_pBackgroundFrame, "FinishedButton", QLatin1String(kActiveMedium))),
      Fig1Label(GuidanceText(m_pBackgroundFrame, "Fig1Label", 12)),
      Fig2Label(GuidanceText(m_pBackgroundFrame, "Fig2Label", 12)),
      Fig3Label(GuidanceText(m_pBackgroundFrame, "Fig3Label", 12)),
      LineLabel(Separator(m_pBackgroundFrame)),
      Step1DescLabel(GuidanceText(m_pBackgroundFrame, "Step1DescLabel")),
      Step2DescLabel(GuidanceText(m_pBackgroundFrame, "Step2DescLabel")),
      Step3DescLabel(GuidanceText(m_pBackgroundFrame, "Step3DescLabel")),
      Step4DescLabel(GuidanceText(m_pBackgroundFrame, "Step4DescLabel")),
      Step1Label(StepNumber(m_pBackgroundFrame, "Step1Label")),
      Step2Label(StepNumber(m_pBackgroundFrame, "Step2Label")),
      Step3Label(StepNumber(m_pBackgroundFrame, "Step3Label")),
      Step4Label(StepNumber(m_pBackgroundFrame, "Step4Label")),
      HintLabel(Hint(m_pBackgroundFrame)),
      CancelButton(GuidanceButton(m_pBackgroundFrame, "CancelButton", QLatin1String(kNotActiveSmall))),
      MovieLabel(Picture(m_pBackgroundFrame, "MovieLabel")),
      LoadingLabel(GuidanceText(m_pBackgroundFrame, "LoadingLabel"))
{
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    retranslateUi();
    ApplyFrame();
    FinishedButton->setStyleSheet(FinishedButton->property("imageStyle").toString());
    CancelButton->setStyleSheet(CancelButton->property("imageStyle").toString());
    // The folder follows the language at construction. The pictures are loaded only here;
    // retranslateUi changes texts alone.
    const QString folder = GuidancePictureFolder(QStringLiteral(":/images/SIP/"));
    Fig1Pixmap->setPixmap(QPixmap(folder + QStringLiteral("img_Pref.png")));
    Fig2Pixmap->setPixmap(QPixmap(folder + QStringLiteral("img_SecurityPos.png")));
    Fig3Pixmap->setPixmap(QPixmap(folder + QStringLiteral("img_AllowPending.png")));
    ApplyLayouts();
    MoveCenter();
}

DialogGeometry AllowKEXTPendingDialog::GeometryFor(LanguageType language) const
{
    const bool english = language == LanguageEnglish;
    const bool italian = language == LanguageItalian;
    const bool eastern = language == LanguageJapanese || language == LanguageChinese;
    // Keeps a gap beside the wider Italian titles: 415 + 82 = 497 with the text at 503, against
    // 491 and 495 in the other languages.
    const int descX = italian ? 503 : 495;
    const QRect numberAt(italian ? 415 : 420, 0, italian ? 82 : 71, 32);
    // Rows outside English start higher because their last text is taller: 350 + 71 = 421 still
    // ends above the hint at 425. The English one ends at 365 + 51 = 416.
    const int y2 = english ? 150 : 140, y3 = english ? 252 : 240, y4 = english ? 365 : 350;
    const int desc3Height = language == LanguageGerman || language == LanguageFrench ? 71 : 61;
    // The movie sits left of the loading text, 440 + 41 = 481 against 495. Both lie within the
    // hint's area or its row, so the hint and this pair are meant to be visible in turn, not
    // together.
    const QRect movie = eastern ? QRect(440, 430, 41, 41)
                        : italian || language == LanguageSpanish ? QRect(440, 420, 41, 41) : QRect(440, 425, 41, 41);
    const QRect loading = eastern ? QRect(495, 430, 398, 41) : italian ? QRect(495, 420, 390, 50) : QRect(495, 425, 390, 50);
    return MakeGeometry(900, 573, {
        {0, 30, 900, 544}, {180, 95, 59, 16}, {30, 12, 353, 80}, {180, 205, 59, 16}, {30, 119, 353, 82},
        {180, 512, 59, 16}, {30, 227, 353, 279}, {410, 15, 1, 500}, {780, 500, 101, 20},
        {descX, 30, 390, english ? 61 : 71}, numberAt.translated(0, 30),
        {descX, y2, 390, english ? 51 : 61}, numberAt.translated(0, y2),
        {descX, y3, 390, english ? 61 : desc3Height}, numberAt.translated(0, y3),
        {descX, y4, 390, english ? 51 : 71}, numberAt.translated(0, y4),
        {0, 0, 900, 30},
        eastern ? QRect(495, 430, 398, 41) : QRect(420, 425, 466, 50),
        {670, 500, 101, 20}, movie, loading,
    });
}

QList<QWidget*> AllowKEXTPendingDialog::PlacedWidgets() const
{
    // The order is this dialog's own: captions come before their pictures and the title follows
    // the steps, so neither list can be copied from the approval dialog.
    return {m_pBackgroundFrame, Fig1Label, Fig1Pixmap, Fig2Label, Fig2Pixmap, Fig3Label, Fig3Pixmap, LineLabel,
            FinishedButton, Step1DescLabel, Step1Label, Step2DescLabel, Step2Label, Step3DescLabel, Step3Label,
            Step4DescLabel, Step4Label, m_pTitleLabel, HintLabel, CancelButton, MovieLabel, LoadingLabel};
}

void AllowKEXTPendingDialog::retranslateUi()
{
    FinishedButton->setText(Translated("Continue"));
    CancelButton->setText(Translated("Close"));
    Fig1Label->setText(White(Translated("Fig. 1")));
    Fig2Label->setText(White(Translated("Fig. 2")));
    Fig3Label->setText(White(Translated("Fig. 3")));
    Step1DescLabel->setText(White(Translated("Click on the 'Apple' icon and select 'System Preferences'option from the "
                                             "drop-down menu, as displayed in Fig. 1.")));
    Step2DescLabel->setText(White(Translated("Click the option 'Security & Privacy' from the 'System Preferences' dialog, "
                                             "as displayed in Fig. 2.")));
    Step3DescLabel->setText(White(Translated("On the 'Security Preferences' dialog, click on the 'Lock' icon (Fig. 3). "
                                             "It will ask for your system password to unlock.")));
    Step4DescLabel->setText(White(Translated("Click 'Allow' to load the signed extension.")));
    Step1Label->setText(StepTitle(Translated("Step 1")));
    Step2Label->setText(StepTitle(Translated("Step 2")));
    Step3Label->setText(StepTitle(Translated("Step 3")));
    Step4Label->setText(StepTitle(Translated("Step 4")));
    HintLabel->setText(Translated("Once you have performed above steps to load the extension, click \u2018Continue\u2019 "
                                  "button to recover your lost data."));
    LoadingLabel->setText(Translated("Updating disk information, please wait... "));
}

// --- notice -------------------------------------------------------------

KEXTMessageDialog::KEXTMessageDialog(QWidget* parent)
    : FramelessDialog("KextMessageDlg", "Allow Extension", parent),
      PixmapLabel(Picture(m_pBackgroundFrame, "PixmapLabel")),
      NextButton(GuidanceButton(m_pBackgroundFrame, "NextButton", QLatin1String(kActiveMedium))),
      CancelButton(GuidanceButton(m_pBackgroundFrame, "CancelButton", QLatin1String(kNotActiveSmall))),
      label(GuidanceText(m_pBackgroundFrame, "label", 14))
{
    // GuidanceText aligns to the top; the notice is a single block beside an icon, so it is
    // centred vertically instead.
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (QPushButton* button : {NextButton, CancelButton}) {
        DressDialogButton(button, 13);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, &QDialog::accept);
    }
    retranslateUi();
    ApplyFrame();
    NextButton->setStyleSheet(NextButton->property("imageStyle").toString());
    CancelButton->setStyleSheet(CancelButton->property("imageStyle").toString());
    PixmapLabel->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_Information.png")));
    ApplyLayouts();
    MoveCenter();
}

DialogGeometry KEXTMessageDialog::GeometryFor(LanguageType language) const
{
    // Japanese and Chinese text starts 9 lower. Either way the label ends above the buttons at
    // 160: 19 + 121 = 140 or 10 + 121 = 131.
    const int labelY = language == LanguageJapanese || language == LanguageChinese ? 19 : 10;
    // Cancel comes before Next, as in PlacedWidgets. Unlike the approval dialog's Next and
    // Finished, these two are visible together: Cancel ends at 260 + 110 = 370 and Next starts at
    // 380.
    return MakeGeometry(520, 230, {{0, 30, 520, 200}, {0, 0, 520, 30}, {260, 160, 110, 20}, {380, 160, 120, 20},
                                   {24, 30, 66, 66}, {100, labelY, 391, 121}});
}

QList<QWidget*> KEXTMessageDialog::PlacedWidgets() const
{
    return {m_pBackgroundFrame, m_pTitleLabel, CancelButton, NextButton, PixmapLabel, label};
}

void KEXTMessageDialog::retranslateUi()
{
    NextButton->setText(Translated("Next"));
    CancelButton->setText(Translated("Cancel"));
    // The markup is part of the translated text, so a translation must carry the same tags. White
    // is left out because it would escape them; the colour comes from the label's palette.
    label->setText(Translated("<html><head/><body><p>To recover data from startup disk, you need to allow Zuderaz Data "
                              "Recovery extension.</p><p><br/>This extension is safe to use and authorized by Apple\u00ae. "
                              "</p></body></html>"));
}
