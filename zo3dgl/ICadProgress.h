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
/// reading text) and closes it when done, checks Cancel per line and moves the bar. In a progress
/// an import opened (CCadImportProgress) it fills the part the import gives the read.
class CCadReadProgress {
public:
    /// `name` is the file's name shown in the text.
    explicit CCadReadProgress(const QString& name);
    /// Closes the progress when this reader opened it (whether the read ended or failed).
    ~CCadReadProgress();
    CCadReadProgress(const CCadReadProgress&) = delete;
    CCadReadProgress& operator=(const CCadReadProgress&) = delete;
    /// Raises the cancel exception when the user pressed Cancel, or when the progress that was
    /// open has gone (closed under the reader).
    void Check();
    /// Moves the bar, 0 to 200 (only when the position changes).
    void SetPos(int position);

private:
    ICadProgress* m_progress = nullptr;
    bool m_opened = false;
    int m_pos = -1;
};

/// The progress of a whole import: the read fills the first part of the bar, then each later
/// part of the import (storing what was read, drawing it) the next, its name in the text, so the
/// bar is full only when the import is over. It opens the progress (without a factory the import
/// runs without one) and closes it when it goes. Only the thread that reads uses it.
class CCadImportProgress {
public:
    /// The bar's scale; a part ends at a position of it.
    static constexpr int kScale = 1000;
    /// Opens the progress of importing `name`; the read fills the bar up to `readEnd`.
    CCadImportProgress(const QString& name, int readEnd);
    ~CCadImportProgress();
    CCadImportProgress(const CCadImportProgress&) = delete;
    CCadImportProgress& operator=(const CCadImportProgress&) = delete;

    /// A part after the read: its text, and the bar from where the last part ended up to `end`.
    /// The user may act at once (the text is drawn).
    void BeginPart(const QString& text, int end);
    /// Moves the bar to `share` (0 to 1) of the part.
    void SetShare(double share);
    /// SetShare, then raises the cancel exception when the user pressed Cancel (Poll's rules).
    void Step(double share);
    /// Lets the user act (now and then, as the readers do) and gives whether Cancel was pressed
    /// since the import began or the progress has gone; it never raises.
    bool Poll();
    /// The part is done and the import too: the bar full.
    void Finish();

private:
    ICadProgress* m_progress = nullptr;
    int m_begin = 0;
    int m_end = 0;
    int m_pos = -1;
    bool m_cancelled = false;
};
