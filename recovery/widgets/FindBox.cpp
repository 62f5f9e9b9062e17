/*
 * Turns typing, clicks and keys in the find box into searches on its FindFile member. Two pieces
 * of state must agree: pApp.m_nFindCounter, which an edit sets to zero, and which of Find and Find
 * Next is hidden. An edit resets both, a new search moves both on, and SearchNow() reads them to
 * choose between a new search and the next match. FindFile answers by signals, which show a
 * notice, clear the field or bring up Find Next.
 */
#include "recovery/widgets/FindBox.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/FramelessDialog.h"
#include "recovery/widgets/WidgetImages.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QShortcut>

namespace {

// arg() replaces each %1, so one picture serves the normal, hovered, pressed and checked states.
QString PictureStyle(const char* image)
{
    const QString url = QStringLiteral(":/images/Resources/%1").arg(QLatin1String(image));
    return QStringLiteral("QPushButton{border-image: url(%1);}QPushButton:hover { border-image: url(%1)}"
                          "QPushButton:pressed { border-image: url(%1);}QPushButton:checked { border-image: url(%1);}")
        .arg(url);
}

} // namespace

CustomLineEdit::CustomLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setFont(QFont(QStringLiteral("Helvetica Light"), 12));
    // Keeps the field out of the Tab order; Ctrl+F and a cleared box can still focus it, since
    // setFocus() ignores the policy.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setStyleSheet(QStringLiteral("QLineEdit {background: rgb(78, 78, 96); selection-background-color: rgb(255, 255, 255); "
                                 "border-radius: 10px;color: #FFFFFF;}"));
}

void CustomLineEdit::mousePressEvent(QMouseEvent* event)
{
    emit OnEditBoxPressed();
    QLineEdit::mousePressEvent(event);
}

void CustomLineEdit::mouseMoveEvent(QMouseEvent* event)
{
    // An empty field that loses the focus does not get its hint back at once; the next mouse
    // movement over it asks for that here.
    if (!hasFocus() && text().isEmpty())
        emit OnEditBoxDefault();
    QLineEdit::mouseMoveEvent(event);
}

ClearButton::ClearButton(QWidget* parent) : QPushButton(parent)
{
    setCursor(Qt::ArrowCursor);
    setToolTip(tr("Clear"));
    hide();
    setFocusPolicy(Qt::NoFocus);
}

void ClearButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setToolTip(tr("Clear"));
    QPushButton::changeEvent(event);
}

CustomSearchWidget::CustomSearchWidget(QWidget* parent)
    : QLabel(parent),
      m_pLineEdit(new CustomLineEdit),
      m_pFindButton(new QPushButton(this)),
      m_pFindNextButton(new QPushButton(this)),
      m_pClearButton(new ClearButton(this)),
      m_pHintLabel(new QLabel(m_pLineEdit))
{
    InitWidgetImages();
    for (QPushButton* button : {m_pFindButton, m_pFindNextButton, static_cast<QPushButton*>(m_pClearButton)}) {
        button->setFixedSize(12, 12);
        // A click on a button leaves the keyboard focus in the text field, so Return goes on
        // working there.
        button->setFocusPolicy(Qt::NoFocus);
    }
    m_pClearButton->setStyleSheet(PictureStyle("img_ClearIcon.png"));
    m_pFindButton->setStyleSheet(PictureStyle("img_FindIcon.png"));
    m_pFindNextButton->setStyleSheet(PictureStyle("img_FindNext.png"));

    // The hint lies over the whole text box, on its background: a box of
    // its own read as a field shorter than the frame around it.
    m_pHintLabel->setFixedHeight(17);
    // Clicks on the hint fall through to the field, whose mousePressEvent() then has the hint
    // hidden.
    m_pHintLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pHintLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* hintPlace = new QHBoxLayout(m_pLineEdit);
    hintPlace->setContentsMargins(0, 0, 0, 0);
    hintPlace->addWidget(m_pHintLabel);
    m_pHintLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    RetranslateHint();
    m_pHintLabel->show();

    // Find and Find Next have neighbouring columns, but a hidden widget takes no room in a grid,
    // so they appear in the same place. From the left this gives 5 pixels, a 12 pixel button, 5
    // pixels, the field, the clear button if shown, and 5 pixels.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnMinimumWidth(0, 5);
    grid->addWidget(m_pFindButton, 0, 1, Qt::AlignVCenter);
    grid->addWidget(m_pFindNextButton, 0, 2, Qt::AlignVCenter);
    grid->setColumnMinimumWidth(3, 5);
    grid->addWidget(m_pLineEdit, 0, 4, Qt::AlignVCenter);
    grid->addWidget(m_pClearButton, 0, 5, Qt::AlignVCenter);
    grid->setColumnMinimumWidth(7, 5);
    for (int column : {0, 3, 7})
        grid->setColumnStretch(column, 0);

    setAttribute(Qt::WA_InputMethodEnabled);
    setSizePolicy(m_pLineEdit->sizePolicy());
    setBackgroundRole(m_pLineEdit->backgroundRole());
    // Without tracking, moves arrive only while a mouse button is held, and mouseMoveEvent() could
    // not restore the hint.
    setMouseTracking(true);

    connect(m_pClearButton, &QPushButton::clicked, this, &CustomSearchWidget::OnCustomLineEditClear);
    connect(m_pLineEdit, &QLineEdit::textChanged, this, &CustomSearchWidget::OnnCustomLineEditTextChanged);
    connect(m_pLineEdit, &QLineEdit::returnPressed, this, &CustomSearchWidget::SearchNow);
    connect(m_pLineEdit, &CustomLineEdit::OnEditBoxPressed, this, &CustomSearchWidget::OnCustomLineEditPressed);
    connect(m_pLineEdit, &CustomLineEdit::OnEditBoxDefault, this, &CustomSearchWidget::SetEditBoxDefault);
    connect(m_pFindButton, &QPushButton::clicked, this, &CustomSearchWidget::OnFindText);
    connect(m_pFindNextButton, &QPushButton::clicked, this, &CustomSearchWidget::OnFindNext);
    connect(&m_findFile, &FindFile::InfoSignal, this, &CustomSearchWidget::OnInfo);
    connect(&m_findFile, &FindFile::ClearSearchBox, this, &CustomSearchWidget::OnClearSearchBox);
    connect(&m_findFile, &FindFile::ShowFindNext, this, &CustomSearchWidget::ShowFindNextBtn);
    m_pFindButton->setToolTip(tr("Find"));
    m_pFindNextButton->setToolTip(tr("Find Next"));
    m_pFindNextButton->hide();

    m_pFindShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), this);
    m_pFindShortcut->setContext(Qt::WindowShortcut);
    connect(m_pFindShortcut, &QShortcut::activated, this, &CustomSearchWidget::OnFindUsingShortcut);
    m_pFindNextShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+G")), this);
    m_pFindNextShortcut->setContext(Qt::WindowShortcut);
    connect(m_pFindNextShortcut, &QShortcut::activated, this, &CustomSearchWidget::OnFindNextUsingShortcut);
}

void CustomSearchWidget::RetranslateHint()
{
    m_pHintLabel->setText(QStringLiteral("<html><head/><body><p><span style=\" color:#9A9AC0;\">%1</span></p></body></html>")
                              .arg(tr("Search")));
}

// Turns "*.jpg" into ".jpg" and "*." into "."; a text with another start, such as "a*.jpg", is
// returned as typed.
QString CustomSearchWidget::SearchText() const
{
    QString text = m_pLineEdit->text();
    if (text.startsWith(QLatin1String("*.")))
        text.remove(0, 1);
    return text;
}

void CustomSearchWidget::StartSearch(bool next)
{
    const QString text = SearchText();
    if (text.isEmpty())
        return;
    // The buttons switch before the search is called. A ClearSearchBox raised inside the call is
    // delivered directly and brings Find back, which switching afterwards would undo.
    m_pFindButton->hide();
    m_pFindNextButton->show();
    if (next) {
        m_findFile.FindNext(text);
    } else {
        m_findFile.FindName(text);
        ++pApp.m_nFindCounter;
    }
}

void CustomSearchWidget::SearchNow()
{
    // The first Return after an edit starts the search; each further one goes
    // on to the next match, as Find Next does. While a view fills, Return
    // does nothing, as Find and Find Next do: a match revealed then would
    // list its folder inside the running listing.
    if (pApp.m_bShowingItems)
        return;
    // After typing, the counter is 0, so Return starts a search and the counter becomes 1; a
    // second Return finds Find Next shown and goes on to the next match. Editing the text takes it
    // back to 0.
    if (pApp.m_nFindCounter == 0)
        StartSearch(false);
    else if (!m_pFindNextButton->isHidden())
        StartSearch(true);
}

void CustomSearchWidget::OnFindText()
{
    if (!pApp.m_bShowingItems)
        StartSearch(false);
}

void CustomSearchWidget::OnFindNext()
{
    if (!pApp.m_bShowingItems)
        StartSearch(true);
}

// Ctrl+G continues a search but does not begin one: it needs Find Next on show, and an edit hides
// that button.
void CustomSearchWidget::OnFindNextUsingShortcut()
{
    if (pApp.m_bShowingItems || pApp.m_bThumbnailsLoading || m_pFindNextButton->isHidden())
        return;
    if (SearchText().isEmpty())
        return;
    StartSearch(true);
    ++pApp.m_nFindCounter;
}

// Acts only on an empty box with no search under way. The hint is hidden by hand because clear()
// on an empty field emits no textChanged.
void CustomSearchWidget::OnFindUsingShortcut()
{
    if (pApp.m_bShowingItems || pApp.m_bThumbnailsLoading)
        return;
    if (!m_pFindNextButton->isHidden() || !m_pClearButton->isHidden())
        return;
    m_pHintLabel->hide();
    m_pLineEdit->clear();
    m_pLineEdit->setFocus(Qt::OtherFocusReason);
}

// Runs for typing and for clear() alike. Another text makes the previous search obsolete, so
// Return must start afresh and Find takes the place of Find Next.
void CustomSearchWidget::OnnCustomLineEditTextChanged(QString text)
{
    pApp.m_nFindCounter = 0;
    m_pHintLabel->setVisible(text.isEmpty());
    m_pClearButton->setVisible(!text.isEmpty());
    m_pFindButton->show();
    m_pFindNextButton->hide();
}

void CustomSearchWidget::OnCustomLineEditClear()
{
    OnClearSearchBox();
}

// Clearing a filled field emits textChanged, so OnnCustomLineEditTextChanged() resets the counter,
// the buttons and the hint; only the focus is left to set.
void CustomSearchWidget::OnClearSearchBox()
{
    m_pLineEdit->clear();
    m_pLineEdit->setFocus(Qt::OtherFocusReason);
}

void CustomSearchWidget::OnCustomLineEditPressed()
{
    m_pHintLabel->hide();
}

void CustomSearchWidget::SetEditBoxDefault()
{
    m_pHintLabel->show();
}

void CustomSearchWidget::ShowFindNextBtn()
{
    m_pFindButton->hide();
    m_pFindNextButton->show();
}

void CustomSearchWidget::OnInfo(QString text)
{
    ShowSmallMessage(2, text, 1);
}

// Qt sends ShortcutOverride before it matches a key to a shortcut, so the field can claim its
// editing keys first.
bool CustomSearchWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride)
        return m_pLineEdit->event(event);
    return QLabel::event(event);
}

// Restores the hint from the area around the field, as CustomLineEdit does from the field itself.
void CustomSearchWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pLineEdit->hasFocus() && m_pLineEdit->text().isEmpty())
        m_pHintLabel->show();
    QLabel::mouseMoveEvent(event);
}

void CustomSearchWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        RetranslateHint();
        m_pFindButton->setToolTip(tr("Find"));
        m_pFindNextButton->setToolTip(tr("Find Next"));
    }
    QLabel::changeEvent(event);
}

// Passed through event() because inputMethodEvent() is protected in QLineEdit.
void CustomSearchWidget::inputMethodEvent(QInputMethodEvent* event)
{
    m_pLineEdit->event(event);
}

QVariant CustomSearchWidget::inputMethodQuery(Qt::InputMethodQuery query) const
{
    return m_pLineEdit->inputMethodQuery(query);
}
