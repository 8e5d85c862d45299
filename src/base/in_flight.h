#pragma once

#include "base/program_folder.h"

#include <QDateTime>
#include <QMetaType>

#include <optional>

namespace teskar {

/// What a file held at one moment: nothing, or its size, modification time and a digest of its bytes.
struct FileState {
    std::optional<qint64> size; ///< nothing if there was no file
    qint64 modified_ms = 0;     ///< since the epoch
    QByteArray digest;          ///< SHA-256, in hex

    /// Throws an Error if the file exists but cannot be read. A folder counts as no file.
    static FileState of(const QString& path);
    bool operator==(const FileState&) const = default;
};

/// The two forms of a result file, in the order of `ProgramFolder::result_names`.
enum class ResultForm { xml, text };
inline constexpr ResultForm result_forms[] = {ResultForm::xml, ResultForm::text};

/// Where the invoicing software writes the result of the request of that file name, in that form.
QString result_path(const ProgramFolder& folder, const QString& request_name, ResultForm form);

/// What the result files of one request held at one moment, by form.
struct ResultStates {
    FileState xml;
    FileState text;

    /// What they hold now. Throws an Error if one exists but cannot be read.
    static ResultStates of(const ProgramFolder& folder, const QString& request_name);
    const FileState& operator[](ResultForm form) const { return form == ResultForm::xml ? xml : text; }
    FileState& operator[](ResultForm form) { return form == ResultForm::xml ? xml : text; }
    bool operator==(const ResultStates&) const = default;
};

/// What a result file holds now, against what it held at a hand-over.
struct ResultChange {
    QByteArray bytes;
    /// Of `bytes`, how many it held then: what it has grown by follows them.
    qsizetype kept = 0;
};

/// The request that a batch has handed over, as its record keeps it.
struct HandedOver {
    QString name;
    /// What the result files of the request held when it was handed over. Nothing for a record of the older form,
    /// which keeps only the name.
    std::optional<ResultStates> results;
    /// When a record of the older form was written, before the hand-over: a result file older than that answers an
    /// earlier one. Nothing for a record that keeps the results.
    std::optional<QDateTime> recorded;
    /// When the batch took it back from the import folder, or from the backup folder, by the batch's clock, if it has.
    std::optional<QDateTime> taken_back;
    /// Whether the invoicing software had taken it, by moving it to the backup folder, before the batch took it back.
    /// Nothing if the record does not say, as one of an older form: the software may then have taken it.
    std::optional<bool> taken_by_software;
    /// Whether the user has seen the question if it is to go out again, since the software may have issued it
    /// without an answer that can be read. The next start then hands it over as any other.
    bool user_asked = false;

    /// What the result file of that form holds that is new since the hand-over: nothing if it does not exist or is
    /// unchanged; what has been added to its end if it has grown; else all of it. With a record of the older form, all
    /// of it if it was written after the record, and else nothing.
    /// Throws an Error if the file exists but cannot be read.
    std::optional<ResultChange> change(const ProgramFolder& folder, ResultForm form) const;
    bool operator==(const HandedOver&) const = default;
};

/// The record of the request that a batch has handed to the invoicing software and not yet judged, in
/// `batch_request.txt` in the program folder. It is written before the request is handed over and removed once its
/// outcome has been judged, so that a later run can account for a request whose run ended in between, by a kill as
/// much as by a failure. Until then the request and its result are the batch's: no other command of this copy of the
/// program or of another one moves or deletes them. Its first line is the name; what follows is the batch's own.
class InFlight {
public:
    static constexpr auto file_name = "batch_request.txt";

    explicit InFlight(const ProgramFolder& folder) : folder_(folder), path_(folder.path(file_name)) {}

    /// The file name of the request in hand, if any, without a byte order mark and blanks that an editor may have put
    /// around it. Throws a Refusal that tells the user what to do, and quotes the record, if the record exists but
    /// cannot be read as one: nobody can then tell which request is in hand.
    std::optional<QString> name() const;
    /// All that the record holds, if there is one. Throws as `name` does.
    std::optional<HandedOver> read() const;
    /// Keeps what the result files of the request hold now, and returns once the record is on the disk. Throws an
    /// Error if the name is one that `name` would not give back, if the record still names another request that has
    /// not been judged, if a result file cannot be read, or if the record cannot be written.
    HandedOver hand_over(const QString& name);
    /// Keeps the time at which the request has been taken back, and whether the invoicing software had taken it,
    /// once the record is on the disk. Throws an Error if it cannot be written.
    void take_back(HandedOver& request, const QDateTime& when, bool taken_by_software = false);
    /// Keeps that the user has seen the question whether `asked` is to go out again, once the record is on the disk:
    /// only if the record still holds it as it did when the question was put, since a batch may have judged it since.
    /// Throws as `read` does, or an Error if it cannot be written.
    void ask_user(const HandedOver& asked);
    /// The request is accounted for. Throws an Error if the record cannot be removed.
    void settle();

private:
    void write(const HandedOver& request);

    ProgramFolder folder_;
    QString path_;
};

/// What a command that leaves the request in hand where it is says of it.
QString kept_request_text(const QString& name);

} // namespace teskar

Q_DECLARE_METATYPE(teskar::HandedOver)
