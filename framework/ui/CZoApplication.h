// The programs' application object with windows. Qt hands every event to notify, so this is the
// last place a failure that a command or slot let through can be stopped before it ends the
// program: there it is said to the user (CZoCommandGuard) and only the event's handling ends.
// The commands' own guards catch first, before the failure unwinds through Qt's frames.
#pragma once

#include <QApplication>

class CZoApplication : public QApplication {
    Q_OBJECT
public:
    CZoApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
