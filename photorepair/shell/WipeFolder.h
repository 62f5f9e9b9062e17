#pragma once

#include <QString>

class ZuderazTalwickApp;

// Overwrites temporary files with zeros and deletes them.
class WipeFolder
{
public:
    explicit WipeFolder(ZuderazTalwickApp& app);

    // Wipes every regular file below the run's folder `name` (inside the
    // application's private run folder); folders stay. Links are neither
    // followed nor touched, so nothing outside that folder is changed.
    void WipeFile(QString name);

private:
    ZuderazTalwickApp& m_app;
};
