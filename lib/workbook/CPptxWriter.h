// Writes an in-memory presentation as a .pptx file (Office Open XML, written with libzip and
// pugixml): one slide master, one layout and theme, and a slide per slide of the presentation.
// The file is written beside its destination under a temporary name and renamed over it only
// when complete, so a failed save never leaves a half file over a good one.
#pragma once

#include <QString>

class CPresentation;

class CPptxWriter {
public:
    /// False with the reason in `error` when the file cannot be written.
    static bool Write(const CPresentation& presentation, const QString& path, QString* error);
};
