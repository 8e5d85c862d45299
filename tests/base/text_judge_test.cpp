#include "base/gbk.h"
#include "base/text_judge.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

TEST(TextJudge, WeighsTheListOfItsWorkedExampleAsItsHeaderSays)
{
    // A weight that changes these figures changes the example in the header too.
    const QString list = "1~~瀚凱~~M8×20";
    const struct {
        const char* encoding;
        QByteArray bytes;
        bool utf8_valid;
        int gbk;
        int utf8;
        int utf8_run;
    } cases[] = {{"GBK", encode_gbk(list), false, 8, 0, 0}, {"UTF-8", list.toUtf8(), true, 0, 16, 16}};
    for (const auto& [encoding, bytes, utf8_valid, gbk, utf8, utf8_run] : cases) {
        SCOPED_TRACE(encoding);
        const TextEvidence evidence = weigh_text(bytes);
        EXPECT_TRUE(evidence.gbk_valid);
        EXPECT_EQ(evidence.utf8_valid, utf8_valid);
        EXPECT_EQ(evidence.gbk, gbk);
        EXPECT_EQ(evidence.utf8, utf8);
        EXPECT_EQ(evidence.gbk_run, 0);
        EXPECT_EQ(evidence.utf8_run, utf8_run);
        EXPECT_FALSE(evidence.mixed());
        EXPECT_EQ(likely_encoding(evidence), encoding);
    }
}

} // namespace
} // namespace teskar::test
