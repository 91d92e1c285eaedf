// Tests that draw with OpenGL: one application object on the xcb platform (a virtual X server
// runs them). The OpenGL driver that Mesa loads for a window is unloaded again when the display
// closes; the allocations it keeps until then would be reported as leaks of an unknown module.
// Keeping the driver's libraries loaded lets the leak checker name them, so that the shared
// suppressions (by library name) cover them.
#include <QApplication>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace {

int PinDriver(dl_phdr_info* info, size_t, void*)
{
    const char* path = info->dlpi_name;
    if (!path || !*path)
        return 0;
    if (std::strstr(path, "/dri/") || std::strstr(path, "libLLVM") || std::strstr(path, "libgallium")
        || std::strstr(path, "libGLX_mesa"))
        dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

} // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SEA_GL_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SEA_GL_TEST_ASAN 1
#endif

#ifdef SEA_GL_TEST_ASAN
// The leak checker's own record of the thread-local blocks of libraries loaded at run time (the
// driver) sometimes holds a range that is no memory at all with this toolchain; reading it at exit
// killed the checker in about one run in four. Those blocks are the driver's, whose allocations
// the suppressions name anyway; the options in ASAN_OPTIONS still come on top of this.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    dl_iterate_phdr(PinDriver, nullptr);
    return result;
}
