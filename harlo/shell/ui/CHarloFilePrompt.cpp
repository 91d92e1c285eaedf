/*
 * Sends each file question through Ask, which hands it to an installed answer function or else
 * opens a dialog. The answer and the list of recorded requests are function-local statics shared
 * by the whole process. A cancelled question comes back as an empty list, which Open and Save turn
 * into an empty string.
 */
#include "ui/CHarloFilePrompt.h"

#include "framework/ui/CZoModalDialogs.h"

#include <QFileDialog>

namespace {

CHarloFilePrompt::Answer& TestAnswer()
{
    static CHarloFilePrompt::Answer answer;
    return answer;
}

} // namespace

QList<CHarloFilePrompt::Request>& CHarloFilePrompt::Requests()
{
    static QList<Request> requests;
    return requests;
}

CHarloFilePrompt::Answer CHarloFilePrompt::SetAnswer(Answer answer)
{
    // Cleared on each install or removal, so the list belongs to the answer now in force.
    Requests().clear();
    return std::exchange(TestAnswer(), std::move(answer));
}

QStringList CHarloFilePrompt::Ask(QWidget* parent, const Request& request)
{
    if (TestAnswer()) {
        // Recorded before the answer runs, so the answer can already find its own request at the
        // end of the list.
        Requests() << request;
        return TestAnswer()(request);
    }
    switch (request.kind) {
    case Kind::Open: {
        const QString path = CZoModalDialogs::OpenFileName(parent, request.title, request.start, request.filter);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    case Kind::OpenMany:
        return CZoModalDialogs::OpenFileNames(parent, request.title, request.start, request.filter);
    case Kind::Save: {
        QFileDialog dialog(parent, request.title, request.start, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (!request.suffix.isEmpty())
            dialog.setDefaultSuffix(request.suffix);
        // value(0) yields an empty string for an empty list, so front() below is reached only with
        // a real path.
        if (CZoModalDialogs::Exec(dialog) != QDialog::Accepted || dialog.selectedFiles().value(0).isEmpty())
            return {};
        return {dialog.selectedFiles().front()};
    }
    }
    return {};
}

QString CHarloFilePrompt::Open(QWidget* parent, const QString& title, const QString& filter, const QString& start)
{
    return Ask(parent, {Kind::Open, title, filter, start, QString()}).value(0);
}

QStringList CHarloFilePrompt::OpenMany(QWidget* parent, const QString& title, const QString& filter, const QString& start)
{
    return Ask(parent, {Kind::OpenMany, title, filter, start, QString()});
}

QString CHarloFilePrompt::Save(QWidget* parent, const QString& title, const QString& filter, const QString& start,
                              const QString& suffix)
{
    return Ask(parent, {Kind::Save, title, filter, start, suffix}).value(0);
}
