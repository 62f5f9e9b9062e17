/*
 * Builds three variants of one dialog from a single base class, with the Kind given to the
 * constructor choosing picture, description and fonts. The constructor fills the texts, lets the
 * frame apply the geometry, then reads the telephone number from the edition's property list and
 * lays the link row out again. PlaceExtras() starts from the table's rectangles and flows the
 * widgets from top to bottom by the measured width of their texts. The two link buttons look up
 * their target under a key that ends in the interface language's code.
 */
#include "recovery/widgets/LabServiceDialogs.h"

#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/UrlOpener.h"
#include "platform/desktop/TextFit.h"

#include <algorithm>

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

// Joins stem and code with an underscore: "CallUsNo" under a German interface gives "CallUsNo_DE".
QString LanguageKey(const char* stem)
{
    return QString::fromLatin1(stem) + QLatin1Char('_') + LanguageCode(InterfaceLanguage());
}

void DressLinkRowLabel(QLabel* label)
{
    DressWhiteText(label, 12);
    // The darker disabled grey has to be set after DressWhiteText(), which gives the label a
    // disabled colour of its own.
    QPalette palette = label->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(69, 69, 69));
    label->setPalette(palette);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

// The calls to retranslateUi() and ApplyFrame() in the body reach this class's overrides, which
// read m_kind, so it is set in the initialiser list. The derived classes override none of them and
// only pass their kind and form name. All widgets are children of m_pBackgroundFrame, so their
// coordinates count from its corner, below the title strip.
LabDialogBase::LabDialogBase(Kind kind, const char* formName, QWidget* parent)
    : FramelessDialog(formName, "Zuderaz Laboratory Services", parent),
      PixmapLabel(new QLabel(m_pBackgroundFrame)),
      TopDescLabel(new QLabel(m_pBackgroundFrame)),
      FreeConsultNoLabel(new QLabel(m_pBackgroundFrame)),
      LeftWebRequestLabel(new QLabel(m_pBackgroundFrame)),
      WebRequestFormBtn(new QPushButton(m_pBackgroundFrame)),
      RightWebRequestLabel(new QLabel(m_pBackgroundFrame)),
      CallUsNoLabel(new QLabel(m_pBackgroundFrame)),
      OutsideUSButton(new QPushButton(m_pBackgroundFrame)),
      CloseButton(new QPushButton(m_pBackgroundFrame)),
      m_kind(kind)
{
    PixmapLabel->setObjectName(QStringLiteral("PixmapLabel"));
    TopDescLabel->setObjectName(QStringLiteral("TopDescLabel"));
    FreeConsultNoLabel->setObjectName(QStringLiteral("FreeConsultNoLabel"));
    LeftWebRequestLabel->setObjectName(QStringLiteral("LeftWebRequestLabel"));
    WebRequestFormBtn->setObjectName(QStringLiteral("WebRequestFormBtn"));
    RightWebRequestLabel->setObjectName(QStringLiteral("RightWebRequestLabel"));
    CallUsNoLabel->setObjectName(QStringLiteral("CallUsNoLabel"));
    OutsideUSButton->setObjectName(QStringLiteral("OutsideUSButton"));
    CloseButton->setObjectName(QStringLiteral("CloseButton"));

    const bool service = kind == Service;
    m_bTitleInDataEditionOnly = true;
    m_bCaptionRetranslated = service;
    if (service) {
        PixmapLabel->setScaledContents(true);
        PixmapLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    } else {
        PixmapLabel->setAlignment(Qt::AlignCenter);
        PixmapLabel->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_Information.png")));
    }
    DressWhiteText(TopDescLabel, service ? 12 : 13);
    TopDescLabel->setAlignment(service ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignTop);
    TopDescLabel->setWordWrap(true);
    for (QLabel* label : {FreeConsultNoLabel, LeftWebRequestLabel, RightWebRequestLabel, CallUsNoLabel})
        DressLinkRowLabel(label);
    for (QPushButton* button : {WebRequestFormBtn, OutsideUSButton}) {
        DressDialogButton(button);
        button->setCursor(Qt::PointingHandCursor);
    }
    WebRequestFormBtn->setFlat(true);
    DressDialogButton(CloseButton, kind == ConsultForData ? 13 : 12);
    // A checkable button stays down after the click that accepts the dialog, so its checked state
    // can still tell the caller that Close was pressed.
    CloseButton->setCheckable(!service);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

    retranslateUi();
    ApplyFrame();
    ApplyLayouts();

    // The number's width decides whether it fits beside "or call", so the rows are laid out again
    // once it is set. Without a number for the language the label stays empty and the layout is
    // left as it is.
    const QString number = AppPlistText(LanguageKey("CallUsNo"));
    if (!number.isEmpty()) {
        CallUsNoLabel->setText(number);
        PlaceExtras();
    }
    OutsideUSButton->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveMedium.png")));
    const QString small = ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveSmall.png"));
    CloseButton->setStyleSheet(small);
    WebRequestFormBtn->setStyleSheet(small);
    if (service)
        PixmapLabel->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_BigLabService.png")));
    connect(OutsideUSButton, &QPushButton::clicked, this, &LabDialogBase::GoToOutsideUSLink);
    connect(WebRequestFormBtn, &QPushButton::clicked, this, &LabDialogBase::OnWebRequestForm);
}

void LabDialogBase::OnWebRequestForm()
{
    // The key is built at the click, so the link follows the interface language of that moment.
    OpenLinkText(AppPlistText(LanguageKey("WebRequestFormLink")));
}

void LabDialogBase::GoToOutsideUSLink()
{
    OpenLinkText(AppPlistText(LanguageKey("OutsideUSLink")));
}

DialogGeometry LabDialogBase::GeometryFor(LanguageType language) const
{
    // Order: strip, background, picture, description, then the link row, the
    // outside-US button and Close.
    const bool service = m_kind == Service;
    const QRect picture = service ? QRect(14, 20, 71, 67) : QRect(18, 20, 70, 70);
    const QRect description = service ? QRect(94, 5, 450, 110) : QRect(94, 20, 450, 90);
    QSize size(550, 254);
    int body = 225;
    QRect callUs(340, 140, 161, 21), right(300, 140, 45, 21), outside(95, 180, 350, 20), close(452, 180, 91, 20);
    // The values above are the defaults, and a case replaces just the ones that differ. English,
    // Italian and Chinese have no case and keep them all; Spanish, for example, keeps the
    // telephone label at x 340 but gets a wider outside-US button and a lower Close.
    switch (language) {
    case LanguageGerman:
        size = QSize(570, 285);
        body = 255;
        callUs = QRect(94, 161, 161, 21);
        right = QRect(300, 140, 300, 21);
        outside = QRect(95, 190, 470, 20);
        close = QRect(473, 220, 91, 20);
        break;
    case LanguageFrench:
        size = QSize(640, 285);
        body = 255;
        callUs = QRect(380, 140, 161, 21);
        outside = QRect(95, 180, 540, 20);
        close = QRect(543, 220, 91, 20);
        break;
    case LanguageSpanish:
        size = QSize(580, 285);
        body = 255;
        outside = QRect(95, 180, 470, 20);
        close = QRect(482, 220, 91, 20);
        break;
    case LanguageJapanese:
        size = QSize(550, 274);
        body = 245;
        right = QRect(300, 140, 51, 30);
        close = QRect(452, 220, 81, 20);
        break;
    default:
        break;
    }
    return MakeGeometry(size.width(), size.height(),
                        {{0, 0, size.width(), 30}, {0, 30, size.width(), body}, picture, description,
                         {94, 116, 171, 21}, {94, 140, 85, 21}, {175, 141, 117, 20}, right, callUs,
                         outside, close});
}

// Works on the geometry the widgets have now, so the table's rectangles must already be applied.
// Vertical positions are the larger of the present one and the one the text above requires, so
// widgets move down but not up.
void LabDialogBase::PlaceExtras()
{
    // The table's rectangles were made for a narrower face than a Linux
    // desktop gives: every text gets the room it needs, the link rows follow
    // the description down, and Close moves under the outside-US button when
    // the two no longer share a line.
    const int right = m_pBackgroundFrame->width() - 7;
    // Where the table puts the number at the start of a line, it keeps a line of its own.
    const bool numberOnItsOwnLine = CallUsNoLabel->x() == LeftWebRequestLabel->x();
    FitHeightToText(TopDescLabel);
    const int gap = 4;
    // QRect::bottom() is y + height - 1. A consult description that keeps its 90 pixels from y 20
    // has its bottom at 109, so 115 loses to the table's 116 and the line stays; a taller
    // description pushes it down.
    int y = std::max(FreeConsultNoLabel->y(), TopDescLabel->geometry().bottom() + gap + 2);
    const auto toText = [](QWidget* widget) {
        // resize() cannot go below a widget's minimum width, so that is cleared first; the widget
        // may then shrink to its text as well as widen.
        widget->setMinimumWidth(0);
        widget->resize(TextFitWidth(widget), widget->height());
    };
    toText(FreeConsultNoLabel);
    FreeConsultNoLabel->move(FreeConsultNoLabel->x(), y);
    y = FreeConsultNoLabel->geometry().bottom() + gap;
    int x = LeftWebRequestLabel->x();
    int rowBottom = y;
    // Places the four parts like words in a line: a part 85 pixels wide at x 94 puts the next one
    // at 182, after a gap of 3. A part that would pass the right limit starts a new line at the
    // left edge, below the lowest part placed so far. The test that x is beyond the left edge
    // keeps a part that is too wide even for an empty line from leaving a blank line above it.
    for (QWidget* part : {static_cast<QWidget*>(LeftWebRequestLabel), static_cast<QWidget*>(WebRequestFormBtn),
                          static_cast<QWidget*>(RightWebRequestLabel), static_cast<QWidget*>(CallUsNoLabel)}) {
        toText(part);
        const bool ownLine = part == CallUsNoLabel && numberOnItsOwnLine;
        if ((ownLine || x + part->width() > right) && x > LeftWebRequestLabel->x()) {
            x = LeftWebRequestLabel->x();
            y = rowBottom + gap;
        }
        part->move(x, y);
        x += part->width() + 3;
        rowBottom = std::max(rowBottom, part->geometry().bottom());
    }
    // The outside-US link keeps one line: where its text is wider than the
    // room to the right edge, its face gets smaller.
    const int room = right - OutsideUSButton->x();
    QFont linkFont = OutsideUSButton->font();
    // The new font is set on the button in each round because TextFitWidth() measures the button
    // itself. Nine points is the floor; a text still too wide then gets no more than the room
    // there is.
    while (TextFitWidth(OutsideUSButton) > room && linkFont.pointSize() > 9) {
        linkFont.setPointSize(linkFont.pointSize() - 1);
        OutsideUSButton->setFont(linkFont);
    }
    OutsideUSButton->setMinimumWidth(0);
    // The button keeps at least its present width and widens towards its text only as far as the
    // room allows.
    OutsideUSButton->resize(std::max(OutsideUSButton->width(), std::min(TextFitWidth(OutsideUSButton), room)),
                            OutsideUSButton->height());
    y = std::max(OutsideUSButton->y(), rowBottom + 2 * gap);
    OutsideUSButton->move(OutsideUSButton->x(), y);
    FitWidthToText(CloseButton);
    // Close shares the button's line if 8 pixels remain between them. In the default table the
    // button's right edge is 444, and 444 + 8 + 91 is exactly 543, so they fit; one pixel more
    // sends Close below.
    if (OutsideUSButton->geometry().right() + 8 + CloseButton->width() <= right)
        CloseButton->move(right - CloseButton->width(), y);
    else
        CloseButton->move(right - CloseButton->width(),
                          std::max(CloseButton->y(), OutsideUSButton->geometry().bottom() + 2 * gap));
    // The body grows down to hold what it now carries.
    const int needed = CloseButton->geometry().bottom() + 10;
    // The body only grows. With Close at y 220 and 20 high, its bottom is 239 and 249 is needed; a
    // 225-pixel body is enlarged, and the dialog becomes 30 + 249 = 279 high.
    if (needed > m_pBackgroundFrame->height()) {
        m_pBackgroundFrame->resize(m_pBackgroundFrame->width(), needed);
        setFixedSize(width(), m_pBackgroundFrame->y() + needed);
    }
}

QList<QWidget*> LabDialogBase::PlacedWidgets() const
{
    // The frame pairs these with the rectangles of GeometryFor() by position, eleven in each list,
    // so a widget added or moved here needs the same change there.
    return {m_pTitleLabel, m_pBackgroundFrame, PixmapLabel, TopDescLabel, FreeConsultNoLabel,
            LeftWebRequestLabel, WebRequestFormBtn, RightWebRequestLabel, CallUsNoLabel,
            OutsideUSButton, CloseButton};
}

void LabDialogBase::retranslateUi()
{
    // The translations are escaped because they go into markup, where a "<" or "&" would otherwise
    // be read as HTML. Passing both texts to one arg() call fills %1 and %2 together, so a percent
    // sequence inside the first text is not replaced by the second.
    switch (m_kind) {
    case Service:
        TopDescLabel->setText(QStringLiteral("<p>%1</p><p><b>%2</b></p>")
            .arg(Translated("In many cases, our software can help you recover your photos, videos and other types "
                            "of files. However, when the storage media is damaged, our laboratory services can help. ")
                     .toHtmlEscaped(),
                 Translated("Dazuzev Data Recovery offers in-lab services in our state-of-the-art clean rooms. ")
                     .toHtmlEscaped()));
        break;
    case Consult:
        TopDescLabel->setText(QStringLiteral("<p style=\"color:#ffffff;\">%1</p>")
            .arg(Translated("We also offer-in lab data recovery services where we can recover up to 100% of your "
                            "data in our state-of-the-art clean rooms. ").toHtmlEscaped()));
        break;
    case ConsultForData:
        TopDescLabel->setText(QStringLiteral("<p style=\"color:#ffffff;\"><b>%1</b></p><p style=\"color:#ffffff;\">%2</p>")
            .arg(Translated("Not finding what you are looking for?").toHtmlEscaped(),
                 Translated("Try our in-lab data recovery services. We can recover up to 100% of your data in our "
                            "state-of-the-art clean rooms.").toHtmlEscaped()));
        break;
    }
    FreeConsultNoLabel->setText(Translated("For a free consultation :"));
    LeftWebRequestLabel->setText(Translated("Complete the "));
    WebRequestFormBtn->setText(Translated("Web Request Form "));
    RightWebRequestLabel->setText(Translated("or call"));
    OutsideUSButton->setText(Translated("Outside of the US click here for phone numbers and web links"));
    CloseButton->setText(Translated("Close"));
}

LabServiceDlg::LabServiceDlg(QWidget* parent) : LabDialogBase(Service, "LabServiceDlg", parent) {}

// The form name is also the translation context, so this dialog's texts are looked up under
// "LabConsultMsg" and not under the class name.
LabConsultDlg::LabConsultDlg(QWidget* parent) : LabDialogBase(Consult, "LabConsultMsg", parent) {}

LabConsultDlgForData::LabConsultDlgForData(QWidget* parent)
    : LabDialogBase(ConsultForData, "LabConsultForDataMsg", parent)
{
}
