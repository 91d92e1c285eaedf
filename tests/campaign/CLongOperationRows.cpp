#include "CLongOperationRows.h"

#include <QRegularExpression>

namespace {

// Menus are named by their command's text alone: the program's menu titles follow its language.
// A rule of two lines in any order looks from the scene's start only (\A): tried at every
// position, over the hundreds of steps a long operation's scene holds, it took minutes a tick.
// The same user steps start other work too (a file dialog of another command, a dialog's OK that
// only closes it): a rule names what only its row's operation shows, and the rows are tried in
// this order, the narrower first.
const QString kCadFile = QStringLiteral("^step: .*file dialog \"Import CAD File\": .*\\.%1$");
const QString k3D = QStringLiteral("CRevo3DModelFrame");
const QString kOpen3D = QStringLiteral("menu: > 3D Model$");
const QString kSummary = QStringLiteral("CSummaryFrame");
const QString kOpenSummary = QStringLiteral("button:^Show Summary$");

} // namespace

const std::vector<CLongOperationRows::Rule>& CLongOperationRows::Rules()
{
    static const std::vector<Rule> rules = {
        // The model program.
        {QStringLiteral("revo"), QStringLiteral("Solve"), QStringLiteral("^step: .* in CDlgSolveWnd "),
         QStringLiteral("menu: > Solve\\.\\.\\.$"), {}, {}, {}},
        {QStringLiteral("revo"), QStringLiteral("CLF Magnification"), QStringLiteral("^step: .* in CDlgClfMag "),
         QStringLiteral("menu: > CLF Magnification\\.\\.\\.$"), {}, {}, {}},
        {QStringLiteral("revo"), QStringLiteral("Import CAD File (Nastran)"), kCadFile.arg(QStringLiteral("(bdf|nas|dat|blk)")),
         QStringLiteral("button:^Import CAD File"), k3D, kOpen3D, QStringLiteral("\\.bdf$")},
        {QStringLiteral("revo"), QStringLiteral("Import CAD File (IGES)"), kCadFile.arg(QStringLiteral("(igs|iges)")),
         QStringLiteral("button:^Import CAD File"), k3D, kOpen3D, QStringLiteral("\\.igs$")},
        {QStringLiteral("revo"), QStringLiteral("Copy3Dmodel's wait"), QStringLiteral("^script: copy 3D model"),
         QStringLiteral("script:copy 3D model"), k3D, kOpen3D, {}},
        {QStringLiteral("revo"), QStringLiteral("Update All Models"), QStringLiteral("^step: .*menu [^>\n]+ > Update All Models$"),
         QStringLiteral("menu: > Update All Models$"), {}, {}, {}},
        {QStringLiteral("revo"), QStringLiteral("Rebuild Hybrid Data"), QStringLiteral("^step: .*menu [^>\n]+ > Rebuild Hybrid Data$"),
         QStringLiteral("menu: > Rebuild Hybrid Data$"), {}, {}, {}},
        // A trims' dialog or command (Modify Trims, Trim Calculation Options) whose OK recomputes
        // the models' TLs, with the status bar's progress up.
        {QStringLiteral("revo"), QStringLiteral("trim TL calculation"),
         QStringLiteral("\\A(?=[\\s\\S]*^step: .*Trim)(?=[\\s\\S]*^status: )"),
         QStringLiteral("menu: > Trim Calculation Options\\.\\.\\.$"), {}, {}, {}},
        // Its window opens from a result's entry of the base model's Trim Optimization menu and a
        // target cavity; its OK runs it.
        {QStringLiteral("revo"), QStringLiteral("trim optimisation"), QStringLiteral("^step: .* in CDlgTrimOptWnd "),
         QStringLiteral("button:^OK$"), QStringLiteral("CDlgTrimOptWnd"), QStringLiteral("menu: > Trim Optimization > "), {}},
        {QStringLiteral("revo"), QStringLiteral("cavity experimental results import"),
         QStringLiteral("^step: .*(Cavity Experimental Results|CPSheetSelectCavExpRes|\"Experimental Energy Ratios\")"),
         QStringLiteral("menu: > Cavity Experimental Results\\.\\.\\.$"), {}, {}, {}},
        // The new document's import and the open of a document read their files on a thread;
        // the campaign leaves finding them to its random user.
        {QStringLiteral("revo"), QStringLiteral("File > New from model files"),
         QStringLiteral("^step: .*(CPSheetNewModelWnd|\"New Model from Model Files\")"), {}, {}, {}, {}},
        {QStringLiteral("revo"), QStringLiteral("Open a document"), QStringLiteral("^step: .*file dialog \"Open\": .*\\.revo$"), {}, {}, {}, {}},
        // The design program.
        {QStringLiteral("harlo"), QStringLiteral("Calculate ETLs (summary)"), QStringLiteral("^step: .*\"Calculate ETLs\" .*CSummaryFrame"),
         QStringLiteral("button:^Calculate ETLs$"), kSummary, kOpenSummary, {}},
        // The program's Calculate ETLs has no menu item: a script's CalculateEtls reaches it, with
        // a design sheet the child window the program works on.
        {QStringLiteral("harlo"), QStringLiteral("Calculate ETLs (sheet)"),
         QStringLiteral("^step: (.*: )?(menu (.* > )?|user: toolbar button \"|click \")Calculate ETLs\\b|"
                        "\\A(?=[\\s\\S]*^script: calculate\\b)(?=[\\s\\S]*^active: CHarloSheetFrame\\b)"),
         QStringLiteral("script:calculate"), QStringLiteral("CHarloSheetFrame"), {}, {}},
        {QStringLiteral("harlo"), QStringLiteral("Replace ETLs"), QStringLiteral("^step: .*(\"Replace ETLs\"|CDlgExchangeEtl)"),
         QStringLiteral("button:^Replace ETLs$"), kSummary, kOpenSummary, {}},
        {QStringLiteral("harlo"), QStringLiteral("TL/IL/absorption analysis"), QStringLiteral("^step: .*(CFlatSampleWindow|Calculate\\sIL/Alpha)"),
         QStringLiteral("button:^Show L6\\sResults$"), QStringLiteral("CHarloSheetFrame"), {}, {}},
        {QStringLiteral("harlo"), QStringLiteral("L6 results"), QStringLiteral("^step: .*\"Layer/Material\\sSpecification\""),
         QStringLiteral("button:^Show L6\\sResults$"), QStringLiteral("CHarloSheetFrame"), {}, {}},
        {QStringLiteral("harlo"), QStringLiteral("Define Ref. Area parts import"), QStringLiteral("^step: .*(\"Define Ref\\. Area\"|CDlgDefPartRefAreaWnd)"),
         QStringLiteral("button:^Define Ref\\. Area$"), {}, {}, {}},
        {QStringLiteral("harlo"), QStringLiteral("FEM transfer output"), QStringLiteral("^step: .*Calculate\\sEquivalent Stiffness\\b.*CDlgWizTransferToFem"),
         QStringLiteral("button:^Transfer to FEM$"), QStringLiteral("CHarloSheetFrame"), {}, {}},
        // The bar's opening reads the FEM model's panel data with a progress window, where they
        // are not read yet (after the output's rule: a scene with the bar's calculation is the
        // output's).
        {QStringLiteral("harlo"), QStringLiteral("FEM panel densities import"),
         QStringLiteral("\\A(?=[\\s\\S]*^step: .*\"Transfer to FEM\" .*CHarloSheetFrame)(?=[\\s\\S]*^progress: )"),
         QStringLiteral("button:^Transfer to FEM$"), QStringLiteral("CHarloSheetFrame"), {}, {}},
        // The post-processing window's own Output to Excel, opened by the summary's button of
        // the same name.
        {QStringLiteral("harlo"), QStringLiteral("Output to Excel"), QStringLiteral("^step: .*\"Output to Excel\" .*CDlgPostProcessing"),
         QStringLiteral("button:^Output to Excel$"), QStringLiteral("CDlgPostProcessing"), QStringLiteral("summary:^Output to Excel$"), {}},
        {QStringLiteral("harlo"), QStringLiteral("level-table output"), QStringLiteral("^step: .*(\"Level to Output\"|COutput)"),
         QStringLiteral("button:^Level to Output$"), kSummary, kOpenSummary, {}},
    };
    return rules;
}

std::vector<CLongOperationRows::Rule> CLongOperationRows::RulesOf(const QString& program)
{
    std::vector<Rule> picked;
    for (const Rule& rule : Rules())
        if (rule.program == program)
            picked.push_back(rule);
    return picked;
}

QString CLongOperationRows::RowOf(const QString& program, const QStringList& scene)
{
    const QString text = scene.join(QLatin1Char('\n'));
    for (const Rule& rule : Rules())
        if (rule.program == program &&
            QRegularExpression(rule.recognise, QRegularExpression::MultilineOption).match(text).hasMatch())
            return rule.operation;
    return {};
}

const CLongOperationRows::Rule* CLongOperationRows::RuleOf(const QString& program, const QString& operation)
{
    for (const Rule& rule : Rules())
        if (rule.program == program && rule.operation == operation)
            return &rule;
    return nullptr;
}
