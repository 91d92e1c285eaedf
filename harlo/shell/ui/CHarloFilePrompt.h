// The design program's file dialogs in one place, so that window tests can answer them without
// waiting for a window to show: each call goes to the test's answer when one is installed, else
// to a QFileDialog.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class CHarloFilePrompt {
public:
    enum class Kind { Open, OpenMany, Save };
    struct Request {
        Kind kind = Kind::Open;
        QString title;
        QString filter;   ///< Qt's ";;" form
        QString start;    ///< folder or proposed file
        QString suffix;   ///< Save: added to a name typed without one
    };
    /// Chosen paths (empty when cancelled).
    using Answer = std::function<QStringList(const Request&)>;

    static QString Open(QWidget* parent, const QString& title, const QString& filter, const QString& start = QString());
    static QStringList OpenMany(QWidget* parent, const QString& title, const QString& filter, const QString& start = QString());
    static QString Save(QWidget* parent, const QString& title, const QString& filter, const QString& start = QString(),
                        const QString& suffix = QString());

    /// Installs the tests' answer (empty restores the dialogs); returns the previous one.
    static Answer SetAnswer(Answer answer);
    /// The requests made since the answer was installed (tests).
    static QList<Request>& Requests();

private:
    static QStringList Ask(QWidget* parent, const Request& request);
};
