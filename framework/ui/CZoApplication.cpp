/*
 * Wraps Qt's event delivery in a catch-all handler that reports the exception and returns false as
 * the event's result.
 */
#include "framework/ui/CZoApplication.h"

#include "framework/CZoCommandGuard.h"

CZoApplication::CZoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool CZoApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        CZoCommandGuard::Report(std::current_exception());
        return false;
    }
}
