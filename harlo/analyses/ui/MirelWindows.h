// Makes the supplementary analyses' windows part of the program: the document and frame makers
// of templates 114 (TL/IL/absorption results, opened by "L5 Detail" through
// CHarloApp::OpenPartPerformance), 126 (stiffness ratios, CHarloApp::OpenStiffnessRatio) and
// 119 (flat-sample specifications, CHarloApp::OpenFlatSample), so that they open in the main
// frame; and the FEM transfer bar that the structural design sheet's
// "Transfer to FEM" opens. Called once on the application before its main frame is made.
#pragma once

class CHarloWinApp;

void RegisterMirelWindows(CHarloWinApp& app);
