#include "service/Reminders.h"

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "platform/ole/Clock.h"

void CreateAutoReminders()
{
    // No automatic reminders until the client-service subsystem makes them.
}

bool CheckActiveReminders()
{
    const ole::DateTime tomorrow = DatePart(ole::Clock::Now()) + 1.0;
    return QueryExists("SELECT * FROM Reminders WHERE Time<{0} AND IsDone=FALSE",
                       SqlDateLiteral(tomorrow));
}
