// What the long computations of the built-in pages share: Esc asks whether to stop.
#include <gtest/gtest.h>

#include "ReportsDatabase.h"
#include "app/MessageText.h"
#include "reports/PageComputation.h"

namespace {

// A computation looks at Esc every tenth item; the user's No goes on, Yes stops it for good.
TEST(PageComputation, EscAsksWhetherToStop)
{
    ShippedDatabase shipped;
    ui::TestResponder& user = shipped.Responder();
    user.PressEscape();
    CPageComputation computation("calc");
    EXPECT_TRUE(computation.Step(10, 30)); // the Esc pressed before the start does not count
    user.PressEscape();
    EXPECT_TRUE(computation.Step(11, 30)); // not a tenth item
    user.Answer(GetMessageText("transfer/ask-cancel"), ui::IDNO);
    EXPECT_TRUE(computation.Step(20, 30));
    user.PressEscape();
    user.Answer(GetMessageText("transfer/ask-cancel"), ui::IDYES);
    EXPECT_FALSE(computation.Step(30, 30));
    EXPECT_TRUE(computation.IsCancelled());
    EXPECT_FALSE(computation.Step(31, 30));
    EXPECT_EQ(user.CountUnusedAnswers(), 0);
}

} // namespace
