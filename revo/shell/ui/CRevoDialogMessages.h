// Texts and message boxes of the model program's dialogs. Every text comes from the string
// table by id; the boxes go through one replaceable handler so that tests answer them instead
// of a user (a modal box would stop an offscreen test).
#pragma once

#include "model/IRevoUserInteraction.h"

#include <QString>

#include <functional>

class QWidget;

class CRevoDialogMessages {
public:
    /// Shows a text with the box flags of IRevoUserInteraction; returns the answer (kIdOk, ...).
    using Handler = std::function<int(QWidget* parent, const QString& text, unsigned flags)>;

    /// The text of a string id: the open document's language table, else the built-in text.
    static QString Text(int id);
    /// Shows the text of a string id.
    static int Show(QWidget* parent, int id, unsigned flags = IRevoUserInteraction::kIconWarning);
    static int ShowText(QWidget* parent, const QString& text, unsigned flags = IRevoUserInteraction::kIconWarning);
    /// Replaces the message boxes; an empty handler restores them.
    static void SetHandler(Handler handler);
};
