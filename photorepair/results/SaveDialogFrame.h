#pragma once

#include "common/dialogs/RepairDialogStyle.h"

#include <QDialog>
#include <QRect>

class QLabel;
class ZuderazTalwickApp;

// The program's interface-language flags as the shared dialogs read them.
RepairLanguageFlags PhotoLanguage(const ZuderazTalwickApp& app);

// The frame of the saving dialogs: no system frame, a white body, a caption
// strip that is also the drag area, a size and layout by interface language
// and the texts set again on a language change.
class SaveDialogFrame : public QDialog
{
    Q_OBJECT
protected:
    SaveDialogFrame(QWidget* parent, ZuderazTalwickApp& app, const QRect& dragArea);

    // Caption strip: the dialog font, centred, the strip picture.
    static void StyleCaption(QLabel* caption);
    static QString ButtonStyle();

    // Sets the dialog's own texts; called by the constructor and on every
    // language change.
    virtual void SetTexts() = 0;
    virtual void SetFixedSizeWidget() = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

    ZuderazTalwickApp& m_app;

private:
    QRect m_dragArea;
    RepairDialogStyle::Drag m_drag;
};
