/*
 * Keeps the application object's shared state: the current instance, the document templates it
 * owns and the language table. Startup runs through InitInstance, LoadLanguage and SetLanguage,
 * which installs the table before the templates, frames and main window are told to reload. The
 * table is held here and also registered with CLanguageLibrary, so both holders must let go of it
 * when the program ends.
 */
#include "framework/CZoWinApp.h"

#include "framework/CLanguageLibrary.h"
#include "framework/CStringTable.h"
#include "framework/CZoDocTemplate.h"
#include "framework/CZoDocument.h"
#include "framework/CZoMessageSink.h"
#include "framework/IZoFrame.h"

#include "settings/CSettingsStore.h"

#include <QCoreApplication>
#include <QDebug>

#include <atomic>

namespace {
std::atomic<CZoWinApp*> s_current{nullptr};
} // namespace

const QString CZoWinApp::kLoadFailedText = QStringLiteral("Failed to load the resource dll.");

// One atomic exchange makes this object current and remembers the one before it, which the
// destructor puts back.
CZoWinApp::CZoWinApp()
    : m_registryKey(QStringLiteral("Vornhal Works"))
    , m_pPrevious(s_current.exchange(this))
{
    if (QCoreApplication::instance())
        m_appName = QCoreApplication::applicationName();
}

CZoWinApp::~CZoWinApp()
{
    // Templates go first, while Current() and the language table can still be reached from their
    // destructors.
    m_templates.clear();
    if (m_pLanguageTable && CLanguageLibrary::GetResourceTable() == m_pLanguageTable)
        CLanguageLibrary::SetResourceTable(nullptr);
    CZoWinApp* self = this;
    // Puts the previous object back only if this one is still current; a newer object stays in
    // place.
    s_current.compare_exchange_strong(self, m_pPrevious);
}

CZoWinApp* CZoWinApp::Current()
{
    return s_current.load();
}

bool CZoWinApp::InitInstance()
{
    if (!LoadLanguage())
        return false;
    const QString title = LoadString(kAppTitleStringId);
    if (!title.isEmpty())
        SetAppName(title.left(255));
    return true;
}

int CZoWinApp::ExitInstance()
{
    if (m_pLanguageTable) {
        // Only this object's own table is withdrawn; one installed by someone else since then
        // stays.
        if (CLanguageLibrary::GetResourceTable() == m_pLanguageTable)
            CLanguageLibrary::SetResourceTable(nullptr);
        m_pLanguageTable.reset();
    }
    return 0;
}

CZoDocTemplate* CZoWinApp::AddDocTemplate(std::unique_ptr<CZoDocTemplate> docTemplate)
{
    if (!docTemplate)
        return nullptr;
    if (docTemplate->GetResourceString().isEmpty())
        docTemplate->LoadTemplate();
    // The application owns the template from here. The returned pointer stays valid as the list
    // grows, because the list moves its owning pointers and not the templates.
    m_templates.push_back(std::move(docTemplate));
    return m_templates.back().get();
}

CZoDocTemplate* CZoWinApp::GetTemplate(int index) const
{
    return index >= 0 && index < int(m_templates.size()) ? m_templates[size_t(index)].get() : nullptr;
}

CZoDocTemplate* CZoWinApp::FindTemplateByName(const QString& name) const
{
    for (const auto& t : m_templates) {
        if (t->GetDocString(CZoDocTemplate::docName) == name)
            return t.get();
    }
    return nullptr;
}

CZoDocTemplate* CZoWinApp::FindTemplateById(int id) const
{
    QString text = LoadString(id);
    if (text.isEmpty()) {
        // Without a language table the templates' own strings stand for the resources.
        for (const auto& t : m_templates) {
            if (t->GetResourceId() == id) {
                text = t->GetResourceString();
                break;
            }
        }
    }
    if (text.isEmpty())
        return nullptr;
    // The document name is the second line of the string: "Main\nPart\nFiles" gives "Part". A
    // string of one line searches for the empty name.
    const QStringList parts = text.split(u'\n');
    return FindTemplateByName(parts.size() > 1 ? parts[1] : QString());
}

bool CZoWinApp::SaveAllModified()
{
    for (const auto& t : m_templates) {
        for (int i = 0; i < t->GetDocumentCount(); ++i) {
            // The first cancel ends the walk; documents already handled before it are not undone.
            if (!t->GetDocument(i)->SaveModified())
                return false;
        }
    }
    return true;
}

QString CZoWinApp::GetLanguageLibraryName(int) const
{
    return QString();
}

bool CZoWinApp::SetLanguage(int lang)
{
    if (lang == m_nCurrentLanguage)
        return true;
    const QString name = GetLanguageLibraryName(lang);
    // An empty name means there is no table to load: the current table stays, and the switch still
    // goes on to the reload and the setting.
    if (!name.isEmpty()) {
        // The new table is loaded before the old one goes, so a failure leaves the program
        // with a table it can still use.
        QString error;
        std::shared_ptr<const CStringTable> table = CLanguageLibrary::Load(name, &error);
        if (!table) {
            qWarning().noquote() << error;
            ShowMessage(kLoadFailedText);
            return false;
        }
        m_pLanguageTable = std::move(table);
        CLanguageLibrary::SetResourceTable(m_pLanguageTable);
    }
    m_nCurrentLanguage = lang;
    ReloadDocTemplates();
    if (m_pMainWnd)
        m_pMainWnd->OnLanguageChanged();
    // Comes last, so a switch that failed above never changes the stored language.
    SetLanguageOption(lang);
    return true;
}

bool CZoWinApp::LoadLanguage()
{
    return SetLanguage(GetLanguageOption());
}

void CZoWinApp::ReloadDocTemplates()
{
    for (const auto& t : m_templates) {
        if (t->IsReloadable())
            t->ReloadResources();
        // Only a document's first frame is told, and a document without frames is skipped. An MDI
        // child of a multi-document template gets its menu before it hears of the new language.
        for (int i = 0; i < t->GetDocumentCount(); ++i) {
            CZoDocument* doc = t->GetDocument(i);
            if (doc->GetFrames().empty())
                continue;
            IZoFrame* frame = doc->GetFrames().front();
            if (frame->IsMDIChild() && t->IsMultiDocTemplate())
                frame->SetTemplateMenu(t.get());
            frame->OnLanguageChanged();
        }
    }
}

QString CZoWinApp::LoadString(int id) const
{
    return m_pLanguageTable ? m_pLanguageTable->Text(id) : QString();
}

void CZoWinApp::SetAppName(const QString& name)
{
    m_appName = name;
}

void CZoWinApp::SetRegistryKey(const QString& key)
{
    m_registryKey = key;
}

void CZoWinApp::ShowMessage(const QString& text)
{
    CZoMessageSink::Show(text);
}
