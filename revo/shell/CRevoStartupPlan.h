// What the model program does at start, decided from its command line and settings before any
// window exists: started by an automation client it serves the client only (no window shown, no
// document, no running-object registration, no version check); started by a user it shows the
// main frame, registers its application object as the running one, opens the file given on the
// command line (never an empty document) and may look for a newer version.
#pragma once

#include <QString>
#include <QStringList>

struct CRevoStartupPlan {
    bool automation = false;      ///< --automation, /Automation or /Embedding
    QString className;            ///< --automation-class=<Class>
    QString client;               ///< --automation-client=<bus name>
    QString file;                 ///< the document to open; empty: none
    bool showWindow = false;
    bool registerActive = false;  ///< enter the application object in the running-object table
    bool runVersionCheck = false; ///< the "AUTO" latest-version check

    /// `arguments` with the program name first (as QCoreApplication::arguments gives them).
    /// `autoCheckLastVer` is the setting's value; `updateHostSet` whether a server is configured.
    static CRevoStartupPlan Make(const QStringList& arguments, int autoCheckLastVer, bool updateHostSet);
};
