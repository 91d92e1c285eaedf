// Every path by which a model project's data leaves the program (menu commands, automation
// members) asks here first: a model project holding a user lock is never exported.
#pragma once

class CHSEAProject;
class IRevoProjectContext;

class CModelExportGuard {
public:
    /// "The model is protected": shown when an interactive export is refused.
    static constexpr int kMsgProtected = 7885;

    /// True when the model project exists and records no panel or trim-part lock.
    static bool IsExportAllowed(const CHSEAProject* project);
    /// The interactive form: shows message 7885 when the export is refused.
    static bool CheckExport(const CHSEAProject* project, const IRevoProjectContext& context);
};
