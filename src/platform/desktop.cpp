/*
 * Finds the desktop folder and puts a launcher there: a shell link on Windows, a desktop entry
 * elsewhere. create_shortcut() checks the folder and the name, then calls the write_launcher()
 * that was chosen at compile time.
 */
#include "platform/desktop.h"

#include "base/product.h"
#include "base/text.h"

#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace teskar {
namespace {

#ifdef Q_OS_WIN

constexpr auto launcher_extension = ".lnk";

void write_launcher(const QString& path, const QString& executable, const ProgramFolder& /*folder*/)
{
    QFile::link(executable, path);
}

#else

constexpr auto launcher_extension = ".desktop";

QString escaped(QString value)
{
    // Backslashes go first; otherwise the one that stands for a line break would be doubled too.
    return value.replace('\\', "\\\\").replace('\n', "\\n");
}

/// One argument of an Exec line, whatever characters the path holds.
QString quoted(QString path)
{
    static const QRegularExpression special(R"((["`$\\]))");
    return '"' + path.replace(special, R"(\\1)").replace('%', "%%") + '"';
}

void write_launcher(const QString& path, const QString& executable, const ProgramFolder& folder)
{
    // The path is escaped twice, first for the Exec argument and then for the entry's string
    // value: a $ becomes \$ and then \\$.
    QString entry = fill("[Desktop Entry]\nType=Application\nName={0}\nComment={0}\nExec={1}\n", my_soft_name,
                         escaped(quoted(executable)));
    if (QFile::exists(folder.ico_file()))
        entry += fill("Icon={}\n", escaped(folder.ico_file()));

    // The file takes its name only on commit, so a failed write leaves no partial launcher.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(entry.toUtf8()) > 0 && file.commit())
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

#endif

} // namespace

QString desktop_path()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString desktop_or(const ProgramFolder& folder)
{
    const QString desktop = desktop_path();
    return QFileInfo(desktop).isDir() ? desktop : folder.root();
}

void create_shortcut(const QString& desktop, const QString& executable, const ProgramFolder& folder)
{
    const QFileInfo launcher(desktop + '/' + my_soft_name + launcher_extension);
    // exists() follows links, so a link whose target is gone is noticed only by isSymLink().
    if (QFileInfo(desktop).isDir() && !launcher.exists() && !launcher.isSymLink())
        write_launcher(launcher.filePath(), executable, folder);
}

} // namespace teskar
