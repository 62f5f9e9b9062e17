#pragma once

#include <QString>

class ZuderazTalwickApp;

// Choices fixed when the program is built.
struct RepairStartOptions
{
    bool forceChinese = true;   // the shipped build keeps the interface in Chinese
    bool languageMenu = false;  // development builds offer the language menu
    // The program as a tool of a suite, which asked for the licence
    // agreement itself; the shipped build is the photo-recovery suite's.
    bool photoForLauncher = false;
    bool photoForLauncherForVovirUdarorud = true;
    bool photoRepairForLauncher = false;
};

// The start of Rureduzid once its application object exists, up to and
// including the event loop, for the program in `exeDir` started with
// `firstArgument`: without the start marker it hands over to its launcher
// and ends; with it, it sets its paths and language, asks for the licence
// agreement where the build and the stored answer say, and shows the main
// window. Returns the exit status.
int StartRureduzid(const QString& exeDir, const QString& firstArgument, const RepairStartOptions& options);

// Shows the licence agreement unless a suite-tool flag of `app` is set or
// "Agree" is stored; agreeing stores "Agree". True to go on, false when the
// person did not agree (Disagree, Escape or closing the dialog).
bool AcceptLicenceAgreement(ZuderazTalwickApp& app);
