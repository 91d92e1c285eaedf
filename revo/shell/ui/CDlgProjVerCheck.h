// The project version window: the running program's version beside the version a model project
// was calculated with. The document's checks after an open fill it; it starts hidden and its
// caller shows or closes it. It exists at most once; Escape does not close it.
#pragma once

#include "shell/CProjectVersion.h"

#include <QDialog>

class CHSEAProject;
class QLabel;

class CDlgProjVerCheck : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5105;

    /// The existing window, or a new hidden one.
    static CDlgProjVerCheck* Open(QWidget* parent);
    /// The window, null while it does not exist.
    static CDlgProjVerCheck* Instance();
    /// Destroys the window; nothing when there is none.
    static void Close();

    /// Fills both versions from the program and the project's calculation version stamp; true
    /// when the project is older (major, or minor at equal major). False at once without project.
    bool Check(const CHSEAProject* project);
    /// The same with the project's stamp text given.
    bool CheckStamp(const QString& projectStamp);

    const CProjectVersion& GetProgramVersion() const { return m_program; }
    const CProjectVersion& GetProjectVersion() const { return m_project; }
    QString GetProgramText() const;
    QString GetProjectText() const;

    ~CDlgProjVerCheck() override;
    /// Closing destroys the window.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit CDlgProjVerCheck(QWidget* parent);

    CProjectVersion m_program;
    CProjectVersion m_project;
    QLabel* m_programText; // control 1072
    QLabel* m_projectText; // control 4783
};
