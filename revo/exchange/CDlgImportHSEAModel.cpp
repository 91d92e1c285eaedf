/*
 * Drives the sibling program over automation and collects the files it exports. OpenProject must
 * come first: it leaves the dispatch objects in the members that FillModelList and ExportModel
 * work on, and without them these return an empty list or false. ExportModel then has the sibling
 * write into the temporary folder and keeps the path of each file that really appeared. Closing
 * the sibling leaves those files in place, so they can still be read after it has quit.
 */
#include "exchange/CDlgImportHSEAModel.h"

#include "exchange/CDispatchHistorySource.h"

#include "model/CProjectHistory.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "automation/CDispParams.h"
#include "automation/COleException.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

const QString CDlgImportHSEAModel::kClassName = QStringLiteral("Corvel.Application");

namespace {

/// Runs a step of the conversation with the sibling; a dispatch exception becomes the error text.
template <class F>
bool Guarded(QString& error, F step)
{
    // A step that returns false without raising leaves `error` as it was, which is how OpenProject
    // tells a silent refusal from a reported one.
    try {
        return step();
    } catch (const COleDispatchException& e) {
        error = e.m_strDescription;
    } catch (const COleException& e) {
        error = e.m_strText.isEmpty() ? COleException::DescribeCode(e.m_sc) : e.m_strText;
    }
    return false;
}

} // namespace

CDlgImportHSEAModel::CDlgImportHSEAModel() = default;

CDlgImportHSEAModel::~CDlgImportHSEAModel()
{
    CloseSibling();
    DeleteTempFiles();
}

std::unique_ptr<CProjectHistory> CDlgImportHSEAModel::TakeHistory()
{
    // The member is null afterwards, so a second call gives null until a project is opened again.
    return std::move(m_history);
}

void CDlgImportHSEAModel::DeleteTempFiles()
{
    // Destroying the QTemporaryDir removes the folder with its contents, so the paths are cleared
    // with it and the getters name no deleted file.
    m_tempDir.reset();
    m_modelFile.clear();
    m_hseaText.clear();
    m_expText.clear();
}

void CDlgImportHSEAModel::CloseSibling()
{
    if (m_app.GetIDispatch()) {
        // Close and quit are asked for; the process is ended when the last driver goes, whatever
        // the sibling answered.
        QString ignored;
        Guarded(ignored, [&] {
            if (m_projectFile.GetIDispatch())
                m_projectFile.InvokeMethodByName(QStringLiteral("Close"));
            CDispatch app = m_app;
            // A wait of 0 or less becomes 1, so the timeout set is always positive.
            app.SetCallTimeout(CDispatch::QuitWait() > 0 ? CDispatch::QuitWait() : 1);
            app.InvokeMethodByName(QStringLiteral("Quit"));
            return true;
        });
    }
    // The application goes last, after the objects obtained through it.
    m_models.ReleaseDispatch();
    m_project.ReleaseDispatch();
    m_projectFile.ReleaseDispatch();
    m_app.ReleaseDispatch();
}

bool CDlgImportHSEAModel::OpenProject()
{
    m_error.clear();
    CloseSibling();
    // A blank path fails without an error text, and the project opened before is closed by then.
    if (m_projectPath.trimmed().isEmpty())
        return false;
    CRevoWaitCursor wait(RevoContext().UserInteraction());
    if (!m_app.CreateDispatch(kClassName, &m_error))
        return false;
    const bool opened = Guarded(m_error, [&] {
        CDispParams path(1);
        // The sibling is a process of its own and may have another working directory, so it gets
        // an absolute path.
        path.SetString(0, QFileInfo(m_projectPath).absoluteFilePath());
        m_projectFile = m_app.CallDispatch(QStringLiteral("OpenProjectFile"), &path);
        if (!m_projectFile.GetIDispatch())
            return false;
        m_project = m_projectFile.GetDispatch(QStringLiteral("Project"));
        if (!m_project.GetIDispatch())
            return false;
        m_models = m_project.GetDispatch(QStringLiteral("HSEAModelData"));
        if (!m_models.GetIDispatch())
            return false;
        // Copied while the sibling runs, so the history outlives it; a project without one gives
        // an empty history.
        m_history = CDispatchHistorySource::CopyHistory(m_project.GetDispatch(QStringLiteral("ProjectHistory")));
        return true;
    });
    if (!opened) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("The SEA modelling program could not open %1.").arg(m_projectPath);
        // The copy is the last step of opening, so after a failure only one from an earlier
        // project could be left here.
        m_history.reset();
        CloseSibling();
    }
    return opened;
}

QStringList CDlgImportHSEAModel::FillModelList()
{
    QStringList names;
    if (!m_models.GetIDispatch())
        return names;
    // If a call raises midway, the names read so far are still returned and the reason is in
    // m_error.
    Guarded(m_error, [&] {
        const long count = m_models.GetLong(QStringLiteral("Count"));
        for (long i = 0; i < count; ++i) {
            CDispParams index(1);
            index.SetLong(0, i);
            CDispatch item = m_models.GetDispatch(QStringLiteral("Item"), &index);
            // A missing item still takes a row, because the row number is the index that
            // ExportModel expects.
            names << (item.GetIDispatch() ? item.GetString(QStringLiteral("Name")) : QString());
        }
        return true;
    });
    return names;
}

QString CDlgImportHSEAModel::TempName(const QString& ext)
{
    // The exports go to a folder of our own: names in a shared folder could be guessed and
    // taken first.
    if (!m_tempDir) {
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/revo-corvel-XXXXXX"));
        if (!dir->isValid())
            return QString();
        m_tempDir = std::move(dir);
    }
    // The counter is not reset by DeleteTempFiles: after export1.dat, export2.txt and export3.txt,
    // the next export starts with export4.dat.
    return m_tempDir->filePath(QStringLiteral("export%1%2").arg(++m_tempCount).arg(ext));
}

bool CDlgImportHSEAModel::ExportData(const QString& path, const CDispatch& object)
{
    CDispParams args(3);
    args.SetString(0, path);
    args.SetDispatch(1, object);
    args.SetBool(2, false);
    // The answer is read as a 16-bit automation boolean, where true is usually -1, so any nonzero
    // value counts as success.
    return short(m_project.CallVariant(QStringLiteral("ExportData"), &args).toInt()) != 0;
}

bool CDlgImportHSEAModel::ExportModel(int index)
{
    m_error.clear();
    // Files of an earlier export go first, so the getters never mix the results of two exports.
    DeleteTempFiles();
    if (!m_project.GetIDispatch())
        return false;
    CRevoWaitCursor wait(RevoContext().UserInteraction());
    if (!Guarded(m_error, [&] { return ExportAnalytical(); })) {
        DeleteTempFiles();
        return false;
    }
    QString ignored; // these two may fail: the import then finds no file
    Guarded(ignored, [&] {
        ExportHybrid(index);
        return true;
    });
    // Guarded separately, so that an exception in the hybrid export does not keep the measured
    // data from being exported.
    Guarded(ignored, [&] {
        ExportExperimental();
        return true;
    });
    return true;
}

bool CDlgImportHSEAModel::ExportAnalytical()
{
    CDispatch list = m_project.GetDispatch(QStringLiteral("ASEAModelData"));
    if (!list.GetIDispatch() || list.GetLong(QStringLiteral("Count")) <= 0)
        return false;
    CDispParams first(1);
    first.SetLong(0, 0);
    CDispatch model = list.GetDispatch(QStringLiteral("Item"), &first);
    if (!model.GetIDispatch())
        return false;
    const QString dat = TempName(QStringLiteral(".dat"));
    if (dat.isEmpty())
        return false;
    // Type 1 means an XML model file, 0 or anything above 1 an NTF one: for export1.dat and type 0
    // the file looked for is export1.ntf.
    const long type = m_project.GetLong(QStringLiteral("ModelFileType"));
    if (type < 0)
        return false;
    // The sibling writes the model file beside the ".dat" text, under the same name.
    const QString file = dat.left(dat.size() - 4) + (type == 1 ? QStringLiteral(".xml") : QStringLiteral(".ntf"));
    // The sibling's answer alone is not enough; the model file must exist too.
    if (!ExportData(dat, model) || !QFileInfo(file).isFile())
        return false;
    m_modelFile = file;
    return true;
}

void CDlgImportHSEAModel::ExportHybrid(int index)
{
    // An index outside the list, such as -1, exports no hybrid model, yet ExportModel still
    // succeeds with an empty hybrid text name.
    if (index < 0 || index >= m_models.GetLong(QStringLiteral("Count")))
        return;
    CDispParams at(1);
    at.SetLong(0, index);
    CDispatch model = m_models.GetDispatch(QStringLiteral("Item"), &at);
    const QString text = TempName(QStringLiteral(".txt"));
    if (model.GetIDispatch() && !text.isEmpty() && ExportData(text, model) && QFileInfo(text).isFile())
        m_hseaText = text;
}

void CDlgImportHSEAModel::ExportExperimental()
{
    CDispatch daq = m_project.GetDispatch(QStringLiteral("DAQData"));
    if (!daq.GetIDispatch())
        return;
    // The data is updated before and after the pair setting, and the target energies are reset,
    // all before the export reads it. An exception in any of these calls leaves m_expText empty.
    daq.CallBool(QStringLiteral("UpdateExpSEAData"));
    CDispParams enable(1);
    enable.SetBool(0, true);
    daq.InvokeMethodByName(QStringLiteral("EnableSrcErExpPair"), &enable);
    daq.InvokeMethodByName(QStringLiteral("UpdateExpSEAData"));
    CDispParams reset(3);
    reset.SetBool(0, true);
    reset.SetBool(1, true);
    reset.SetBool(2, false);
    daq.InvokeMethodByName(QStringLiteral("ResetAllTargetEnergy"), &reset);
    const QString text = TempName(QStringLiteral(".txt"));
    if (!text.isEmpty() && ExportData(text, daq) && QFileInfo(text).isFile())
        m_expText = text;
}
