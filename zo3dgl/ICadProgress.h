// The progress of a CAD reader, free of widgets: a bar over a range, a text, and a Cancel that
// the reader polls between lines. One is open at a time; the host decides what it looks like by
// installing a factory (the library's progress dialog in zo3dgl/ui, a fake in tests). Without a
// factory the readers run without one.
#pragma once

#include <QString>

#include <functional>

class ICadProgress {
public:
    virtual ~ICadProgress() = default;
    /// Range [low, high], position back to low.
    virtual void SetRange(int low, int high) = 0;
    virtual void SetPos(int position) = 0;
    virtual void SetText(const QString& text) = 0;
    /// Lets the user act (the dialog pumps the program's events), then gives whether Cancel was
    /// pressed since the last call and clears that.
    virtual int CheckCancel() = 0;
};

/// Makes the progress shown while a reader works; null when it cannot.
using CadProgressFactory = std::function<ICadProgress*()>;
/// Installs the host's factory; gives the one it replaces.
CadProgressFactory SetCadProgressFactory(CadProgressFactory factory);

/// Opens the progress through the factory; null when one is open already or there is no factory.
ICadProgress* OpenCadProgressDlg();
/// The open progress, null when none.
ICadProgress* GetCadProgressDlg();
/// Closes (deletes) the open progress; nothing when none is open.
void CloseCadProgressDlg();
/// Forgets `progress` when it is the open one, without deleting it (it is being deleted by its
/// owner): a reader's next check then stops the read.
void ForgetCadProgressDlg(const ICadProgress* progress);

/// What a reader does with the progress: opens it when none is open (range 0 to 200 and the
/// reading text), checks Cancel per line and moves the bar.
class CCadReadProgress {
public:
    /// `name` is the file's name shown in the text.
    explicit CCadReadProgress(const QString& name);
    /// Raises the cancel exception when the user pressed Cancel, or when the progress that was
    /// open has gone (closed under the reader).
    void Check();
    /// Moves the bar (only when the position changes).
    void SetPos(int position);

private:
    ICadProgress* m_progress = nullptr;
    int m_pos = -1;
};
