#pragma once

#include "recovery/core/GlobalApp.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QFrame;
class QLabel;
class QTextEdit;

// The size of a dialog and the rectangles of the widgets it places, in the
// dialog's placing order. Rectangles of children of the background frame
// count from the frame's corner.
struct DialogGeometry
{
    QSize size;
    QList<QRect> rects;
};

// The frame every small dialog shares: no system frame, a 30-pixel title strip
// with a centred caption, a coloured body, a fixed size from a per-language
// geometry table, dragging by the caption, Escape closing it as the window
// system's close does, and texts and
// geometry applied again on a language change.
class FramelessDialog : public QDialog
{
    Q_OBJECT
public:
    // Wider than any dialog, so the top 30 pixels are the caption.
    static constexpr QRect kCaption{0, 0, 920, 30};

    QLabel* m_pTitleLabel;
    QFrame* m_pBackgroundFrame;
    QLabel* m_pCaptionLabel = nullptr;

    void SetFixedSizeWidget();
    void SetEnglishGeometry() { m_geometry = GeometryFor(LanguageEnglish); }
    void SetGermanGeometry() { m_geometry = GeometryFor(LanguageGerman); }
    void SetFrenchGeometry() { m_geometry = GeometryFor(LanguageFrench); }
    void SetItalianGeometry() { m_geometry = GeometryFor(LanguageItalian); }
    void SetSpanishGeometry() { m_geometry = GeometryFor(LanguageSpanish); }
    void SetJapaneseGeometry() { m_geometry = GeometryFor(LanguageJapanese); }
    void SetChineseGeometry() { m_geometry = GeometryFor(LanguageChinese); }
    const DialogGeometry& Geometry() const { return m_geometry; }

    void CreateTitlebarLayout();
    void CreateCentralLayout();
    void MoveCenter();
    bool IsPointInCaption(const QPoint& point) const { return kCaption.contains(point); }

protected:
    // `formName` is the dialog's object name and the translation context of
    // its texts; `caption` the untranslated caption of the title strip.
    FramelessDialog(const char* formName, const char* caption, QWidget* parent);

    // What each dialog gives the frame.
    virtual DialogGeometry GeometryFor(LanguageType language) const = 0;
    virtual QList<QWidget*> PlacedWidgets() const = 0;
    virtual void retranslateUi() = 0;
    // Anything beyond the background colour, such as the button layouts.
    virtual void CreateCentralExtras() {}
    // Sizes that the geometry table fixes beyond the placed rectangles.
    virtual void PlaceExtras() {}
    // The tables were made for a narrower face than a Linux desktop gives:
    // grows what cuts its text, after the table's geometry and again before
    // the dialog shows, when the callers have written their texts.
    virtual void FitTexts() {}
    // Gives a widget of the body `more` pixels of height; what lies below it
    // moves down and the dialog grows by as much, never past the height the
    // screen has for it (a message box then scrolls its text).
    void GrowDown(QWidget* widget, int more);
    // How much taller the dialog may become and still fit the screen it is
    // shown on.
    int RoomToGrow() const;
    // Grows a word-wrapped label, or a message box, to the height its text needs.
    void FitLabelHeight(QLabel* label);
    void FitTextBoxHeight(QTextEdit* textEdit);

    // The frame's steps after the form is built: geometry, window flags and the
    // edition's title.
    void ApplyFrame();
    // The title strip and the body.
    void ApplyLayouts();
    QString Translated(const char* text) const;
    // The dialog's own Base and Window colour: grey `shade` at alpha 254.
    void SetDialogShade(int shade);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    const char* m_formName;
    const char* m_caption;
    // Some dialogs name the product only in the data edition, and keep their
    // caption on a language change.
    bool m_bTitleInDataEditionOnly = false;
    bool m_bCaptionRetranslated = true;
    // A busy dialog is shown and closed by its owner alone: the window
    // system's close (Alt+F4) does not take it away while the work runs.
    bool m_bOwnerClosesOnly = false;
    QPoint m_ptDragOffset;
    DialogGeometry m_geometry;
};

// A geometry table row made of x, y, width, height quadruples.
DialogGeometry MakeGeometry(int width, int height, std::initializer_list<QRect> rects);

// The border-image style sheet of a button for its three states.
QString ButtonImageStyle(const QString& normal, const QString& hover, const QString& pressed);
QString ButtonImageStyle(const QString& image);

// White button text, grey when disabled, "Helvetica Neue" at `points`.
void DressDialogButton(QWidget* button, int points = 12);
// White text on the dialog body, grey when disabled.
void DressWhiteText(QWidget* widget, int points, bool italic = false);
