/*
 * Loads the rendering module on the first get() and hands out the toolkit it installs; the pointer
 * and the error text are shared by the whole process, and a failed load is not tried again.
 */
#include "opvex/csToolkit.h"

#include <QtGlobal>

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace {

csToolkit* g_kit = nullptr;
QString g_error;

/// The toolkit's module stands beside this library.
std::string ModulePath()
{
    Dl_info info{};
    // dladdr gives the file holding this code: /opt/a/libx.so leads to /opt/a/sea-opvex-coin.so.
    // Without a directory the bare name is left to dlopen's search.
    if (!dladdr(reinterpret_cast<void*>(&csToolkit::install), &info) || !info.dli_fname)
        return "sea-opvex-coin.so";
    const std::string self = info.dli_fname;
    const size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "sea-opvex-coin.so";
}

} // namespace

void csToolkit::install(csToolkit* kit)
{
    // Runs inside get()'s call_once while the module loads, so the module must not call get() from
    // there: it would wait on itself.
    g_kit = kit;
}

csToolkit* csToolkit::get(QString* error)
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (g_kit)
            return;
        const std::string path = ModulePath();
        // The module installs its toolkit as it loads; it stays for the life of the process.
        if (!dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) || !g_kit) {
            const char* why = dlerror();
            g_error = QStringLiteral("The 3D toolkit cannot be loaded from %1: %2")
                          .arg(QString::fromStdString(path), why ? QString::fromLocal8Bit(why) : QStringLiteral("it installed nothing"));
            qWarning("%s", qPrintable(g_error));
        }
    });
    if (!g_kit && error)
        *error = g_error;
    return g_kit;
}
