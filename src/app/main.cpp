#include "app/startup.h"
#include "base/clock.h"
#include "base/encoding.h"
#include "base/error.h"
#include "base/installation.h"
#include "base/product.h"
#include "base/text.h"
#include "widgets/message_box.h"
#include "window/falmo_qt.h"

#include <QApplication>

using namespace teskar;

namespace {

int fail(const QString& title, const QString& text)
{
    show_box(nullptr, QMessageBox::Warning, title, text, QMessageBox::Ok);
    return EXIT_FAILURE;
}

int run()
{
    // The real file, not the first argument: started through the search path, that names no folder.
    const QFileInfo executable(QApplication::applicationFilePath());
    const ProgramFolder folder(executable.absolutePath());

    dress_application(folder);
    prepare_folder(folder, executable.absoluteFilePath());
    const Installation installation = load_installation(folder);
    prepare_database(folder);
    if (const auto error = open_default_connection(folder))
        return fail("Data", fill("Database Error: {0}", *error));

    const SystemClock clock;
    try {
        FalmoQt window(folder, installation, clock);
        window.show();
        return QApplication::exec();
    } catch (const StartAbandoned& abandoned) {
        return abandoned.exit_status;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    use_utf8_file_names();
    QApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    const QApplication application(argc, argv);

    int status = EXIT_FAILURE;
    guarded(
        "程序无法启动：\n{}", [&] { status = run(); }, [](const QString& text) { fail(my_soft_name, text); });
    return status;
}
