#pragma once

#include <QSlider>
#include <QTimer>

// An on/off switch drawn as a slider: a click makes the handle glide to the
// other end, one step per timer tick; `toggled()` comes once, at the end. The
// state byte it keeps is shared by every switch of its kind.
class GlidingSwitch : public QSlider
{
    Q_OBJECT
public:
    // The byte that holds the end the switch last settled at (1 high, 0 low).
    unsigned char& StateByte() const { return *m_pState; }

signals:
    void toggled();

public slots:
    void timercall();

protected:
    GlidingSwitch(unsigned char* state, int low, int high, int step, int intervalMs, QWidget* parent);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;

    // One step of a glide driven by `timer`; true when it reached an end.
    bool Step(QTimer& timer, int step);

    QTimer m_timer;
    unsigned char* m_pState;
    int m_nLow;
    int m_nHigh;
    int m_nStep;
    int m_nInterval;
};

class QLabel;

// The face of an on/off switch lying on its base picture: the base and the
// handle pictures for the end it stands at. A switch at the high end (on) wears
// the "off" handle, and the other way round.
void DressSwitch(QLabel* base, QSlider* handle, bool on);

// The "Turn On Preview" switch of the scanning panel (rest at 0 and 100).
class PreviewSwitch : public GlidingSwitch
{
    Q_OBJECT
public:
    explicit PreviewSwitch(QWidget* parent = nullptr);
};

// The "Deep Scan" switch of the drive, lost-volume and image pages.
class DeepScanSwitch : public GlidingSwitch
{
    Q_OBJECT
public:
    explicit DeepScanSwitch(QWidget* parent = nullptr);
};

// The six switches of the page "Select What To Recover" (rest at 15 and 85).
// Beside the click glide the page can start a glide of its own.
class RecoverSwitch : public GlidingSwitch
{
    Q_OBJECT
public:
    void StartAutoGlide();

signals:
    void autotoggled();

public slots:
    void autotimercall();

protected:
    RecoverSwitch(int index, int autoStep, QWidget* parent);
    void wheelEvent(QWheelEvent* event) override;

private:
    QTimer m_autoTimer;
    int m_nAutoStep;
};

class RecoverEverythingSwitch : public RecoverSwitch
{
    Q_OBJECT
public:
    explicit RecoverEverythingSwitch(QWidget* parent = nullptr) : RecoverSwitch(0, 5, parent) {}
    void SetEverythingSwitchTimer() { StartAutoGlide(); }
};

class RecoverDocumentsSwitch : public RecoverSwitch
{
    Q_OBJECT
public:
    explicit RecoverDocumentsSwitch(QWidget* parent = nullptr) : RecoverSwitch(1, 10, parent) {}
    void SetDocumentSwitchTimer() { StartAutoGlide(); }
};

class RecoverEmailsSwitch : public RecoverSwitch
{
    Q_OBJECT
public:
    explicit RecoverEmailsSwitch(QWidget* parent = nullptr) : RecoverSwitch(2, 10, parent) {}
    void SetEmailsSwitchTimer() { StartAutoGlide(); }
};

class RecoverVideosSwitch : public RecoverSwitch
{
    Q_OBJECT
public:
    explicit RecoverVideosSwitch(QWidget* parent = nullptr) : RecoverSwitch(3, 10, parent) {}
    void SetVideosSwitchTimer() { StartAutoGlide(); }
};

class RecoverAudiosSwitch : public RecoverSwitch
{
    Q_OBJECT
public:
    explicit RecoverAudiosSwitch(QWidget* parent = nullptr) : RecoverSwitch(4, 10, parent) {}
    void SetAudiosSwitchTimer() { StartAutoGlide(); }
};

class RecoverPhotosSwitch : public RecoverSwitch
{
    Q_OBJECT
public:
    explicit RecoverPhotosSwitch(QWidget* parent = nullptr) : RecoverSwitch(5, 10, parent) {}
    void SetPhotosSwitchTimer() { StartAutoGlide(); }
};
