/*
 * Looks up the 3D window's texts by id, trying the language library first and then a fixed English
 * table.
 */
#include "shell/Revo3DStringIds.h"

#include "framework/CLanguageLibrary.h"

#include <QHash>

QString Revo3DText(int id)
{
    // The table is built once, on the first call, and is only read afterwards.
    static const QHash<int, QString> texts = {
        {Revo3DStr::MsgImageCopied, QStringLiteral("The picture of the 3D model was copied to the clipboard.")},
        {Revo3DStr::MsgImageCopyFailed, QStringLiteral("The picture of the 3D model could not be copied.")},
        {Revo3DStr::MouseOpeHelp,
         QStringLiteral("Left button: turn. Right button: move. Both buttons or the wheel: zoom. "
                        "Click a panel or cavity to select it; hold Ctrl to add to the selection.")},
        {Revo3DStr::MouseOpeCentre, QStringLiteral("Turn and zoom about the centre")},
        {Revo3DStr::MouseOpeWalk, QStringLiteral("Turn about the eye and walk")},
        {Revo3DStr::MouseOpeTitle, QStringLiteral("Mouse Operation")},
        {Revo3DStr::TitleModelView, QStringLiteral("3D Model")},
        {Revo3DStr::TreeShells, QStringLiteral("Shells")},
        {Revo3DStr::TreeCavities, QStringLiteral("Cavities")},
        {Revo3DStr::TreeCAD, QStringLiteral("CAD Files")},
    };
    const QString loaded = CLanguageLibrary::LoadString(id);
    // An empty loaded text counts as missing. An id that is in neither place gives an empty
    // string, because QHash::value returns a default QString.
    return loaded.isEmpty() ? texts.value(id) : loaded;
}
