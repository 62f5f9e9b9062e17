#pragma once

#include <QObject>

// Optical-disc engine: sessions, tracks and the ISO 9660/Joliet views.
class CDFilesys : public QObject
{
    Q_OBJECT
public:
    explicit CDFilesys(QObject* parent = nullptr);
    ~CDFilesys() override;

    // Releases the record lists of the last optical scan.
    void CleanUp();
};
