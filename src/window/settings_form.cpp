#include "window/settings_form.h"

#include "base/error.h"
#include "base/text.h"
#include "codes/smart_coding.h"
#include "ui_main_window.h"

#include <cmath>

namespace teskar {
namespace {

constexpr auto merge_caption = "合并舍位";

struct Switch {
    QCheckBox* Ui_MainWindow::*box;
    bool Config::*value;
};

constexpr Switch switches[] = {
    {&Ui_MainWindow::is_keep_djsl_checkBox, &Config::keep_djsl},
    {&Ui_MainWindow::is_match_gfxx_checkBox, &Config::is_match_gfxx},
    {&Ui_MainWindow::is_match_spbm_checkBox, &Config::is_match_spbm},
    {&Ui_MainWindow::is_match_slv_checkBox, &Config::is_match_slv},
    {&Ui_MainWindow::is_cflj_checkBox, &Config::is_cflj},
    {&Ui_MainWindow::is_djhb_checkBox, &Config::is_djhb},
    {&Ui_MainWindow::is_no_oil_checkBox, &Config::is_no_oil},
};

template <class Choice>
Choice read_choice(const QComboBox* box)
{
    if (const auto choice = find_choice<Choice>(box->currentText()))
        return *choice;
    throw Error(fill("未知的选项：{}", box->currentText()));
}

NameList read_names(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return NameList::of(items, box->currentText());
}

void show_names(QComboBox* box, const NameList& list)
{
    box->addItems(list.names);
    box->setCurrentIndex(list.index);
}

int read_merge_digits(const Ui_MainWindow& ui)
{
    bool is_number = false;
    const int digits = ui.is_djhb_checkBox->text().remove(merge_caption).toInt(&is_number);
    if (!is_number)
        throw Error(fill("合并舍位不是整数：{}", ui.is_djhb_checkBox->text()));
    return digits;
}

} // namespace

Config read_config(const Ui_MainWindow& ui, const SmartAccount& smart_account)
{
    Config config{
        .kprj = read_choice<Software>(ui.kprj_comboBox),
        .kplx = read_choice<InvoiceType>(ui.kplx_comboBox),
        .qylx = read_choice<TaxpayerType>(ui.qylx_comboBox),
        .spbm_bbh = trim(ui.spbm_bbh_lineEdit->text()),
        .djlx = read_choice<PriceType>(ui.djlx_comboBox),
        .djsf = read_choice<PriceMethod>(ui.djsf_comboBox),
        .kpr_list = read_names(ui.kpr_comboBox),
        .skr_list = read_names(ui.skr_comboBox),
        .fhr_list = read_names(ui.fhr_comboBox),
        .fp_bb = ui.fpbb_comboBox->currentText().toDouble(),
        .fp_low_per = ui.fp_low_per_doubleSpinBox->value(),
        .fp_up_per = ui.fp_up_per_doubleSpinBox->value(),
        .cflj_mode = read_choice<SplitMode>(ui.chaifen_leijia_mode_comboBox),
        .cflj_max_row = qRound(ui.cflj_max_row_doubleSpinBox->value()),
        .current_gfmc = ui.gfmc_label->text(),
        .current_xfmc = ui.xfmc_label->text(),
        .hbsw = read_merge_digits(ui),
        .smart_spbm_username = trim(smart_account.username),
        .smart_spbm_password = trim(smart_account.password),
    };
    for (const auto& [box, value] : switches)
        config.*value = (ui.*box)->isChecked();
    return config;
}

void show_config(Ui_MainWindow& ui, const Config& config)
{
    ui.kprj_comboBox->setCurrentText(choice_text(config.kprj));
    ui.kplx_comboBox->setCurrentText(choice_text(config.kplx));
    ui.qylx_comboBox->setCurrentText(choice_text(config.qylx));
    ui.spbm_bbh_lineEdit->setText(config.spbm_bbh);
    ui.djlx_comboBox->setCurrentText(choice_text(config.djlx));
    ui.djsf_comboBox->setCurrentText(choice_text(config.djsf));
    show_names(ui.kpr_comboBox, config.kpr_list);
    show_names(ui.skr_comboBox, config.skr_list);
    show_names(ui.fhr_comboBox, config.fhr_list);
    ui.fpbb_comboBox->setCurrentText(QString::number(config.fp_bb < 1 ? config.fp_bb : std::trunc(config.fp_bb)));
    ui.fp_low_per_doubleSpinBox->setValue(config.fp_low_per);
    ui.fp_up_per_doubleSpinBox->setValue(config.fp_up_per);
    ui.chaifen_leijia_mode_comboBox->setCurrentText(choice_text(config.cflj_mode));
    ui.cflj_max_row_doubleSpinBox->setValue(config.cflj_max_row);
    ui.gfmc_label->setText(config.current_gfmc);
    ui.xfmc_label->setText(config.current_xfmc);
    show_merge_digits(ui, config.hbsw);
    for (const auto& [box, value] : switches)
        (ui.*box)->setChecked(config.*value);
}

void show_merge_digits(Ui_MainWindow& ui, int hbsw)
{
    ui.is_djhb_checkBox->setText(merge_caption + QString::number(hbsw));
}

} // namespace teskar
