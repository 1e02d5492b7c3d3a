// The main of every test program that brings none of its own. Narrow string literals in the
// sources are UTF-8, and wxString reads them through the C library's character type, so the
// tests run with a UTF-8 character type whatever the machine's locale is; numbers keep the C
// locale's decimal point.
#include <clocale>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "en_US.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
