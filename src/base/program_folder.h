#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace teskar {

/// The two workbooks in the program folder in which users type their sales lists.
inline constexpr auto full_template_name = "清单模板-完整.xls";
inline constexpr auto simple_template_name = "清单模板-简易.xls";

/// The folder of the executable, and the absolute paths of what several features share in it. Nothing is created here.
class ProgramFolder {
public:
    static constexpr auto result_dir_name = "回写文件";
    static constexpr auto backup_dir_name = "备份文件";

    explicit ProgramFolder(const QString& root) : root_(QDir(root).absolutePath()) {}

    const QString& root() const { return root_; }
    QString path(const QString& relative) const { return root_ + '/' + relative; }

    QString database() const { return path("data.db"); }
    /// A support file: the icon, the translation, the platform's templates.
    QString component(const QString& name) const { return path("组件/" + name); }
    QString ico_file() const { return component("mervane.ico"); }
    QString translation() const { return component("qt_zh_CN.qm"); }

    /// The invoicing software takes requests from `import_dir`, writes their results to `result_dir` and then moves
    /// them to `backup_dir`.
    QString import_dir() const { return path("导入文件"); }
    QString result_dir() const { return path(result_dir_name); }
    QString backup_dir() const { return path(backup_dir_name); }
    /// The names under which the invoicing software writes the result of a request in `result_dir`, the XML form first.
    static QStringList result_names(const QString& request_name)
    {
        const QString stem = QFileInfo(request_name).completeBaseName() + "_开票结果.";
        return {stem + "xml", stem + "txt"};
    }
    /// Copies of the import files of paper invoices.
    QString history_dir() const { return path("历史单张发票数据"); }

private:
    QString root_;
};

} // namespace teskar
