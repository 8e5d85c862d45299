/*
 * Checks the help page and the contact buttons against the contact details of the installation.
 * Those details are set before start(), because the window title and the help text are expected to
 * show them once the window is up. Opened links are read from the recorder and copied text from
 * the clipboard.
 */
#include "journeys/journey.h"
#include "journeys/link_recorder.h"

#include <QClipboard>
#include <QRegularExpression>

namespace teskar::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class Support : public Journey {
protected:
    void press_contact_buttons()
    {
        // A known text, so that a test can tell whether the copy button replaced it.
        QApplication::clipboard()->setText("before");
        click(ui().kefu_pushButton);
        open(Page::about);
        click(ui().qq_pushButton);
        click(ui().copy_qq_pushButton);
    }

    LinkRecorder browser;
};

TEST_F(Support, EveryPictureOfTheHelpPageCanBeShown)
{
    start();
    int pictures = 0;
    const QString page = ui().help_textBrowser->toHtml();
    for (auto images = QRegularExpression("<img src=\"([^\"]*)").globalMatch(page); images.hasNext(); ++pictures) {
        const QString path = images.next().captured(1);
        EXPECT_FALSE(QImage(path).isNull()) << path;
    }
    // Without the count, a page in which the pattern finds no picture would pass.
    EXPECT_EQ(pictures, 18);
}

TEST_F(Support, ShowsAndReachesTheContactOfTheInstallation)
{
    installation.my_soft_qq = "10001";
    // The tag and the & in the address below must reach the reader as typed, not be taken for
    // markup.
    installation.second_account = "<b>help";
    installation.site = "https://support.invalid/?a=1&b=2";
    installation.chat_link_prefix = "https://chat.invalid/?to=";
    installation.chat_link_suffix = "&from=about";
    start();
    press_contact_buttons();

    const QString link = "https://chat.invalid/?to=10001&from=about";
    EXPECT_THAT(browser.links, ElementsAre(link, link));
    EXPECT_EQ(QApplication::clipboard()->text(), "10001");
    EXPECT_THAT(messages(), ElementsAre("复制QQ号成功。"));
    EXPECT_EQ(window().windowTitle(), "Teskar V23.11 QQ10001");
    EXPECT_EQ(ui().soft_qq_label->text(), "10001");
    EXPECT_THAT(ui().help_textBrowser->toPlainText(),
                Holds("客服QQ：10001，其他客服账号：<b>help\n支持网站：https://support.invalid/?a=1&b=2"));
}

TEST_F(Support, OpensAndCopiesNothingWithoutAContact)
{
    // A link prefix alone is not enough: without a number, all three buttons answer with the same
    // message.
    installation.chat_link_prefix = "https://chat.invalid/?to=";
    start();
    press_contact_buttons();

    EXPECT_THAT(browser.links, IsEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    EXPECT_EQ(messages().count("尚未设置客服QQ。"), 3);
    EXPECT_EQ(window().windowTitle(), "Teskar V23.11 ");
}

} // namespace
} // namespace teskar::test
