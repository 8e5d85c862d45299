/*
 * Reads a result file into a flag and text, and picks out the refusals that name an offline limit.
 */
#include "batch/kp_res.h"

#include "base/files.h"
#include "base/text.h"

namespace teskar {

std::optional<QString> offline_limit(const QString& reason)
{
    // This wording contains none of the names below, so it needs its own mapping.
    if (reason.contains("超过离线开票限定金额"))
        return "离线发票累计金额超限";
    for (const char* limit : {"离线发票累计金额超限", "离线开票时间超限", "存在未上传发票"})
        if (reason.contains(limit))
            return limit;
    return std::nullopt;
}

KpRes unreadable_kp_res(const QString& filename)
{
    return {0, fill("获取开票结果文件：{0}的开票结果失败！", filename)};
}

KpRes get_kp_res(const QString& filename)
{
    const ResultReading reading = read_result(read_bytes(filename));
    return reading.state == ResultReading::State::read ? reading.kp_res : unreadable_kp_res(filename);
}

} // namespace teskar
