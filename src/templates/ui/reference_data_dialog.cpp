/*
 * Lets the user edit the mapping and runs the import through it. The slots that change the mapping
 * or the preview write to the database first and then reload the model that shows the table, since
 * a model does not notice writes made on another connection. Choosing a workbook fills the
 * preview, the preview supplies the titles for the automatic match, and the import runs as a job
 * whose messages come back to `show_result`. On success that closes the window and hands the lines
 * on by signal. `importing_` keeps the mapping from changing under the dialog's own job.
 */
#include "templates/ui/reference_data_dialog.h"

#include "base/text.h"
#include "templates/chosen_sheet.h"
#include "templates/custom_import.h"
#include "templates/mapping_store.h"
#include "templates/title_matching.h"
#include "widgets/file_dialogs.h"
#include "widgets/message_box.h"

#include <QFileInfo>
#include <QScopedValueRollback>

namespace teskar {
namespace {

constexpr auto dialog_busy_text = "zdy_gui:正在进行后台操作，请稍后再试。";
constexpr auto start_error = "zdy_gui 开始导入模块出现错误：建议先检查原始清单数据是否正确，"
                             "表页、行号和标题的设置是否正确，项目是否有重复等。\n错误信息：{trace}";
// The model's column of a field is its index in `main_fields` plus 4, so field 0 stands in column
// 4.
constexpr int spbmjc_column = first_field_column + field_index("spbmjc");

// Both callers ask this before they use `host_.settings()`. The complaint is theirs, because each
// names the options that its own step needs.
void require_stored_settings(Database& db, const QString& complaint)
{
    if (db.count("SELECT COUNT(*) FROM config") == 0)
        throw Refusal(complaint);
}

} // namespace

Zdy_ReferenceDataDlg::Zdy_ReferenceDataDlg(Host& host, QString& zdy_excel_path)
    : host_(host), zdy_excel_path_(zdy_excel_path)
{
    ui_.setupUi(this);
    ui_.groupBox->setTitle("  "); // uic drops a title of blanks alone
    setWindowIcon(QIcon(host_.folder().ico_file()));
    // Runs before the views load, so that they find the seeded rows and the emptied preview. It
    // also runs before the controls are connected: otherwise setting the two boxes would call
    // their change slots, which refuse to go on without a workbook.
    guarded("get_config_from_database error:\n{trace}", [this] { get_config_from_database(); });
    set_up_views();
    connect_controls();
}

void Zdy_ReferenceDataDlg::get_config_from_database()
{
    Database db = database();
    seed_mapping(db);
    const SheetChoice choice = read_sheet_choice(db);
    // Sheets and rows are stored from 0 and shown from 1: a stored 2 appears as 3. `shown_choice`
    // takes the 1 off again.
    ui_.sheet_spinBox->setValue(choice.sheet_num + 1);
    ui_.row_comboBox->setValue(choice.sheet_row + 1);
    clear_sheet_preview(db);
}

void Zdy_ReferenceDataDlg::set_up_views()
{
    // The position in this list is the column number in the model, so the four leading captions
    // must match the table's first four columns.
    QStringList captions{"id", "标题", "表页", "行号"};
    for (const MainField& field : main_fields)
        captions << field.caption;
    for (int column = 0; column < captions.size(); ++column)
        zdy_custom_model_.setHeaderData(column, Qt::Horizontal, captions[column]);
    zdy_custom_model_.reload();
    zdy_custom_model_tableview().setModel(&zdy_custom_model_);
    // A hidden column keeps its position in the header, which is why `move_model` has to step over
    // `spbmjc`.
    for (const char* name : {"id", "sheet", "row", "spbmjc"})
        zdy_custom_model_tableview().hideColumn(zdy_custom_model_.fieldIndex(name));
    zdy_custom_model_tableview().horizontalHeader()->setSectionsMovable(true);
    zdy_custom_model_tableview().horizontalHeader()->setDragEnabled(true);

    zdy_custom_excel_.reload();
    zdy_custom_excel_tableview().setModel(&zdy_custom_excel_);
    zdy_custom_excel_tableview().hideColumn(0);
}

void Zdy_ReferenceDataDlg::connect_controls()
{
    using Self = Zdy_ReferenceDataDlg;
    // Qt reports visual positions here. They equal the model's column numbers only because
    // `move_model` puts every moved section back at once.
    connect(zdy_custom_model_tableview().horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int from_c, int to_c) {
                guarded("move_model error:\n{trace}", [&] { move_model(from_c, to_c); });
            });
    connect(ui_.sheet_spinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            slot("sheet_change_event error:\n{trace}", &Self::sheet_change_event, this));
    connect(ui_.row_comboBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            slot("row_change_event error:\n{trace}", &Self::row_change_event, this));
    on_click(ui_.clear_model_pushButton, "clear_model error:\n{trace}", &Self::clear_model, this);
    on_click(ui_.smart_model_pushButton, "smart_model error:\n{trace}", &Self::smart_model, this);
    on_click(ui_.open_zdy_excel_Button, "open_zdy_excel error:\n{trace}", &Self::open_zdy_excel, this);
    on_click(ui_.start_import_pushButton, start_error, &Self::start_import, this);

    // Queued, because the cell's editor is still open when the write fails.
    for (const WriteThroughModel* model : {&zdy_custom_model_, &zdy_custom_excel_})
        connect(
            model, &WriteThroughModel::edit_failed, this,
            [this](const QString& reason) { msgbox(fill("修改未能保存：{}", reason)); }, Qt::QueuedConnection);
}

void Zdy_ReferenceDataDlg::open_zdy_excel()
{
    Database db = database();
    const QString zdy_dir = last_workbook_folder(db);
    // `exists` is false both for a folder that has gone and for the empty text before the first
    // choice; the dialog then starts in the program's folder.
    const auto path =
        choose_file_to_open(this, "请选择excel文件", QFileInfo::exists(zdy_dir) ? zdy_dir : host_.folder().root(),
                            "Excel Files (*.xls *.xlsx)");
    if (!path)
        return;
    const QFileInfo file(*path);
    // The user can type a name that the filter would hide. The check comes before anything is
    // stored, so a refused file leaves the earlier workbook chosen.
    if (!QStringList{"xls", "xlsx"}.contains(file.suffix(), Qt::CaseInsensitive))
        throw Refusal("请选择有效的excel文件，支持xls和xlsx格式。");
    store_workbook_folder(db, file.absolutePath());
    zdy_excel_path_ = *path;
    read_zdy_excel();
}

void Zdy_ReferenceDataDlg::read_zdy_excel()
{
    // Has its own guard, so that a failed reading is reported as such whichever slot asked for it.
    // The reload is then skipped.
    guarded("导入出错：{}", [this] {
        Database db = database();
        load_sheet_preview(db, zdy_excel_path_, shown_choice().sheet_num);
        zdy_custom_excel_.reload();
        msgbox("读入预览数据完成。\n可以设置表页、行号和列标题对应。\n设置完成后，点击“开始导入”进行正式导入。");
    });
}

void Zdy_ReferenceDataDlg::sheet_change_event()
{
    check_thread();
    Database db = database();
    // Stored before the check for a workbook: without one the user gets the refusal, but the sheet
    // number is kept.
    store_sheet_num(db, shown_choice().sheet_num);
    check_zdy_filepath();
    read_zdy_excel();
}

void Zdy_ReferenceDataDlg::row_change_event()
{
    check_thread();
    Database db = database();
    // The preview is not read again, as the row only tells `smart_model` which previewed row holds
    // the titles.
    store_sheet_row(db, shown_choice().sheet_row);
    zdy_custom_model_.reload();
    check_zdy_filepath();
}

void Zdy_ReferenceDataDlg::clear_model()
{
    check_thread();
    if (!confirm(this, "确定要删除所有记录?"))
        return;
    Database db = database();
    clear_mapping(db, shown_choice());
    zdy_custom_model_.reload();
    msgbox("清空配置成功。");
}

void Zdy_ReferenceDataDlg::smart_model()
{
    check_thread();
    check_zdy_filepath();
    Database db = database();
    const QStringList titles = previewed_titles(db, read_sheet_choice(db).sheet_row);
    require_stored_settings(db, "请先配置开票软件，单价类型，匹配商品编码选项。");
    // If no title fits, `match_titles` throws before `store_titles` is called, and the stored
    // titles stay as they were.
    store_titles(db, match_titles(titles, host_.settings().djlx));
    zdy_custom_model_.reload();
    msgbox("自动匹配列标题已经完成，请检查修改。\n注意：此功能为模糊分类，请根据实际情况进行修改调整。");
}

/// The captions keep their order; it is the two columns' contents that change places.
void Zdy_ReferenceDataDlg::move_model(int from_c, int to_c)
{
    // Moving the section back emits `sectionMoved` again, from inside `moveSection`. Without this
    // return, the nested call would move it once more, and so on.
    if (moving_back_)
        return;
    {
        const QScopedValueRollback moving_back(moving_back_, true);
        zdy_custom_model_tableview().horizontalHeader()->moveSection(to_c, from_c);
    }
    // `id`, `name`, `sheet` and `row` are no fields: a drag from or to them is undone and changes
    // no data.
    if (from_c < first_field_column || to_c < first_field_column)
        return;
    // Qt reports a drop on the near half of a caption as one on the position before it, even if that is hidden.
    if (to_c == spbmjc_column)
        to_c += to_c > from_c ? 1 : -1;
    Database db = database();
    // `exchange_fields` counts from the first field: a drag from column 6 to column 4 exchanges
    // fields 2 and 0.
    exchange_fields(db, from_c - first_field_column, to_c - first_field_column);
    zdy_custom_model_.reload();
}

void Zdy_ReferenceDataDlg::start_import()
{
    // Any job holds the import up, not only the dialog's own: two lists must never be written to `main` at once.
    if (host_.jobs().busy())
        throw Refusal(dialog_busy_text);
    check_zdy_filepath();
    Database db = database();
    require_stored_settings(db, "请先配置拆分累加，匹配购方信息，匹配商品编码选项。");
    const CustomImport job{zdy_excel_path_, shown_choice(), read_mapping(db), host_.settings(), host_.folder()};
    // A warning does not stop the import, which starts once the box is closed.
    if (const auto warning = check_mapping(job.mapping, job.settings))
        msgbox(*warning);

    // The job fills them, and is done with them when it sends its final message.
    const auto lines = std::make_shared<std::vector<MainRow>>();
    // The worker outlasts this method, so it gets its own copy of `job`. The lines are shared by
    // the worker and the message handler and live until both have let go.
    host_.jobs().start(
        WorkerJob::custom_template, [job, lines](MessageSink& sink) { return import_custom_list(job, *lines, sink); },
        this,
        [this, lines](const WorkerMessage& message) {
            guarded("show_result error:\n{trace}", [&] { show_result(message, *lines); });
        });
    // Set after `start` has returned, so a start that throws leaves the flag false.
    importing_ = true;
}

void Zdy_ReferenceDataDlg::show_result(const WorkerMessage& message, std::vector<MainRow>& lines)
{
    // Cleared before any box opens, so a failed import does not leave the other controls refusing.
    if (message.is_final())
        importing_ = false;
    if (message.code != WorkerMessage::Code::succeeded)
        return msgbox(message.text);
    // The window goes first, and the lines are not touched after the signal, since the receiver
    // may have emptied them.
    close();
    emit mysignal(lines);
}

// Only the dialog's own import blocks its controls; another job does not, although it does hold up
// `start_import`.
void Zdy_ReferenceDataDlg::check_thread() const
{
    // Closing the main window stops the job without a final message.
    if (importing_ && host_.jobs().busy())
        throw Refusal(dialog_busy_text);
}

/// A workbook that has gone since it was chosen passes: whoever reads it reports that.
void Zdy_ReferenceDataDlg::check_zdy_filepath() const
{
    if (zdy_excel_path_.isEmpty())
        throw Refusal("您还没有选择excel文件，请先点击左侧按钮进行选择。");
}

// The row box holds a double, hence the cast: 3.0 becomes 3, and then row 2.
SheetChoice Zdy_ReferenceDataDlg::shown_choice() const
{
    return {ui_.sheet_spinBox->value() - 1, static_cast<int>(ui_.row_comboBox->value()) - 1};
}

void Zdy_ReferenceDataDlg::msgbox(const QString& info)
{
    show_notice(this, info);
}

} // namespace teskar
