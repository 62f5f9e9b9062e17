#pragma once

#include <QObject>

// APFS engine: containers, volumes, object maps and file-system trees.
class QAPFS : public QObject
{
    Q_OBJECT
public:
    explicit QAPFS(QObject* parent = nullptr);
    ~QAPFS() override;
};
