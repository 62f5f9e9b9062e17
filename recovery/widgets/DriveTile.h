#pragma once

#include <QPushButton>
#include <QWidget>

class QLineEdit;

// The picture button of a drive tile.
class CustomDriveButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CustomDriveButton(QWidget* parent = nullptr);

signals:
    void MouseEnter();
    void MouseLeave();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// A drive, volume or "Can't Find Volume" choice of the drive page: a picture
// button, the name in a rounded box and a small information button. Clicks are
// reported by the id the page gave the tile.
class CustomDriveWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CustomDriveWidget(QWidget* parent = nullptr);

    void SetCustomDriveID(QString id) { m_strDriveId = std::move(id); }
    QString GetCustomDriveID() const { return m_strDriveId; }
    void SetCustomDriveSize(QString size) { m_strDriveSize = std::move(size); }
    QString GetCustomDriveSize() const { return m_strDriveSize; }

    CustomDriveButton* m_pDriveButton;
    QLineEdit* m_pNameBox;
    QPushButton* m_pInfoButton;

signals:
    void OnItemClicked(QString id);
    void OnInfoClicked(QString id);
    void MouseEnter();
    void MouseLeave();

public slots:
    void OnCustomDriveClicked();
    void OnCustomDriveInfoClicked();
    void OnMouseEnter() {}
    void OnMouseLeave() {}

private:
    void OnInit();
    void ConnectSignals();

    QString m_strDriveId;
    QString m_strDriveSize;
};
