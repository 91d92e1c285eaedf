/*
 * Runs a command and turns whatever it throws into one message and a false result. Run hands the
 * caught exception to Report, which takes its words from TextOf and then picks the message box; an
 * empty text is the signal to stay silent.
 */
#include "framework/CZoCommandGuard.h"

#include "framework/CZoMessageSink.h"
#include "framework/CZoWinApp.h"

#include "automation/COleException.h"

namespace {

const char* const kCommandFailed = "The command could not be completed.";

} // namespace

bool CZoCommandGuard::Run(const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (...) {
        Report(std::current_exception());
        return false;
    }
}

QString CZoCommandGuard::TextOf(const std::exception_ptr& failure)
{
    const QString head = QString::fromUtf8(kCommandFailed);
    try {
        // The failure must not be null. Rethrowing it lets the handlers sort it by type in order,
        // so the special cases stand before std::exception, which would otherwise take
        // CZoToldException and show its text.
        std::rethrow_exception(failure);
    } catch (const CZoToldException&) {
        return QString();
    } catch (const COleDispatchException& e) {
        const QString source = e.m_strSource.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(e.m_strSource);
        return QStringLiteral("%1\n%2%3").arg(head, e.m_strDescription, source);
    } catch (const COleException& e) {
        return QStringLiteral("%1\n%2").arg(head, e.m_strText.isEmpty() ? COleException::DescribeCode(e.m_sc) : e.m_strText);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("%1\nThere is not enough memory.").arg(head);
    } catch (const std::exception& e) {
        return QStringLiteral("%1\n%2").arg(head, QString::fromUtf8(e.what()));
    } catch (...) {
        return head;
    }
}

void CZoCommandGuard::Report(const std::exception_ptr& failure)
{
    const QString text = TextOf(failure);
    if (text.isEmpty())
        return;
    // The program's own message box where there is a program; the message service otherwise.
    if (CZoWinApp* app = CZoWinApp::Current())
        app->ShowMessage(text);
    else
        CZoMessageSink::Show(text);
}
