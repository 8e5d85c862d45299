// Makes the pictures of the help page and the README. The script `take` beside this file runs it.

#include "app/startup.h"
#include "base/encoding.h"
#include "base/error.h"
#include "pictures.h"

#include <QApplication>

#include <iostream>

using namespace teskar;

namespace {

void make_pictures(const ProgramFolder& demo, const QDir& project)
{
    dress_application(demo);
    prepare_database(demo);
    // The failure comes back as a value; throwing it lets guarded report it like the others and
    // stops before a picture is taken.
    if (const auto error = open_default_connection(demo))
        throw Error(*error);

    Pictures pictures = take_screenshots(demo);
    // merge keeps the entry already present, so a screenshot would win over a diagram with the
    // same path.
    pictures.merge(draw_diagrams());
    // With no format given, Qt goes by the file's suffix. JPEG is saved at quality 85, and -1
    // means Qt's default. save makes no folders, so the target folders must exist.
    for (const auto& [path, picture] : pictures)
        if (!picture.save(project.filePath(path), nullptr, path.endsWith(".jpg") ? 85 : -1))
            throw Error("cannot write " + path);
}

} // namespace

int main(int argc, char* argv[])
{
    use_utf8_file_names();
    const QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        std::cerr << "usage: make_pictures DEMO_FOLDER PROJECT_ROOT\n";
        return 2;
    }
    const bool done = guarded(
        "make_pictures: {}", [&] { make_pictures(ProgramFolder(arguments[1]), arguments[2]); },
        [](const QString& message) { std::cerr << message.toStdString() << '\n'; });
    return done ? 0 : 1;
}
