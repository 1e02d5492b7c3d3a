#pragma once
// How the program reaches the loyalty programme's editors: the report commands that create and
// change discount rules open their sheet.

// Sets the report command services of the discount rules; the program calls it at start-up.
void InstallLoyaltyCommands();
