// The one application object of the test program: the bus connection of the automation
// clients needs it.
#include <QCoreApplication>

namespace {
int g_argc = 1;
char g_arg0[] = "sea_framework_tests";
char* g_argv[] = {g_arg0, nullptr};
QCoreApplication g_app(g_argc, g_argv);
} // namespace
