// The design program's messages and questions as message boxes over the main window. The logic
// asks through IHarloUserInteraction (HarloUser()), so it never includes a widget.
#pragma once

#include "core/IHarloUserInteraction.h"

#include <QPointer>

class QWidget;

class CHarloWindowInteraction : public IHarloUserInteraction {
public:
    void SetOwner(QWidget* owner) { m_owner = owner; }

    void ShowMessage(const QString& text) override;
    Answer AskYesNo(const QString& text) override;
    Answer AskYesNoCancel(const QString& text) override;
    Answer AskOkCancel(const QString& text) override;
    /// Through CHarloFilePrompt, so window tests can answer it.
    QString AskSaveFilePath(const QString& title, const QString& filter, const QString& proposed) override;

private:
    QPointer<QWidget> m_owner;
};
