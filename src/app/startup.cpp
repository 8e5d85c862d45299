#include "app/startup.h"

#include "base/error.h"
#include "base/text.h"
#include "platform/desktop.h"
#include "storage/schema.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTranslator>

namespace teskar {

void prepare_folder(const ProgramFolder& folder, const QString& executable)
{
    if (!QDir::setCurrent(folder.root()))
        throw Error(fill("无法进入程序文件夹“{}”。", folder.root()));
    const QFileInfo history(folder.history_dir());
    if (history.exists() && !(history.isDir() && history.isReadable()))
        throw Error(fill("无法读取文件夹“{}”。", history.filePath()));
    if (QDir(history.filePath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        create_shortcut(desktop_path(), executable, folder);
}

void dress_application(const ProgramFolder& folder)
{
    auto* translator = new QTranslator(QApplication::instance());
    if (translator->load(folder.translation()))
        QApplication::installTranslator(translator);
    QApplication::setStyle("Fusion");

    // The forms are laid out for a Chinese Windows desktop: its dates, and its 9-point type.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QFont font = QApplication::font();
    font.setPointSize(9);
    // Where the desktop's own type has no Chinese, its digits are too wide for the columns of codes and tax numbers.
    const QStringList chinese = QFontDatabase().families(QFontDatabase::SimplifiedChinese);
    const QString packaged = "WenQuanYi Micro Hei";
    if (chinese.contains(packaged) && !chinese.contains(QFontInfo(font).family()))
        font.setFamily(packaged);
    QApplication::setFont(font);
}

void prepare_database(const ProgramFolder& folder)
{
    const QString path = folder.database();
    try {
        // An empty file is what a copy that failed leaves; SQLite would open it as a database without tables.
        if (const QFileInfo file(path); !file.exists() || (file.isFile() && file.size() == 0))
            database_init(path);
        update_database(path);
    } catch (const Error& error) {
        // SQLite's own texts name no file.
        throw Error(fill("无法创建或升级数据库“{}”：{}", QDir::toNativeSeparators(path), error.text()));
    }
}

std::optional<QString> open_default_connection(const ProgramFolder& folder)
{
    QSqlDatabase connection = QSqlDatabase::addDatabase("QSQLITE");
    connection.setDatabaseName(folder.database());
    if (connection.open())
        return std::nullopt;
    return connection.lastError().text();
}

} // namespace teskar
