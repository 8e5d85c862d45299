/*
 * Checks the record that InFlight keeps in one file of a folder for the request last handed over.
 * hand_over writes the name and what the result files held, take_back and ask_user add to that
 * record, read and name load it, and settle removes it so that another request can follow. Some
 * tests write the record file directly, to stand for damaged or older records. The later ones
 * cover FileState and change, which tell a new answer from bytes that lay there before the
 * hand-over.
 */
#include "base/files.h"
#include "base/in_flight.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

#include <QCryptographicHash>
#include <QSet>

#include <atomic>
#include <cstdio>
#include <thread>

namespace teskar::test {
namespace {

using testing::Not;

TEST(InFlight, HandsOverOnlyANameThatItGivesBack)
{
    const ScratchFolder folder;
    InFlight in_flight(folder);
    for (const QString name : {"1-甲.公司.xml", "a b.xml", "Ａ.xml", "a\u00a0b.xml", "a\u200bb.xml"}) {
        in_flight.hand_over(name);
        EXPECT_EQ(in_flight.name(), name);
        in_flight.settle();
    }

    // U+3000 and U+FEFF count as blanks at the front of a name, just as a space does, while U+00A0
    // and U+200B may stand inside one. A lone surrogate such as U+D800 has no UTF-8 form, so it
    // could not be read back as it was.
    const struct {
        QString name;
        const char* reason;
    } refused[] = {
        {" a.xml", "文件名的前后不能有空白"},
        {"\u3000a.xml", "文件名的前后不能有空白"},
        {QChar(0xfeff) + QString("a.xml"), "文件名的前后不能有空白"},
        {"a\nb.xml", "文件名中有无法记录的字符"},
        {"a\u0001.xml", "文件名中有无法记录的字符"},
        {"a\u0085.xml", "文件名中有无法记录的字符"},
        {"a/b.xml", "文件名中有无法记录的字符"},
        {"a\\b.xml", "文件名中有无法记录的字符"},
        {QString("a") + QChar(0xd800) + ".xml", "文件名中有无法记录的字符"},
    };
    for (const auto& [name, reason] : refused) {
        EXPECT_THAT(error_of([&] { in_flight.hand_over(name); }), Holds(reason)) << name;
        // The name has to be checked before the file is touched: a refused name leaves no record
        // that would block later requests.
        EXPECT_FALSE(QFile::exists(folder.path(InFlight::file_name))) << name;
    }
}

TEST(InFlight, NeverWritesOverTheRecordOfAnotherRequest)
{
    const ScratchFolder folder;
    InFlight in_flight(folder);
    in_flight.hand_over("a.xml");
    EXPECT_THAT(error_of([&] { in_flight.hand_over("b.xml"); }), Holds("尚未判断结果的“a.xml”"));
    EXPECT_EQ(in_flight.name(), "a.xml");

    // 0xFF occurs nowhere in UTF-8, so this record names no request. It still blocks the hand-over
    // and keeps its byte, since the request behind it may be unjudged.
    folder.put(InFlight::file_name, "\xff");
    EXPECT_THAT(error_of<Refusal>([&] { in_flight.hand_over("b.xml"); }), Holds(InFlight::file_name));
    EXPECT_EQ(read_bytes(folder.path(InFlight::file_name)), "\xff");
}

TEST(InFlight, KeepsWhatTheResultsHeldAndWhenTheRequestWasTakenBack)
{
    const ScratchFolder folder;
    folder.put("回写文件/a_开票结果.txt", "开具结果:0");
    InFlight in_flight(folder);
    HandedOver handed = in_flight.hand_over("a.xml");
    ASSERT_TRUE(handed.results);
    EXPECT_EQ(handed.results, (ResultStates{{}, FileState::of(folder.path("回写文件/a_开票结果.txt"))}));
    // Bytes, not characters: four characters of three bytes each in UTF-8 and the two of “:0” make
    // 14.
    EXPECT_EQ(handed.results->text.size, 14);

    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1704135845123);
    in_flight.take_back(handed, when);
    const auto read = in_flight.read();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "a.xml");
    EXPECT_EQ(read->results, handed.results);
    EXPECT_EQ(read->taken_back, when);
    EXPECT_EQ(read->taken_by_software, false);
    in_flight.take_back(handed, when, true);
    EXPECT_EQ(in_flight.read()->taken_by_software, true);
    EXPECT_EQ(in_flight.read()->taken_back, when);

    // A result file may carry any date, one before 1970 too, and the record must read back all the same.
    in_flight.settle();
    QFile result(folder.path("回写文件/a_开票结果.txt"));
    ASSERT_TRUE(result.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        result.setFileTime(QDateTime(QDate(1969, 6, 1), QTime(0, 0), Qt::UTC), QFileDevice::FileModificationTime));
    handed = in_flight.hand_over("a.xml");
    // 214 days before 1970 is about -18489600000 ms, so the minus sign must survive the writing
    // and the reading.
    EXPECT_LT(handed.results->text.modified_ms, 0);
    EXPECT_EQ(in_flight.read()->results, handed.results);

    // As an older copy of the program writes it: any result then counts as the answer.
    folder.put(InFlight::file_name, "a.xml\r\n");
    EXPECT_FALSE(in_flight.read()->results);
    EXPECT_FALSE(in_flight.read()->taken_back);
    // Such a record may be taken back too.
    HandedOver older = *in_flight.read();
    in_flight.take_back(older, when);
    EXPECT_EQ(in_flight.read()->taken_back, when);
    EXPECT_FALSE(in_flight.read()->results);

    // Records of older forms that were taken back: one that does not say whether the software took the request, and
    // one that only said so when it had.
    folder.put(InFlight::file_name, "a.xml\ntaken_back 1704135845123\n");
    EXPECT_EQ(in_flight.read()->taken_by_software, std::nullopt);
    folder.put(InFlight::file_name, "a.xml\ntaken_back 1704135845123\ntaken_by_software\n");
    EXPECT_EQ(in_flight.read()->taken_by_software, true);
}

TEST(InFlight, KeepsThatTheUserWasAskedOnlyAboutTheRecordAsItWasAsked)
{
    const ScratchFolder folder;
    InFlight in_flight(folder);
    HandedOver handed = in_flight.hand_over("a.xml");
    in_flight.take_back(handed, QDateTime::fromMSecsSinceEpoch(1704135845123), true);
    const HandedOver asked = *in_flight.read();

    // A batch has judged it since, and handed it over anew; or it is gone.
    in_flight.settle();
    // The name is the same, but this record has not been taken back, so it is not the one the user
    // was asked about and ask_user must leave it alone.
    const HandedOver anew = in_flight.hand_over("a.xml");
    in_flight.ask_user(asked);
    EXPECT_EQ(in_flight.read(), anew);
    in_flight.settle();
    // With no record left, ask_user must not create one, which would bring back a request already
    // settled.
    in_flight.ask_user(asked);
    EXPECT_FALSE(QFile::exists(folder.path(InFlight::file_name)));

    in_flight.hand_over("a.xml");
    in_flight.take_back(handed, QDateTime::fromMSecsSinceEpoch(1704135845123), true);
    in_flight.ask_user(asked);
    EXPECT_TRUE(in_flight.read()->user_asked);
    EXPECT_EQ(in_flight.read()->taken_back, asked.taken_back);
}

TEST(InFlight, AResultIsSeenAgainstWhatItHeldAtTheHandOver)
{
    const ScratchFolder folder;
    const QString result = "回写文件/a_开票结果.xml";
    const QByteArray refusal = "<a><RETURNCODE>9999</RETURNCODE><RETURNMSG>离线开票时间超限</RETURNMSG>";
    // kept counts the leading bytes that were there at the hand-over, if the whole old content
    // still leads a longer new one: one line end more keeps refusal.size() + 4, the 4 being the
    // closing tag. It is no common prefix: the last case shares its first byte with the old
    // content, yet keeps 0. An identical rewrite keeps 0 too, and only its time tells it from no
    // change.
    const struct {
        const char* case_name;
        std::optional<QByteArray> then;
        std::optional<QByteArray> now;
        std::optional<qsizetype> kept; ///< nothing if there is no change
    } cases[] = {
        {"none then", std::nullopt, refusal, 0},
        {"as it was", refusal, std::nullopt, std::nullopt},
        {"grown since", refusal, refusal + "</a>", refusal.size()},
        {"only a line end more", refusal + "</a>", refusal + "</a>\r\n", refusal.size() + 4},
        {"written anew, the same", refusal + "</a>", refusal + "</a>", 0},
        {"written anew, shorter", refusal + "</a>", "<a>", 0},
        {"written anew, other", refusal + "</a>", "<b>" + refusal.mid(3) + "</b>", 0},
    };
    for (const auto& [case_name, then, now, kept] : cases) {
        remove_file(folder.path(InFlight::file_name));
        QFile::remove(folder.path(result));
        if (then)
            folder.put(result, *then);
        const HandedOver handed = InFlight(folder).hand_over("a.xml");
        if (now) {
            folder.put(result, *now);
            // As a software that takes a second or more for it.
            QFile file(folder.path(result));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QFileInfo(file).lastModified().addSecs(2), QFileDevice::FileModificationTime));
        }
        // Checked on the returned record and on the one read from the file, as a restarted program
        // has only the latter.
        for (const HandedOver& record : {handed, *InFlight(folder).read()}) {
            const auto change = record.change(folder, ResultForm::xml);
            EXPECT_EQ(change ? std::optional(change->kept) : std::nullopt, kept) << case_name;
            if (change) {
                EXPECT_EQ(change->bytes, *now) << case_name;
            }
        }
    }
}

TEST(InFlight, KeepsTheTimeOfTheBytesThatItKeeps)
{
    // Another program writes the file anew all the time, each version with a time of its own; what is kept must never
    // pair new bytes with the time of an older version. The reader looks until it has seen many versions come, however
    // fast or slow the machine is.
    const ScratchFolder folder;
    const QString path = folder.path("a_开票结果.txt");
    // Version n carries the time base + n seconds, so the time alone tells the version: base +
    // 7000 ms is version 7.
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    const auto write = [&](int version) {
        const QString part = path + ".w";
        QFile file(part);
        // flush comes before setFileTime, as bytes written out later would set the time anew. The
        // rename then swaps in a finished file, so the reader meets no half-written version.
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(version)) < 0 || !file.flush() ||
            !file.setFileTime(base.addSecs(version), QFileDevice::FileModificationTime))
            return false;
        file.close();
        return std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) == 0;
    };
    ASSERT_TRUE(write(0));
    std::atomic<bool> done = false;
    std::atomic<bool> failed = false;
    std::thread writer([&] {
        for (int version = 1; !done; ++version)
            if (!write(version)) {
                failed = true;
                return;
            }
    });
    constexpr int versions_to_see = 50;
    QSet<qint64> seen;
    // Only counted inside the loop: an ASSERT that returned there would destroy a thread not yet
    // joined, which ends the program.
    int mismatched = 0;
    while (seen.size() < versions_to_see && !failed) {
        const FileState state = FileState::of(path);
        const qint64 version = (state.modified_ms - base.toMSecsSinceEpoch()) / 1000;
        seen << version;
        // The bytes of this version or of an older one, which the time of a newer write may follow.
        bool older_or_same = false;
        // For version 3 the digests of “3”, “2”, “1” and “0” pass, while that of “4” counts as a
        // mismatch: new bytes under an old time.
        for (qint64 earlier = version; earlier >= 0 && !older_or_same; --earlier)
            older_or_same = QCryptographicHash::hash(QByteArray::number(earlier), QCryptographicHash::Sha256).toHex() ==
                            state.digest;
        mismatched += older_or_same ? 0 : 1;
    }
    // done must be set before join, or the writer would go on for good and join would never
    // return.
    done = true;
    writer.join();
    EXPECT_FALSE(failed) << "the other program could not write";
    EXPECT_EQ(mismatched, 0);
}

TEST(InFlight, TheMessageOfARecordThatCannotBeUsedQuotesIt)
{
    const ScratchFolder folder;
    const struct {
        QByteArray content;
        const char* quote;
    } cases[] = {
        {"", "（其内容为“”）"},
        {"单张发票导入/a.xml", "（其内容为“单张发票导入/a.xml”）"},
        {"a\x01.xml", "（其内容为“a\\u0001.xml”）"},
        {"\xff\xfe"
         "a",
         "（其内容为“\\xff\\xfea”）"},
        {"a.xml\nxml 12", "（其内容为“a.xml\\u000axml 12”）"},
        {QByteArray(70, 'x') + "/", "（其内容为“xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…”）"},
    };
    for (const auto& [content, quote] : cases) {
        folder.put(InFlight::file_name, content);
        EXPECT_THAT(error_of<Refusal>([&] { InFlight(folder).name(); }), Holds(quote)) << content.toStdString();
    }
    remove_file(folder.path(InFlight::file_name));
    // A folder under the record's name has no content to read, so the message must not quote any.
    make_folder(folder.path(InFlight::file_name));
    EXPECT_THAT(error_of<Refusal>([&] { InFlight(folder).name(); }), Not(Holds("其内容为")));
}

} // namespace
} // namespace teskar::test
