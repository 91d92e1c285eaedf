// Makes the TL/IL/absorption results window part of the program: the document and frame makers
// of template 114, so that "L5 Detail" (CHarloApp::OpenPartPerformance) opens it in the main
// frame. Called once on the application before its main frame is made.
#pragma once

class CHarloWinApp;

void RegisterMirelWindows(CHarloWinApp& app);
