#pragma once
// The frame every dialog of the video-repair workflow shares: frameless,
// dragged with the left mouse button anywhere on its surface, laid out with
// pixel rectangles chosen by the interface language and translated again in
// place when the language changes.
#include <QDialog>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>

class QLabel;
class QPushButton;
class QTextEdit;

class WorkflowDialog : public QDialog
{
    Q_OBJECT
public:
    enum Language { English, German, French, Italian, Spanish, Japanese, Chinese };

    void SetFixedSizeWidget();
    void SetEnglishGeometry() { StoreGeometry(English); }
    void SetGermanGeometry() { StoreGeometry(German); }
    void SetFrenchGeometry() { StoreGeometry(French); }
    void SetItalianGeometry() { StoreGeometry(Italian); }
    void SetSpanishGeometry() { StoreGeometry(Spanish); }
    void SetJapaneseGeometry() { StoreGeometry(Japanese); }
    void SetChianesGeometry() { StoreGeometry(Chinese); }

    // The dialog font: "Helvetica neue Medium" 13 points.
    static QFont DialogFont();
    // Sets the ButtonText brush of every colour group.
    static void SetButtonTextColour(QPushButton* button, const QColor& colour);
    static void StyleStandardButton(QPushButton* button, const QString& text);
    static void StyleActionButton(QPushButton* button, const QString& text);
    static void StyleTitleStrip(QLabel* strip, const QString& text);
    static void StyleTick(QLabel* picture);
    static void StyleInfo(QLabel* picture);
    // A read-only, one-line path box; a path longer than the box keeps its
    // end (the name) in view instead of wrapping out of sight.
    static void StylePathLine(QTextEdit* edit);
    static void ShowPath(QTextEdit* edit, const QString& path);

protected:
    WorkflowDialog(QWidget* parent, int width, int height, bool hasRelease = true);

    // The rectangles of one language, in application order.
    virtual QList<QPair<QWidget*, QRect>> GeometryFor(Language language) const = 0;
    // The language whose rectangles apply now.
    virtual Language SelectedLanguage() const = 0;
    // Texts, colours and fonts set in code, again after a language change.
    virtual void Retranslate() = 0;

    // Form A: German, French, Italian, Spanish (and any further flags given)
    // in order, the first set flag wins; English otherwise.
    static Language ChainLanguage(bool withChineseJapanese);
    // Form B: every flag in order English, German, French, Italian, Spanish,
    // then the two Asian ones in the given order; the last set flag wins.
    static Language LastSetLanguage(bool japaneseBeforeChinese);

    void StoreGeometry(Language language) { m_Geometry = GeometryFor(language); }
    // Widens choice labels and heightens messages that their rectangles cut.
    void FitTexts();
    void MakeFrameless();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Frameless windows are placed by the window system wherever it likes:
    // each dialog opens centred over the program's window instead.
    void showEvent(QShowEvent* event) override;

    QPoint m_DragOffset;
    bool m_bDragging = false;

private:
    int m_nFixedWidth;
    int m_nFixedHeight;
    bool m_bHasRelease;
    QList<QPair<QWidget*, QRect>> m_Geometry;
};
