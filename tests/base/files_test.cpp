/*
 * Checks the helpers that write, replace, list and name files, and the cipher and installation
 * settings, by comparing exact bytes and names. The file tests work in scratch folders of their
 * own, so they share no state.
 */
#include "base/cipher.h"
#include "base/files.h"
#include "base/gbk.h"
#include "base/installation.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

using testing::ElementsAre;

TEST(Files, WritesWindowsLines)
{
    const ScratchFolder folder;
    // The emoji has no GBK code and is dropped, each line end becomes \r\n, and the last line
    // gains one. The old content is longer than the 7 new bytes, so any remainder of it would
    // show.
    write_file("a😀\n北", folder.put("list.txt", "older and longer"));
    EXPECT_EQ(read_bytes(folder.path("list.txt")), "a\r\n\xb1\xb1\r\n");

    const QDateTime now({2024, 1, 5}, {9, 3, 7});
    add_log("甲", folder.path("log.txt"), now);
    add_log("x", folder.path("log.txt"), now);
    EXPECT_EQ(read_bytes(folder.path("log.txt")), "2024-01-05 09:03:07 甲\r\n2024-01-05 09:03:07 x\r\n");
    EXPECT_THROW(add_log("x", folder.path("missing/log.txt"), now), Error);
}

TEST(Files, AFullDiskIsReportedAndLeavesTheOldFile)
{
    const ScratchFolder folder;
    const QString path = folder.put("发票/a.xml", "good");
    // Writing to /dev/full fails for lack of space. The link works only while replace_file writes
    // to this .part name first; afterwards that name must be gone too.
    QFile::link("/dev/full", path + ".part");
    EXPECT_THAT(error_of([&] { replace_file(path, "new"); }), Holds("a.xml"));
    EXPECT_EQ(read_bytes(path), "good");
    EXPECT_THAT(folder.names("发票"), ElementsAre("a.xml"));
}

TEST(Files, ListsAFoldersOwnFilesFirst)
{
    const ScratchFolder folder;
    // The suffix matches in either case, and names with nothing but dots before it are left out.
    // The folder's own b.tar.XML comes before a/d.xml, although a sorts before b.
    for (const char* name : {"in/a/d.xml", "in/b.tar.XML", "in/c.txt", "in/.xml", "in/..xml"})
        folder.put(name, "");
    EXPECT_THAT(get_file_list(folder.path("in"), {".xml"}),
                ElementsAre(folder.path("in/b.tar.XML"), folder.path("in/a/d.xml")));
    EXPECT_THAT(get_file_list(folder.path("missing"), {".xml"}), ElementsAre());
}

TEST(Files, NamesHoldNothingThatWindowsRefuses)
{
    EXPECT_EQ(get_invoice_filename("1:44", "8\t8", "a/b\\c*d?e\"f<g>h→i\nj\rk|l\x01公司"),
              "144_88_abcdefghijkl公司.pdf");
}

TEST(Cipher, KeepsTheStoredForm)
{
    const EncryptData cipher("0123456789abcdef");
    EXPECT_EQ(cipher.encrypt("abc123"), "3J7TUFAR13jogxwScEGNuA==");
    // The last two passwords are 16 bytes each in UTF-8, five characters of three bytes plus \x01
    // in the latter, and that final control byte must come back as well.
    for (const char* password : {"", "sixteen letters!", "五个汉字啊\x01"})
        EXPECT_EQ(cipher.decrypt(cipher.encrypt(password)), password);
    for (const char* stored : {"", "not base64!", "YWJj"})
        EXPECT_THROW(cipher.decrypt(stored), Error) << stored;
    // A wrong key must end in an Error, not in a garbled password.
    EXPECT_THROW(EncryptData("fedcba9876543210").decrypt(cipher.encrypt("abc123")), Error);
    EXPECT_THROW(EncryptData("short"), Error);

    EXPECT_EQ(cal_md5("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
    EXPECT_THAT(cal_sha512("abc"), Holds("ddaf35a193617abacc417349ae204131"));
}

TEST(Installation, IsWrittenOncePrivatelyAndKeepsEdits)
{
    const ScratchFolder folder;
    const QString path = folder.component("installation.ini");
    const Installation first = load_installation(folder);
    EXPECT_EQ(first.cipher_key.size(), 16);
    EXPECT_NE(first.cipher_key, load_installation(ScratchFolder()).cipher_key);
    EXPECT_FALSE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther));

    // The comma is deliberate input: the value must come back as one text, not split into a list.
    replace_file(path, read_bytes(path).replace("second_account=", "second_account=客服, 小王"));
    const Installation second = load_installation(folder);
    EXPECT_EQ(second.cipher_key, first.cipher_key);
    EXPECT_EQ(second.second_account, "客服, 小王");
}

} // namespace
} // namespace teskar::test
