// The main of every test program that brings none of its own. Narrow string literals in the
// sources are UTF-8, and wxString reads them through the C library's character type, so the
// tests run with a UTF-8 character type whatever the machine's locale is; numbers keep the C
// locale's decimal point. A failed wx assertion is printed instead of opening its dialog, which
// nobody would answer. Run outside CTest, a test finds the source folder and the program's folder
// where the build put them.
//
// The program starts wx before anything of its own runs, and so does a test program without
// windows (VELMORA_TEST_STARTS_WX): the application object exists, the main thread is known, and
// what a worker thread hands over to the main one (CallAfter) waits for it as in the program,
// instead of being dropped or run on the worker. A test program with windows starts its own
// application as a test environment.
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include <memory>

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/init.h>
#include <wx/string.h>

namespace {

void PrintAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                    const wxString& message)
{
    std::fprintf(stderr, "wx assertion failed: %s:%d %s: %s %s\n", file.utf8_str().data(), line,
                 function.utf8_str().data(), condition.utf8_str().data(), message.utf8_str().data());
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "en_US.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    wxSetAssertHandler(PrintAssertion);
    // What CTest sets wins; without it the folders of the build that made this program.
    setenv("VELMORA_SOURCE_DIR", VELMORA_BUILD_SOURCE_DIR, 0);
    setenv("VELMORA_RUN_DIR", VELMORA_BUILD_RUN_DIR, 0);
    setenv("VELMORA_SHIPPED_DATABASE", VELMORA_BUILD_SHIPPED_DATABASE, 0);
    testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<wxInitializer> wx;
    if (VELMORA_TEST_STARTS_WX)
    {
        wx = std::make_unique<wxInitializer>(argc, argv);
        if (!wx->IsOk())
        {
            std::fprintf(stderr, "wx could not be initialised\n");
            return 1;
        }
        // Whatever wx made of the locale as it started, the tests' stays.
        if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
            std::setlocale(LC_CTYPE, "en_US.UTF-8");
        std::setlocale(LC_NUMERIC, "C");
    }
    return RUN_ALL_TESTS();
}
