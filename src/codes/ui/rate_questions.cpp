/*
 * Asks the questions in turn, each in a modal window, and gathers the answers into RateOptions. 取消
 * at a button question ends the run with nothing, whereas an empty rate in the input dialog means
 * going on to the question of priority. Once a fixed rate is given, that last question is left
 * out.
 */
#include "codes/ui/rate_questions.h"

#include "base/error.h"
#include "base/text.h"
#include "codes/ui/slv_input_dialog.h"

#include <QMessageBox>

namespace teskar {
namespace {

/// The answer that the user presses; nothing for "取消".
std::optional<QString> ask(QWidget* parent, int option, const QString& text, const QStringList& answers)
{
    QMessageBox box(QMessageBox::Question, fill("按商品编码填写税率——选项{}", option), text, QMessageBox::NoButton,
                    parent);
    box.setTextFormat(Qt::PlainText);
    for (const QString& answer : answers)
        box.addButton(answer, QMessageBox::ActionRole);
    const QAbstractButton* cancel = box.addButton("取消", QMessageBox::ActionRole);
    box.exec();
    const QAbstractButton* pressed = box.clickedButton();
    // The answer is the button's caption, so the captions passed in and the strings compared in
    // ask_rate_options must stay the same. No button at all counts as a cancel.
    return pressed && pressed != cancel ? std::optional(pressed->text()) : std::nullopt;
}

QString ask_fixed_rate(QWidget* parent)
{
    SlvInputDialog dialog(parent);
    dialog.exec();
    QString fix_slv = trim(dialog.result_text());
    // Blank and skipped input both arrive empty and pass; any other text must satisfy
    // is_fixed_rate, or the earlier answers are dropped with it.
    if (!fix_slv.isEmpty() && !is_fixed_rate(fix_slv))
        throw Refusal("税率填写错误，请重新开始。");
    return fix_slv;
}

} // namespace

std::optional<RateOptions> ask_rate_options(QWidget* parent)
{
    const auto overwrite = ask(parent, 1,
                               "是否覆盖，已填写的税率？\n"
                               "如果商品编码和税率不匹配的，选择“是”。\n"
                               "如果以前设置的税率都正确，请选择“否”。",
                               {"是", "否"});
    if (!overwrite)
        return std::nullopt;
    const auto duty_free = ask(parent, 2,
                               "是否对，蔬菜，部分鲜活肉蛋产品，填写免税？依据：\n"
                               "《财政部 国家税务总局关于免征蔬菜流通环节增值税\n"
                               "有关问题的通知》（财税〔2011〕137号）\n"
                               "《财政部 国家税务总局关于免征部分鲜活肉蛋产品\n"
                               "流通环节增值税政策的通知》（财税〔2012〕75号）",
                               {"是", "否"});
    if (!duty_free)
        return std::nullopt;

    // The third question opens inside this initializer, after both answers have been compared.
    RateOptions options{
        .is_overwrite = *overwrite == "是", .is_part_duty_free = *duty_free == "是", .fix_slv = ask_fixed_rate(parent)};
    if (!options.fix_slv.isEmpty())
        return options;

    const auto priority = ask(parent, 4,
                              "将对商品行，按照税收分类编码，填写税率。\n"
                              "如果某个税收分类编码对应多个税率，\n"
                              "例如9%、13%。应该哪一个？\n"
                              "请选择：9%，13%，或留空手动填写。",
                              {"9%", "13%", "留空"});
    if (!priority)
        return std::nullopt;
    // 留空 leaves priority_slv at its default, while 9% or 13% is stored as the caption reads.
    if (*priority != "留空")
        options.priority_slv = *priority;
    return options;
}

} // namespace teskar
