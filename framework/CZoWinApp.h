// The application base both programs are built on: the registered document templates (found by
// name or resource id), and the language string table chosen by the "Language" setting. A
// language switch loads the new table first and makes it current only when it loaded, so a
// failed switch leaves the program with the table it had.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class CStringTable;
class CZoDocTemplate;
class IZoFrame;

/// The main window as the application base sees it.
class IZoMainWindow {
public:
    virtual ~IZoMainWindow() = default;
    /// The language changed (message 0x6D3): reload menus and texts.
    virtual void OnLanguageChanged() = 0;
    /// The frame of the active MDI child; null when none.
    virtual IZoFrame* GetActiveFrame() const = 0;
};

class CZoWinApp {
public:
    static constexpr int kLanguageEnglish = 9;
    static constexpr int kLanguageJapanese = 17;
    /// String id of the application title.
    static constexpr int kAppTitleStringId = 57344;
    /// The message the main window and the frames get after a language switch.
    static constexpr int kMsgLanguageChanged = 0x6D3;
    /// The message shown when a language table cannot be loaded.
    static const QString kLoadFailedText;

    CZoWinApp();
    virtual ~CZoWinApp();
    CZoWinApp(const CZoWinApp&) = delete;
    CZoWinApp& operator=(const CZoWinApp&) = delete;

    /// The application object; null before one is made.
    static CZoWinApp* Current();

    /// Loads the stored language (false when that fails: the program does not start), then
    /// takes the application name from string 57344 when the table has it.
    virtual bool InitInstance();
    /// Lets the language table go.
    virtual int ExitInstance();

    // --- document templates -------------------------------------------------------------------
    /// Registers a template; the first one is the main template.
    CZoDocTemplate* AddDocTemplate(std::unique_ptr<CZoDocTemplate> docTemplate);
    int GetTemplateCount() const { return int(m_templates.size()); }
    CZoDocTemplate* GetTemplate(int index) const;
    /// First template (in registration order) whose document name equals `name` exactly.
    virtual CZoDocTemplate* FindTemplateByName(const QString& name) const;
    /// The template registered with string id `id`; null when the string cannot be loaded or
    /// its document name matches no template.
    virtual CZoDocTemplate* FindTemplateById(int id) const;
    /// The save question for every modified document of every template; false when cancelled.
    bool SaveAllModified();

    // --- language -----------------------------------------------------------------------------
    /// The library name of language `lang`; empty when the program has no language libraries
    /// (its texts are built in). The model program: "Revo_jpn" for 17, "Revo_eng" otherwise.
    virtual QString GetLanguageLibraryName(int lang) const;
    /// Switches to language `lang`. The same language does nothing. Otherwise the new table is
    /// loaded first; when that fails "Failed to load the resource dll." is shown and the old
    /// table and language stay. On success the table becomes the resource table, the templates
    /// reload, the main window gets 0x6D3 and the setting "Language" is written.
    virtual bool SetLanguage(int lang);
    /// SetLanguage of the stored "Language" setting.
    virtual bool LoadLanguage();
    /// Reloads the resources of every reloadable template and tells each open document's
    /// frame (0x6D3).
    void ReloadDocTemplates();
    /// Language id of the loaded table; 0 before one was loaded.
    int GetCurrentLanguage() const { return m_nCurrentLanguage; }
    std::shared_ptr<const CStringTable> GetLanguageTable() const { return m_pLanguageTable; }
    /// The current table's text of `id`; empty when it has none.
    QString LoadString(int id) const;

    // --- identity and main window -----------------------------------------------------------------
    const QString& GetAppName() const { return m_appName; }
    void SetAppName(const QString& name);
    /// The maker's name the settings keys are formed with ("Vornhal Works").
    const QString& GetRegistryKey() const { return m_registryKey; }
    void SetRegistryKey(const QString& key);
    IZoMainWindow* GetMainWnd() const { return m_pMainWnd; }
    void SetMainWnd(IZoMainWindow* window) { m_pMainWnd = window; }
    /// Shows a message to the user (through the installed message sink).
    virtual void ShowMessage(const QString& text);

private:
    std::vector<std::unique_ptr<CZoDocTemplate>> m_templates;
    std::shared_ptr<const CStringTable> m_pLanguageTable;
    int m_nCurrentLanguage = 0;
    QString m_appName;
    QString m_registryKey;
    IZoMainWindow* m_pMainWnd = nullptr;
    CZoWinApp* m_pPrevious = nullptr;
};
