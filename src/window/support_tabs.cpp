#include "window/support_tabs.h"

#include "base/product.h"
#include "forms/pages.h"
#include "platform/clipboard.h"
#include "ui_main_window.h"

#include <QDesktopServices>
#include <QUrl>

namespace teskar {

SupportTabs::SupportTabs(Ui_MainWindow& ui, Host& host) : host_(host)
{
    const Installation& installation = host_.installation();
    ui.help_textBrowser->setHtml(help_page(installation.my_soft_qq, installation.second_account, installation.site));
    about_tab_init(ui);

    host_.on_click(ui.copy_qq_pushButton, "复制失败，请手动复制QQ号。", &SupportTabs::copy_qq, this);
    for (QPushButton* button : {ui.qq_pushButton, ui.kefu_pushButton})
        host_.on_click(button, "{trace}", &SupportTabs::online_talk, this);
}

void SupportTabs::about_tab_init(Ui_MainWindow& ui)
{
    ui.soft_name_label->setText(my_soft_name);
    ui.soft_version_number_label->setText(my_soft_version);
    ui.soft_qq_label->setText(host_.installation().my_soft_qq);
    ui.textBrowser->setHtml(advice_page());
}

const QString& SupportTabs::contact() const
{
    const QString& number = host_.installation().my_soft_qq;
    if (number.isEmpty())
        throw Refusal("尚未设置客服QQ。");
    return number;
}

void SupportTabs::copy_qq()
{
    set_clipboard(contact());
    host_.msgbox("复制QQ号成功。");
}

void SupportTabs::online_talk()
{
    const QString& number = contact();
    const Installation& installation = host_.installation();
    if (installation.chat_link_prefix.isEmpty())
        throw Refusal("尚未设置在线客服的链接，请在QQ中联系：" + number);
    QDesktopServices::openUrl(QUrl(installation.chat_link_prefix + number + installation.chat_link_suffix));
}

} // namespace teskar
