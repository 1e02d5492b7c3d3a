// Who may open the service journal: the right named by its template, checked on opening.
#include <gtest/gtest.h>

#include "CoreDatabase.h"
#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/MessageText.h"
#include "app/Users.h"
#include "app/VelmoraDoc.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestResponder.h"

namespace {

TEST(ServiceJournalDoc, OpensForWhomTheRightAllows)
{
    CoreDatabase database;
    CAppConst constants(&database.Get(), "SELECT [Name], [Value] FROM [Constants]");
    SetAppConstants(&constants);
    ui::TestResponder responder;
    ui::ScopedHost host(responder);
    for (const char* sql : {"INSERT INTO [Users] ([Login], [Name]) VALUES ('boss', 'Boss')",
                            "INSERT INTO [Users] ([Login], [Name]) VALUES ('anna', 'Anna')",
                            "INSERT INTO [Users] ([Login], [Name]) VALUES ('kate', 'Kate')",
                            "INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('boss', 'admin')",
                            "INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('anna', 'desk')",
                            "INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('kate', 'master')",
                            "INSERT INTO [RolesRightsForObjects] ([RoleSysName], [ObjectSysName]) VALUES ('desk', "
                            "'Sales')"})
        database.Execute(sql);

    // A user without the right is told so and the journal stays shut.
    ASSERT_TRUE(LogIn("kate", wxString()));
    responder.Answer(GetMessageText("access/not-enough-priv"), ui::IDOK);
    EXPECT_FALSE(MayOpenServiceJournal("Sales", &database.Get()));
    EXPECT_EQ(responder.CountUnusedAnswers(), 0);
    // With the right, and as the administrator, it opens.
    ASSERT_TRUE(LogIn("anna", wxString()));
    EXPECT_TRUE(MayOpenServiceJournal("Sales", &database.Get()));
    ASSERT_TRUE(LogIn("boss", wxString()));
    EXPECT_TRUE(MayOpenServiceJournal("Sales", &database.Get()));
    // Without a database it stays shut without a word.
    EXPECT_FALSE(MayOpenServiceJournal("Sales", nullptr));
    EXPECT_TRUE(responder.GetQuestions().size() == 1);
    SetAppConstants(nullptr);
}

} // namespace
