// Makes the design sheets (templates 112 acoustic, 124 structural), the power-contribution
// window (123) and the thickness map (116) part of the program: their document and frame
// makers, and what a sheet's clicks open. Called once on the application before its main
// frame is made.
#pragma once

class CHarloWinApp;
class CHarloSheet;
class QWidget;

void RegisterSheetWindows(CHarloWinApp& app);
/// The sheet's graphs go to the ETL graph window and its questions to the two display-option
/// dialogs, over `parent`.
void ConnectSheetActions(CHarloSheet& sheet, QWidget* parent);
