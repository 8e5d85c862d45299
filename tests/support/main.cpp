#include "base/encoding.h"
#include "support/testing.h"

#include <QCoreApplication>

// For the test programs without widgets. One that needs them brings its own main.
int main(int argc, char* argv[])
{
    teskar::use_utf8_file_names();
    testing::InitGoogleMock(&argc, argv);
    const QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
