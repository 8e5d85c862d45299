#include "window/settings_panel.h"

#include "base/text.h"
#include "storage/database.h"
#include "ui_main_window.h"
#include "widgets/message_box.h"
#include "window/settings_form.h"

#include <QInputDialog>

namespace teskar {
namespace {

constexpr auto load_error = "get_config_from_database error:{}";

constexpr auto merge_prompt = "功能说明：购方名称，税号，商品名称，规格型号，\n"
                              "计量单位，单价，税率都相同的，进行数量、折扣的合并。\n"
                              "要启用此功能，必须先勾选 “自动拆分累加”。\n"
                              "其中，单价四舍五入到这个参数，再进行单价对比。\n"
                              "0表示四舍五入到整数。\n"
                              "2表示四舍五入到小数点后2位。\n"
                              "请输入合并舍位参数：";

} // namespace

SettingsPanel::SettingsPanel(Ui_MainWindow& ui, Host& host) : ui_(ui), host_(host)
{
    // Loading comes first, so that a stored switch neither asks its question nor starts a save.
    host_.guarded(load_error, [this] { get_config_from_database(); });
    connect_widgets();
}

void SettingsPanel::get_config_from_database()
{
    Database db(host_.folder().database());
    const auto loaded = load_config(db, host_.installation());
    if (!loaded)
        return;
    show_config(ui_, loaded->config);
    smart_account_ = {loaded->config.smart_spbm_username, loaded->config.smart_spbm_password};
    if (!loaded->problems.isEmpty())
        host_.msgbox(fill(load_error, loaded->problems.join('\n')));
}

void SettingsPanel::connect_widgets()
{
    const auto store = &SettingsPanel::get_config_from_interface;
    for (QComboBox* box :
         {ui_.kprj_comboBox, ui_.kplx_comboBox, ui_.djlx_comboBox, ui_.fpbb_comboBox, ui_.chaifen_leijia_mode_comboBox})
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, store);
    for (QComboBox* box : {ui_.kpr_comboBox, ui_.skr_comboBox, ui_.fhr_comboBox}) {
        box->setInsertPolicy(QComboBox::InsertAtTop);
        connect(box, &QComboBox::currentTextChanged, this, store);
    }
    for (QDoubleSpinBox* box : {ui_.fp_low_per_doubleSpinBox, ui_.fp_up_per_doubleSpinBox})
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, store);
    for (QCheckBox* box : {ui_.is_match_gfxx_checkBox, ui_.is_match_spbm_checkBox, ui_.is_match_slv_checkBox,
                           ui_.is_cflj_checkBox, ui_.is_no_oil_checkBox})
        connect(box, &QCheckBox::toggled, this, store);
    connect(ui_.spbm_bbh_lineEdit, &QLineEdit::textChanged, this, store);

    connect(ui_.is_keep_djsl_checkBox, &QCheckBox::stateChanged, this,
            host_.slot("{trace}", &SettingsPanel::is_keep_djsl_change, this));
    connect(ui_.is_djhb_checkBox, &QCheckBox::stateChanged, this,
            host_.slot("{trace}", &SettingsPanel::is_djhb_change, this));
}

void SettingsPanel::get_config_from_interface()
{
    host_.guarded("get_config_from_interface error:{}", [this] { save(); });
}

void SettingsPanel::save()
{
    const Config config = read_config(ui_, smart_account_);
    const Installation& installation = host_.installation();

    // The caller goes on even if the database fails, and must then work with what the window shows.
    const bool same_seller = settings_.seller.xfmc == config.current_xfmc;
    settings_ = Settings(config, same_seller ? settings_.seller : Seller{config.current_xfmc}, installation.my_soft_qq);

    Database db(host_.folder().database());
    settings_.seller = find_seller(db, config.current_xfmc);
    store_config(db, config, installation);
    wait_db_journal(host_.folder().database());
}

void SettingsPanel::is_keep_djsl_change()
{
    if (ui_.is_keep_djsl_checkBox->isChecked())
        host_.msgbox("已恢复发票中单价和数量的显示。");
    else if (!confirm_dropping_prices())
        ui_.is_keep_djsl_checkBox->setChecked(true);
    get_config_from_interface();
}

bool SettingsPanel::confirm_dropping_prices()
{
    return confirm_despite_warning(host_.widget(), "【警告】",
                                   "即将去掉勾选，则发票结果不显示数量和单价！\n是否确认操作?");
}

void SettingsPanel::is_djhb_change()
{
    if (ui_.is_djhb_checkBox->isChecked()) {
        if (!ui_.is_cflj_checkBox->isChecked()) {
            host_.msgbox("单据合并 功能，必须首先 勾选 “自动拆分累加”选项。");
            ui_.is_djhb_checkBox->setChecked(false);
        } else if (const auto digits = ask_merge_digits()) {
            show_merge_digits(ui_, *digits);
        }
    }
    get_config_from_interface();
}

std::optional<int> SettingsPanel::ask_merge_digits()
{
    while (true) {
        // A cancelled dialog gives the empty text.
        const QString answer = trim(QInputDialog::getText(host_.widget(), "单据合并", merge_prompt, QLineEdit::Normal,
                                                          QString::number(settings_.hbsw)));
        if (answer.isEmpty())
            return std::nullopt;
        if (!is_digits(answer)) {
            host_.msgbox("参数必须是整数。");
            continue;
        }
        bool fits = false;
        const int digits = ascii_digits(answer).toInt(&fits);
        if (fits && digits <= most_merge_digits)
            return digits;
        // Money has room for no more places, and rounding to more would stop every import.
        host_.msgbox(
            fill("参数必须是0到{}之间的整数：单价最多保留到小数点后{}位。", most_merge_digits, most_merge_digits));
    }
}

} // namespace teskar
