// Which row of docs/long-operations.md a long operation the campaign interrupts belongs to, told
// by what the program shows while it runs (a "scene": the steps since the user's last outermost
// step, the windows shown, the progress windows and status bar, the script's running call), and
// how the campaign starts a row's operation when a run has not met it yet. Pure logic: the user
// (CUiMonkey) collects the scene from the windows and does the starting.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CLongOperationRows
{
public:
    struct Rule
    {
        QString program;   ///< "revo" or "harlo"
        QString operation; ///< the row's first cell
        /// A pattern over the scene's lines (multi-line: ^ and $ are a line's ends).
        QString recognise;
        /// How the campaign starts it: "menu:<pattern of the menu path>", "button:<pattern of the
        /// button's text>" (in a window of class `window`), "script:<the script's call>", or empty
        /// where the campaign has no way in and the random user has to find it.
        QString start;
        QString window; ///< the class (a pattern) of the window the start needs shown, or empty
        /// How to show that window ("menu:..." or "button:..."; "summary:<pattern of a button>":
        /// the summary's button with two models marked and a SYSTEM chosen), or empty.
        QString open;
        QString file;   ///< a pattern of the file to choose in the start's file dialog, or empty
    };

    /// The rules of both programs, one a row.
    static const std::vector<Rule>& Rules();
    /// The rules of one program.
    static std::vector<Rule> RulesOf(const QString& program);
    /// The row whose rule the scene matches first, or empty. Lines look like "step: <what the
    /// user did>", "window: <class> \"<title>\"", "progress: \"<title>\"", "status: <text>",
    /// "script: <the running call>".
    static QString RowOf(const QString& program, const QStringList& scene);
    /// The rule of a row, or null.
    static const Rule* RuleOf(const QString& program, const QString& operation);
};
