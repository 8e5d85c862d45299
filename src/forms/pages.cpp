/*
 * Supplies the program's help, advice and agreement texts from pages compiled into the program.
 * Only the help page is changed on its way out: its "{support}" mark gives way to a section built
 * from the contacts.
 */
#include "forms/pages.h"

#include <QFile>
#include <QStringList>

// The linker drops the resources of a static library unless they are named, and the macro works in no namespace.
static void register_pages()
{
    Q_INIT_RESOURCE(pages);
}

namespace teskar {
namespace {

QString read_page(const QString& name)
{
    register_pages();
    QFile file(":/pages/" + name);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// The contacts are plain text and are escaped before they enter the markup, so that a "&" or "<"
// in them is shown as typed. With only a site given, the section is the link paragraph alone; with
// nothing given, it is a fixed sentence.
QString support_section(const QString& qq, const QString& second_account, const QString& site)
{
    QStringList accounts;
    if (!qq.isEmpty())
        accounts << "客服QQ：" + qq.toHtmlEscaped();
    if (!second_account.isEmpty())
        accounts << "其他客服账号：" + second_account.toHtmlEscaped();

    QString section;
    if (!accounts.isEmpty())
        section += "<p>" + accounts.join("，") + "</p>";
    if (!site.isEmpty())
        section += "<p>支持网站：<a href=\"" + site.toHtmlEscaped() + "\">" + site.toHtmlEscaped() + "</a></p>";
    return section.isEmpty() ? "<p>尚未设置客服联系方式。遇到问题时，请联系为您安装本软件的人员。</p>" : section;
}

} // namespace

QString help_page(const QString& qq, const QString& second_account, const QString& site)
{
    return read_page("help.html").replace("{support}", support_section(qq, second_account, site));
}

QString advice_page()
{
    return read_page("advice.html");
}

QString agreement_page()
{
    return read_page("agreement.html");
}

} // namespace teskar
