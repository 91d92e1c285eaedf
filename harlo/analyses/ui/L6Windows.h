// Makes the L6 side part of the program: the document and frame makers of templates 117 (IL/Alpha
// graph), 118 (thickness-distribution graph), 120 (flat-sample IL/Alpha) and 121 (parts
// information), the L6 results bar behind the design sheet's "Show L6 Results", the thickness
// files behind the thickness map, and the post-processor the L6 builder reads materials and
// thickness files from. Called once on the application before its main frame is made.
#pragma once

class CHarloWinApp;

void RegisterL6Windows(CHarloWinApp& app);
