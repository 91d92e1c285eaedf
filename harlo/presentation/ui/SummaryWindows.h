// Makes the summary controllers part of the program: the document and frame makers of templates
// 111 (acoustic) and 122 (structural), so that "Show Summary" opens them in the main frame.
// Called once on the application before its main frame is made.
#pragma once

class CHarloWinApp;

void RegisterSummaryWindows(CHarloWinApp& app);
