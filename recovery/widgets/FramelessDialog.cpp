/*
 * Builds and sizes frameless, application-modal dialogs whose subclasses supply the geometry, the
 * widgets and the texts. ApplyFrame() puts the widgets into the rectangles for the current
 * language and sets the window flags, while ApplyLayouts() fills the title bar and the body. Texts
 * that need more height than planned push the widgets below them down and enlarge the dialog
 * through GrowDown(). A language change runs the same placement again, and showEvent() repeats the
 * fitting for texts filled in later.
 */
#include "recovery/widgets/FramelessDialog.h"

#include "recovery/widgets/CaptionDrag.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/WidgetImages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopWidget>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>
#include <memory>

DialogGeometry MakeGeometry(int width, int height, std::initializer_list<QRect> rects)
{
    return DialogGeometry{QSize(width, height), QList<QRect>(rects)};
}

// The three-argument arg() substitutes in one pass, so a percent sign inside a path is not taken
// for a marker.
QString ButtonImageStyle(const QString& normal, const QString& hover, const QString& pressed)
{
    return QStringLiteral("QPushButton{border-image: url(%1)}QPushButton:hover { border-image: url(%2)}"
                          "QPushButton:pressed { border-image: url(%3);}")
        .arg(normal, hover, pressed);
}

QString ButtonImageStyle(const QString& image)
{
    return ButtonImageStyle(image, image, image);
}

void DressDialogButton(QWidget* button, int points)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::Active, QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(106, 104, 100));
    button->setPalette(palette);
    button->setFont(QFont(QStringLiteral("Helvetica Neue"), points));
}

// Sets two roles because labels draw with WindowText and text boxes with Text, so one helper
// serves both.
void DressWhiteText(QWidget* widget, int points, bool italic)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::white);
    }
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(118, 116, 108));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(118, 116, 108));
    widget->setPalette(palette);
    QFont font(QStringLiteral("Helvetica Neue"), points);
    font.setItalic(italic);
    widget->setFont(font);
}

// Places nothing yet: GeometryFor() and PlacedWidgets() are virtual, and a call from this
// constructor would not reach the subclass.
FramelessDialog::FramelessDialog(const char* formName, const char* caption, QWidget* parent)
    : QDialog(parent),
      m_pTitleLabel(new QLabel(this)),
      m_pBackgroundFrame(new QFrame(this)),
      m_formName(formName),
      m_caption(caption)
{
    InitWidgetImages();
    setObjectName(QString::fromLatin1(formName));
    setWindowModality(Qt::ApplicationModal);
    SetDialogShade(254);
    m_pTitleLabel->setObjectName(QStringLiteral("m_pTitleLabel"));
    m_pTitleLabel->setFrameShape(QFrame::NoFrame);
    m_pBackgroundFrame->setObjectName(QStringLiteral("m_pBackgroundFrame"));
    m_pBackgroundFrame->setFrameShape(QFrame::NoFrame);
    m_pBackgroundFrame->setFrameShadow(QFrame::Plain);
    m_pBackgroundFrame->setFont(QFont(QStringLiteral("Helvetica Neue")));
}

void FramelessDialog::SetDialogShade(int shade)
{
    QPalette palette = this->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, QColor(shade, shade, shade, 254));
        palette.setColor(group, QPalette::Window, QColor(shade, shade, shade, 254));
    }
    setPalette(palette);
}

// The form name is the translation context; where no translation is found, Qt returns the source
// text.
QString FramelessDialog::Translated(const char* text) const
{
    return QCoreApplication::translate(m_formName, text);
}

// Belongs before the dialog is shown, since setWindowFlags() hides a visible window.
void FramelessDialog::ApplyFrame()
{
    SetFixedSizeWidget();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    const QString title = EditionTitle(m_formName);
    if (!title.isEmpty() && (!m_bTitleInDataEditionOnly || pApp.m_nEdition == 16))
        setWindowTitle(title);
}

void FramelessDialog::ApplyLayouts()
{
    CreateTitlebarLayout();
    CreateCentralLayout();
}

// Starts again from the designed sizes, so growth made for an earlier language does not add up.
// Rectangles and widgets are paired by position, which makes the order of PlacedWidgets() binding;
// the longer list's surplus is ignored. FitTexts() comes last because it measures the widths set
// here.
void FramelessDialog::SetFixedSizeWidget()
{
    m_geometry = GeometryFor(GeometryLanguage());
    setFixedSize(m_geometry.size);
    const QList<QWidget*> widgets = PlacedWidgets();
    for (int i = 0; i < widgets.size() && i < m_geometry.rects.size(); ++i)
        widgets[i]->setGeometry(m_geometry.rects[i]);
    PlaceExtras();
    FitTexts();
}

// Measures on the screen of the parent's window, where there is a parent. With 900 pixels
// available and a dialog 300 high, 600 are left; a dialog already taller than the screen gets 0.
int FramelessDialog::RoomToGrow() const
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : this;
    const QScreen* shownOn = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!shownOn)
        return QWIDGETSIZE_MAX;
    return qMax(0, shownOn->availableGeometry().height() - height());
}

// Only grows: a zero or negative amount does nothing. For a widget at y 50 with height 40, the old
// bottom is 90; growing by 20 moves a sibling at y 100 to 120 and leaves one at y 80 where it is.
// The widget must have a parent.
void FramelessDialog::GrowDown(QWidget* widget, int more)
{
    more = qMin(more, RoomToGrow());
    if (more <= 0)
        return;
    const int oldBottom = widget->y() + widget->height();
    for (QObject* child : widget->parentWidget()->children()) {
        auto* sibling = qobject_cast<QWidget*>(child);
        if (sibling && sibling != widget && sibling->y() >= oldBottom)
            sibling->move(sibling->x(), sibling->y() + more);
    }
    const int height = widget->height() + more;
    // resize() is held to the maximum height, so the limit has to rise first.
    if (widget->maximumHeight() < height)
        widget->setMaximumHeight(height);
    widget->resize(widget->width(), height);
    m_pBackgroundFrame->resize(m_pBackgroundFrame->width(), m_pBackgroundFrame->height() + more);
    setFixedHeight(this->height() + more);
}

// A label 34 high whose text needs 51 grows by 17. A repeated call finds no difference and changes
// nothing.
void FramelessDialog::FitLabelHeight(QLabel* label)
{
    if (!label->text().isEmpty())
        GrowDown(label, label->heightForWidth(label->width()) - label->height());
}

void FramelessDialog::FitTextBoxHeight(QTextEdit* textEdit)
{
    // Laid out on a copy as narrow as the box with its scroll bar, so the
    // text fits whether or not the bar is still shown.
    const std::unique_ptr<QTextDocument> copy(textEdit->document()->clone());
    const QRect room = textEdit->contentsRect();
    copy->setTextWidth(room.width() - textEdit->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, textEdit));
    // Rounded up so that the last line is not cut: a text 130.4 high counts as 131 and, with room
    // for 100, adds 31.
    GrowDown(textEdit, int(std::ceil(copy->size().height())) - room.height());
    // A text taller than the screen allows is read from its start.
    textEdit->moveCursor(QTextCursor::Start);
}

// Only a close request from the window system is spontaneous; a close() call in the program still
// gets through.
void FramelessDialog::closeEvent(QCloseEvent* event)
{
    if (m_bOwnerClosesOnly && event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FramelessDialog::showEvent(QShowEvent* event)
{
    // Callers fill the text after construction, so the heights are fitted once more before the
    // dialog appears.
    FitTexts();
    QDialog::showEvent(event);
    // The window system gives the keyboard focus to the first control that
    // takes it. Where that is a button, a key pressed as the dialog comes up
    // would answer it with a button nobody chose: the dialog holds the focus
    // itself then, and Tab reaches the buttons, of which Return, Enter and
    // Space press the one that has the focus.
    QWidget* first = focusWidget();
    // Runs only if no child has been given the focus yet, and stops at the first visible, enabled
    // control that Tab can reach.
    for (QWidget* w = nextInFocusChain(); !first && w && w != this; w = w->nextInFocusChain()) {
        if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            first = w;
    }
    if (qobject_cast<QAbstractButton*>(first))
        setFocus(Qt::OtherFocusReason);
}

// The equal stretch on both sides keeps the caption centred at any width. The caption label does
// not exist before this runs, which is why changeEvent() tests for it.
void FramelessDialog::CreateTitlebarLayout()
{
    m_pCaptionLabel = new QLabel;
    m_pCaptionLabel->setObjectName(QStringLiteral("CaptionLabel"));
    m_pCaptionLabel->setFixedHeight(30);
    m_pCaptionLabel->setAlignment(Qt::AlignCenter);
    m_pCaptionLabel->setText(Translated(m_caption));
    m_pCaptionLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    QPalette palette = m_pCaptionLabel->palette();
    const QColor title(int(pApp.m_nTextColorRed), int(pApp.m_nTextColorGreen), int(pApp.m_nTextColorBlue));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, title);
    m_pCaptionLabel->setPalette(palette);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(0, 1);
    grid->addWidget(m_pCaptionLabel, 0, 1);
    grid->setColumnStretch(2, 1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_pTitleLabel->setPixmap(QPixmap(QStringLiteral(":/images/TitleBar/img_TitleBarStrip.png")));
    m_pTitleLabel->setScaledContents(true);
    m_pTitleLabel->setLayout(grid);
}

void FramelessDialog::CreateCentralLayout()
{
    // A child frame paints its palette's Window colour only with this set.
    m_pBackgroundFrame->setAutoFillBackground(true);
    QPalette palette = m_pBackgroundFrame->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, QColor(96, 96, 109));
        palette.setColor(group, QPalette::Window, QColor(96, 96, 109));
    }
    m_pBackgroundFrame->setPalette(palette);
    CreateCentralExtras();
}

// Needs the final size. On a 1440 by 900 desktop a 400 by 200 dialog goes to x 520 and y 325,
// which is 350 less 25.
void FramelessDialog::MoveCenter()
{
    const QRect desktop = QApplication::desktop()->geometry();
    // A little above the middle, as the main windows stand.
    move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2 - 25);
}

// Hands over the address of m_ptDragOffset, the member that mouseMoveEvent() passes on during the
// drag.
void FramelessDialog::mousePressEvent(QMouseEvent* event)
{
    CaptionDrag::Press(this, event, kCaption, &m_ptDragOffset);
    QDialog::mousePressEvent(event);
}

void FramelessDialog::mouseMoveEvent(QMouseEvent* event)
{
    QDialog::mouseMoveEvent(event);
    CaptionDrag::Move(this, event, m_ptDragOffset);
}

void FramelessDialog::mouseReleaseEvent(QMouseEvent* event)
{
    QDialog::mouseReleaseEvent(event);
    CaptionDrag::Release();
}

// QDialog's own handler is not called, as it would let Return click a default button. Escape goes
// through closeEvent(), where QDialog rejects a visible dialog.
void FramelessDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape does what the window system's close does (a dialog its owner
    // alone closes stays); Return presses nothing.
    if (event->key() == Qt::Key_Escape && !m_bOwnerClosesOnly)
        close();
    event->accept();
}

// The new texts are set before SetFixedSizeWidget(), because the fitting there measures them.
void FramelessDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
        if (m_pCaptionLabel && m_caption[0] != '\0' && m_bCaptionRetranslated)
            m_pCaptionLabel->setText(Translated(m_caption));
        SetFixedSizeWidget();
    }
    QDialog::changeEvent(event);
}
