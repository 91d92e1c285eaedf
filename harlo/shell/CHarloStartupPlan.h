// What the design program does at start, decided from its command line and settings before any
// window exists. Started by an automation client (--automation, /Automation or /Embedding) it
// only serves its class: no window shown, no running-object entry, no checks, no start dialog.
// Started by a user it shows the main frame, enters its application object as the running
// object, opens the file named on the command line (never an empty project), checks the
// installed siblings and the latest version, and shows the start dialog when no file was named.
#pragma once

#include <QString>
#include <QStringList>

struct CHarloStartupPlan {
    bool automation = false;       ///< started as an automation server
    QString className;             ///< --automation-class=<Class>
    QString client;                ///< --automation-client=<bus name>
    QString file;                  ///< the project file to open; empty: none
    bool showWindow = false;
    bool createAppProxy = false;   ///< make the application object and enter it as running
    bool checkSiblings = false;    ///< warn of installed siblings older than their minimum
    bool runVersionCheck = false;  ///< the start-up latest-version check
    bool showStartDialog = false;  ///< the start dialog (no file given)

    /// `arguments` with the program name first. `autoCheckLastVer` is the setting's value;
    /// `updateHostSet` whether a latest-version server is configured.
    static CHarloStartupPlan Make(const QStringList& arguments, int autoCheckLastVer, bool updateHostSet);
};
