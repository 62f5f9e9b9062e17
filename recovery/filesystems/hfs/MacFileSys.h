#pragma once

#include <QObject>

// HFS and HFS+ engine: catalog B-tree scan and the deep search for catalog fragments.
class MacFileSys : public QObject
{
    Q_OBJECT
public:
    explicit MacFileSys(QObject* parent = nullptr);
    ~MacFileSys() override;
};
