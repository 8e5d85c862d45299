/*
 * Draws schematic pictures for the help page as small HTML tables, rendered by a label that is
 * never shown. Captions become coloured cells, the cells become table rows, and a shared frame
 * adds the title and grabs the label as a pixmap. The results are collected by picture path for
 * the caller to save. Since the label is a widget, a QApplication must exist first.
 */
#include "base/text.h"
#include "pictures.h"

#include <QLabel>

namespace teskar {
namespace {

// The text lands in the HTML as it is, so a caption with < or & would be read as markup.
QString cell(const QString& text, const char* colour)
{
    return fill("<td bgcolor='{}' valign='middle'>{}</td>", colour, text);
}

QPixmap diagram(const QString& title, const QString& rows)
{
    QLabel label(fill("<p style='color:#555555; font-size:11pt'>示意图：{}</p>"
                      "<table cellpadding='10' cellspacing='4' style='font-size:14pt'>{}</table>",
                      title, rows));
    label.setStyleSheet("background: white; border: 1px solid #9fc3f5; padding: 12px");
    // The label sits in no layout, so it has to be fitted to its text before the grab, or the
    // picture would have the wrong size.
    label.adjustSize();
    return label.grab();
}

/// The last step stands out.
QPixmap steps(const QString& title, QStringList names)
{
    // The list must not be empty. Three names give two blue cells, each followed by an arrow, and
    // then the orange one.
    const QString last = cell(names.takeLast(), "#ffd9a0");
    QString row;
    for (const QString& name : names)
        row += cell(name, "#dbe9fb") + cell("→", "white");
    return diagram(title, "<tr>" + row + last + "</tr>");
}

QPixmap folder_settings(const QString& title, const QString& result_caption)
{
    const std::pair<QString, QString> settings[] = {{"导入文件路径", "软件文件夹\\导入文件"},
                                                    {"备份文件路径", "软件文件夹\\备份文件"},
                                                    {result_caption, "软件文件夹\\回写文件"},
                                                    {"轮询时间", "10"}};
    QString rows;
    for (const auto& [caption, value] : settings)
        rows += "<tr>" + cell(caption, "#dbe9fb") + cell(value, "#ffd9a0") + "</tr>";
    return diagram(title, rows);
}

} // namespace

Pictures draw_diagrams()
{
    return {
        {help_picture("export_spbm_a.jpg"), steps("在开票软件中导出商品编码", {"开票软件", "商品编码", "导出"})},
        {help_picture("export_spbm_b.jpg"), steps("保存导出的文件", {"选择保存位置", "类型选 txt 或 xml", "保存"})},
        {help_picture("import_electronic_invoice.jpg"), steps("航信，手工导入", {"开票界面", "导入", "手工导入"})},
        {help_picture("import_b.jpg"), steps("找到生成的文件", {"软件文件夹", "导入文件", "要开具的 xml 文件"})},
        {help_picture("import_c.jpg"), steps("把单据带入开票界面", {"选中单据", "点击“选择”"})},
        {help_picture("import_d.jpg"), steps("开具之前", {"预览", "核对购方、明细和金额", "需要时修改"})},
        {help_picture("import_batch_set.jpg"), steps("航信，批量导入", {"发票填开", "批量填开", "设置"})},
        {help_picture("new_import_batch_a.jpg"), folder_settings("航信，批量填开的设置", "回写文件路径")},
        {help_picture("new_import_batch_b.jpg"), steps("航信，直接开具", {"发票填开", "批量填开", "开始批量开票"})},
        {help_picture("uk_set_dir.png"), folder_settings("Ukey/百望 电子票，开票界面——目录设置", "结果文件路径")},
        {help_picture("uk_import.png"), steps("Ukey/百望，直接开具", {"开票界面", "导入", "开始"})},
    };
}

} // namespace teskar
