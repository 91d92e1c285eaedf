// String ids of the model program's 3D model window and its mouse-operation panel. Texts come
// from the language table first, else from the built-in English texts below.
#pragma once

#include <QString>

namespace Revo3DStr {
inline constexpr int MsgImageCopied = 7893;    ///< the 3D view's picture is on the clipboard
inline constexpr int MsgImageCopyFailed = 7894;
inline constexpr int MouseOpeHelp = 8149;      ///< help text of the mouse-operation panel
inline constexpr int MouseOpeCentre = 4305;    ///< radio button: turn and zoom about the centre
inline constexpr int MouseOpeWalk = 4306;      ///< radio button: turn about the eye and travel
inline constexpr int MouseOpeTitle = 271;      ///< the panel's caption
inline constexpr int TitleModelView = 105;     ///< the window's title ("ModelView2")
inline constexpr int TreeShells = 29201;       ///< the tree pane's group of shells
inline constexpr int TreeCavities = 29202;     ///< the tree pane's group of cavities
inline constexpr int TreeCAD = 29203;          ///< the tree pane's group of imported CAD files
} // namespace Revo3DStr

/// The current language's text of a 3D window string id, else the built-in English one.
QString Revo3DText(int id);
