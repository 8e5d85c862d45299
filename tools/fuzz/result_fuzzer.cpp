/*
 * Writes the input to one file and runs two result readers over it.
 */
#include "batch/kp_res.h"
#include "fuzzer.h"
#include "input_file.h"
#include "issuing/result_file.h"

namespace teskar {

void fuzz(const QByteArray& input)
{
    const QString path = input_file(input);
    parse_res_file(path);
    get_kp_res(path);
}

} // namespace teskar
