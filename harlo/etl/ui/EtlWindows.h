// The entry points of the ETL calculation's windows and dialogs, for the program's menus and
// the result windows that open them. Each keeps at most one instance open and hands it back.
#pragma once

#include "element/CZoArray.h"

#include <QList>
#include <QString>
#include <QStringList>

class CEtlGraphWindow;
class CZoFunc;
class QWidget;

/// Opens the ETL graph window (or takes the open one), shows the functions of the models
/// (`names` may leave a name empty: the model's own), sets the two titles and refreshes it.
/// The window copies the values: the functions may go away afterwards.
CEtlGraphWindow* OpenEtlGraph(QWidget* parent, const CZoArray<int>& models, const QList<const CZoFunc*>& funcs,
                              const QStringList& names, const QString& title1, const QString& title2);
/// The open ETL graph window, null when none.
CEtlGraphWindow* GetEtlGraphWindow();
