#include "app/startup.h"
#include "base/encoding.h"
#include "support/testing.h"

#include <QApplication>
#include <QTemporaryDir>

// At exit the leak checker scans the thread-local blocks that it has seen handed out. GCC 12's takes any such block
// that starts 16 bytes into a page for one laid out by an old C library, reads a bogus range from before it and
// crashes; the image plugins' libjpeg gets one whenever the heap happens to fall that way. Without the interception
// the checker still reaches those blocks through the C library's own table of them.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

int main(int argc, char* argv[])
{
    teskar::use_utf8_file_names();
    testing::InitGoogleMock(&argc, argv);

    // File dialogs remember their state in the user's settings.
    const QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", settings.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);

    const QApplication application(argc, argv);
    // The offscreen platform never frees its screen. While this points to it, the leak checker lets it be.
    [[maybe_unused]] static QScreen* volatile screen = QApplication::primaryScreen();
    QApplication::setQuitOnLastWindowClosed(false);
    teskar::dress_application(teskar::ProgramFolder(TESKAR_PROGRAM_DIR));
    return RUN_ALL_TESTS();
}
