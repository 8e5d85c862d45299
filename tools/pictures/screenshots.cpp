/*
 * Runs the real main window through a scripted session and grabs pictures on the way. The template
 * pictures come first, from a table widget filled with sheets built in memory; the rest are taken
 * between clicks in the window. A helper on a timer answers modal boxes, which would otherwise
 * hold up the script. The order of the steps matters, as each picture shows the page, selection
 * and data that the steps before it left behind.
 */
#include "base/cell.h"
#include "importing/list_template.h"
#include "importing/template_layout.h"
#include "pictures.h"
#include "window/falmo_qt.h"

#include <QInputDialog>
#include <QPainter>
#include <QTableWidget>
#include <QTimer>

namespace teskar {
namespace {

/// The help page shows a picture unscaled, so it must fit the page at the window's first size.
constexpr int help_width = 920;

constexpr auto pasted_seller = "名称：广州演示办公用品有限公司\n税号：91440101MA0000003Y\n地址：广州市天河区演示路3号\n"
                               "电话：020-55550003\n开户行：示例银行广州分行\n账号：4400000000000003";

/// Pastes the seller into an input dialog, keeps a picture of that, and dismisses every other box.
class User {
public:
    User()
    {
        // A modal box runs its own event loop inside the click that opened it, so code after the
        // click cannot close it. The timer still fires in that loop. The lambda may hold `this`
        // because the connection ends with glance_, a member.
        QObject::connect(&glance_, &QTimer::timeout, [this] { answer(); });
        glance_.start(20);
    }

    QPixmap paste_dialog;

private:
    void answer()
    {
        // Null when no modal widget is open or when it is no dialog; the tick then does nothing.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
            input->setTextValue(pasted_seller);
            // Grabbed after the text is set and before accept closes the dialog. A later input
            // dialog would overwrite the picture.
            paste_dialog = input->grab();
        }
        if (dialog)
            dialog->accept();
    }

    QTimer glance_;
};

/// The top of the window, down to `height`, with a red frame around each marked widget.
QPixmap shot(QWidget& window, int height, std::initializer_list<const QWidget*> marked = {})
{
    // Pending layout work must be done first, or the frames could be drawn at outdated positions.
    QApplication::processEvents();
    QPixmap picture = window.grab({0, 0, window.width(), height});
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::red, 3));
    // Growing by 2 pixels on each side turns a 100 by 30 widget into a 104 by 34 frame, which
    // keeps the line off its content.
    for (const QWidget* widget : marked)
        painter.drawRect(QRect(widget->mapTo(&window, {}), widget->size()).adjusted(-2, -2, 2, 2));
    // The height follows in proportion: 1150 by 560 becomes 920 by 448.
    return picture.scaledToWidth(help_width, Qt::SmoothTransformation);
}

/// The sheet's columns that hold something.
QPixmap sheet_picture(const std::vector<SheetRow>& rows)
{
    // The first row sets the number of columns, so there must be at least one row, and cells
    // beyond its width are left out.
    QTableWidget table(static_cast<int>(rows.size()), static_cast<int>(rows.front().size()));
    for (int column = 0; column < table.columnCount(); ++column) {
        bool filled = false;
        for (int row = 0; row < table.rowCount(); ++row) {
            const QString text = column < std::ssize(rows[row]) ? cell_text(rows[row][column]) : QString();
            table.setItem(row, column, new QTableWidgetItem(text));
            // Row 0 holds the captions and does not count; one text below it is enough to keep a
            // column.
            filled = filled || (row > 0 && !text.isEmpty());
        }
        table.item(0, column)->setBackground(QColor(219, 233, 251));
        table.setColumnHidden(column, !filled);
    }
    table.horizontalHeader()->hide();
    table.resizeColumnsToContents();
    table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured only now, when the columns have their final widths; hidden ones add nothing to the
    // length.
    table.resize(table.horizontalHeader()->length() + 20, table.verticalHeader()->length() + 2);
    return table.grab();
}

void add_templates(Pictures& pictures)
{
    const auto simple = filled_with(blank_simple_template(), "商品名称|规格型号|计量单位|数量|单价|税率|金额\n"
                                                             "复印纸|A4 70g|箱|20|135.60|0.13|\n"
                                                             "签字笔|0.5mm|盒|3||0.13|30");
    const auto full =
        filled_with(blank_full_template(),
                    "单据号|购方名称|购方税号|商品名称|计量单位|商品编码|数量|含税单价|税率\n"
                    "1|北京示例商贸有限公司|91110108MA0000001D|复印纸|箱|1060105020000000000|20|135.60|0.13\n"
                    "1|||签字笔|盒|1060401020000000000|3|10|0.13\n"
                    "2|上海样例科技有限公司|91310115MA00000022|软件维护服务|次|3040201030000000000|2|1060|0.06");
    pictures[help_picture("simple_model.jpg")] = sheet_picture(simple.front().rows);
    pictures[help_picture("full_model.jpg")] = sheet_picture(full.front().rows);
}

} // namespace

Pictures take_screenshots(const ProgramFolder& folder)
{
    Pictures pictures;
    add_templates(pictures);

    const SystemClock clock;
    // Made before the window, so that its timer is already running when the first box opens, and
    // destroyed after it.
    User user;
    FalmoQt window(folder, load_installation(folder), clock);
    Ui_MainWindow& ui = window.ui();
    window.show();

    // As a new user first meets it, in the demo folder: the buyer and the seller are not set yet.
    window.show_page(Page::main);
    ui.read_data_pushButton->click();
    // WaitForMoreEvents sleeps instead of spinning; the helper's timer wakes it at least every 20
    // ms or so to look at busy() again.
    while (window.jobs().busy())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    pictures["docs/main_page.png"] = window.grab();

    window.show_page(Page::customers);
    ui.pushButton_12->click();
    ui.khbm_tableView->selectRow(0);
    // Filled while pushButton_12 was being clicked. Before that it is a null pixmap, which cannot
    // be saved.
    pictures[help_picture("smart_add_khbm.jpg")] = user.paste_dialog;
    // Taken before the click below, while the row is selected and the button is still to be
    // pressed.
    pictures[help_picture("set_base_seller.jpg")] = shot(window, 220, {ui.pushButton_6});
    ui.pushButton_6->click();

    window.show_page(Page::goods_codes);
    pictures[help_picture("soft_import_spbm.jpg")] = shot(window, 260, {ui.pushButton_21});

    window.show_page(Page::main);
    ui.read_data_pushButton->click();
    while (window.jobs().busy())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    pictures[help_picture("main_control2.jpg")] =
        shot(window, 560, {ui.read_data_pushButton, ui.generate_xml_pushButton});

    window.show_page(Page::catalogue);
    ui.keyword_lineEdit->setText("纸");
    ui.pushButton->click();
    // Search and selection come before the shot so that it shows their outcome.
    ui.spbmall_tableView->selectRow(0);
    pictures[help_picture("fill_spbm.jpg")] = shot(window, 260, {ui.keyword_lineEdit, ui.pushButton});
    return pictures;
}

} // namespace teskar
