#pragma once

#include <QObject>

// UDF reader of the optical engine.
class UDFileSys : public QObject
{
    Q_OBJECT
public:
    explicit UDFileSys(QObject* parent = nullptr);
    ~UDFileSys() override;

    // Releases the record lists of the last optical scan.
    void CleanUp();
};
