#pragma once

#include "recovery/chrome/MainWindowFrame.h"

class QLabel;

// The frame of the windows a page switches to (Load Scan, Create Image, Load
// Image): a 960 x 650 frameless main window with the title bar, Back and
// Forward always present, its own Settings and task drop-downs, a heading and
// a description line under it.
class TaskWindowFrame : public MainWindowFrame
{
    Q_OBJECT
public:
    static constexpr QSize kSize{960, 650};

    QLabel* m_pHeadingLabel = nullptr;
    QLabel* m_pNoticeLabel = nullptr;

signals:
    // Connected by the pages that open the window to their OnThisPage().
    void OnGoBack();

public slots:
    // Back: keeps the place and size for the page, lets the page that opened
    // the window take over again and closes the window (a window made for one
    // visit goes away with it).
    virtual void OnBack();

protected:
    // `context` is the window's translation context, `formName` its object
    // name, `heading` its untranslated heading.
    TaskWindowFrame(const char* context, const char* formName, const char* heading, QWidget* parent);

    // The description line under the heading, untranslated; it follows the
    // interface language like the heading.
    void SetDescription(const char* description);
    void changeEvent(QEvent* event) override;

private:
    const char* m_context;
    const char* m_heading;
    const char* m_description = nullptr;
};
